#!/usr/bin/env python3
"""Benchmark: names chosen to collide against a realistic board of the same size.

    bench/collisions.py [BUILD_DIR] [WORK_DIR]

Every record of the colliding board has a name of its own, and all of them
give one value under the name hash that earlier versions of quintaro-period
used, whatever its random key (quintaro-board ... colliding-names). Prints,
for each size (SIZES, default 32767 and 100000), the median wall time (RUNS
runs, default 5) of a quintaro run and of quintaro-period's second night
(every name looked up in the history) on each board, and the colliding
board's time against the realistic one's. BOARD names another
quintaro-board (to time an earlier build on the same boards).
"""
import os
import shutil
import statistics
import subprocess
import sys
import time

build = os.path.realpath(sys.argv[1] if len(sys.argv) > 1 else "build")
work = os.path.realpath(sys.argv[2] if len(sys.argv) > 2 else "/tmp/quintaro-collisions")
runs = int(os.environ.get("RUNS", "5"))
sizes = [int(s) for s in os.environ.get("SIZES", "32767 100000").split()]
board_writer = os.environ.get("BOARD", build + "/quintaro-board")
config = (b"USERS\r\nSYSOP\r\n\r\n\r\n\r\n\r\n20\r\n10\r\nSEPARATE\r\n"
          b"BLUE\r\nBLUE WHITE\r\nBLUE YELLOW\r\nBLUE BRED\r\n")


def run(*args):
    start = time.perf_counter()
    subprocess.run(list(args), check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return (time.perf_counter() - start) * 1000


def board(pattern, records):
    here = os.path.join(work, "%s-%d" % (pattern, records))
    os.makedirs(here, exist_ok=True)
    os.chdir(here)
    with open("QUINTARO.CFG", "wb") as f:
        f.write(config)
    subprocess.run([board_writer, "USERS", str(records), pattern, "7"], check=True)
    quintaro = statistics.median(run(build + "/quintaro") for _ in range(runs))
    for name in os.listdir("."):
        if name.startswith("QUINTARO.DB"):
            os.remove(name)
    run(build + "/quintaro-period", "week", "--date", "2026-12-01")
    shutil.copyfile("QUINTARO.DB", "first-night.db")
    nights = []
    for _ in range(runs):
        shutil.copyfile("first-night.db", "QUINTARO.DB")
        nights.append(run(build + "/quintaro-period", "week", "--date", "2026-12-02"))
    return quintaro, statistics.median(nights)


print("%-9s %-16s %12s %14s" % ("records", "board", "quintaro_ms", "second_night_ms"))
for records in sizes:
    realistic = board("realistic", records)
    colliding = board("colliding-names", records)
    for name, (q, p) in (("realistic", realistic), ("colliding-names", colliding)):
        print("%-9d %-16s %12.1f %14.1f" % (records, name, q, p))
    print("%-9d %-16s %12.2f %14.2f" % (records, "colliding/real", colliding[0] / realistic[0],
                                         colliding[1] / realistic[1]))
