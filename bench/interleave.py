#!/usr/bin/env python3
"""Times commands in turn, round after round, so that whatever else the
machine does meanwhile falls on all of them alike.

    interleave.py RUNS WARMUP COMMAND...

Each COMMAND is one string, split like a shell would (no shell runs it);
its output goes to /dev/null. Prints the median wall time of each command in
ms, one line each.
"""
import os
import shlex
import statistics
import sys
import time


def run_once(argv, devnull):
    start = time.perf_counter()
    pid = os.posix_spawnp(argv[0], argv, os.environ,
                          file_actions=[(os.POSIX_SPAWN_DUP2, devnull, 1)])
    _, status = os.waitpid(pid, 0)
    elapsed = (time.perf_counter() - start) * 1000
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("interleave: %s failed" % argv[0])
    return elapsed


def main():
    runs, warmup = int(sys.argv[1]), int(sys.argv[2])
    commands = [shlex.split(c) for c in sys.argv[3:]]
    devnull = os.open(os.devnull, os.O_WRONLY)
    times = [[] for _ in commands]
    for round_number in range(warmup + runs):
        for k, argv in enumerate(commands):
            elapsed = run_once(argv, devnull)
            if round_number >= warmup:
                times[k].append(elapsed)
    for k in range(len(commands)):
        print("%.2f" % statistics.median(times[k]))


main()
