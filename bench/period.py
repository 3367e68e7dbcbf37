#!/usr/bin/env python3
"""Benchmark of quintaro-period on a 32,767-user board, warm page cache.

    bench/period.py [BUILD_DIR] [WORK_DIR]

Prints the median wall time (RUNS runs, default 15) of: the first night
(every user stored), an ordinary night with about 2,000 users changed
(each run on the history as the first night left it) beside a quintaro run
on the same board, and the month's tables
after a year of nightly history (365 nights, 5% of the users changed each
night), with the history's size then. The fixture writer makes every night's
board (quintaro-board OUT RECORDS realistic SEED NIGHTS PER_MILLE).
"""
import datetime
import os
import sqlite3
import statistics
import subprocess
import sys
import time

build = os.path.realpath(sys.argv[1] if len(sys.argv) > 1 else "build")
work = sys.argv[2] if len(sys.argv) > 2 else "/tmp/quintaro-period-bench"
runs = int(os.environ.get("RUNS", "15"))
records = 32767
first = datetime.date(2026, 1, 1)

os.makedirs(work, exist_ok=True)
os.chdir(work)
with open("QUINTARO.CFG", "wb") as f:
    f.write(b"USERS\r\nSYSOP\r\n\r\n\r\n\r\n\r\n20\r\n10\r\nSEPARATE\r\n"
            b"BLUE\r\nBLUE WHITE\r\nBLUE YELLOW\r\nBLUE BRED\r\n")


def board(nights, per_mille):
    subprocess.run([build + "/quintaro-board", "USERS", str(records), "realistic", "7",
                    str(nights), str(per_mille)], check=True)


def run(*args):
    start = time.perf_counter()
    subprocess.run(list(args), check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return (time.perf_counter() - start) * 1000


def period(kind, night, *more):
    return run(build + "/quintaro-period", *kind.split(), "--date",
               (first + datetime.timedelta(days=night)).isoformat(), *more)


def fresh():
    for name in ("QUINTARO.DB", "QUINTARO.DB-journal"):
        if os.path.exists(name):
            os.remove(name)


def changed(night):
    db = sqlite3.connect("QUINTARO.DB")
    n = db.execute("SELECT count(*) FROM changes WHERE night = ?",
                   ((first + datetime.timedelta(days=night)).isoformat(),)).fetchone()[0]
    db.close()
    return n


board(0, 0)
times = []
for _ in range(runs + 2):
    fresh()
    times.append(period("week", 0))
print("first night (%d users stored):        %7.1f ms" % (changed(0), statistics.median(times[2:])))

board(1, 61)
ours, theirs = [], []
with open("QUINTARO.DB", "rb") as f:
    first_night = f.read()
for _ in range(runs + 2):
    with open("QUINTARO.DB", "wb") as f:  # the history as the first night left it
        f.write(first_night)
    ours.append(period("week", 1))
    theirs.append(run(build + "/quintaro"))
q, p = statistics.median(theirs[2:]), statistics.median(ours[2:])
print("ordinary night (%d users changed):    %7.1f ms, quintaro %.1f ms, ratio %.2f"
      % (changed(1), p, q, p / q))

fresh()
start = time.perf_counter()
for night in range(365):
    board(night, 50)
    period("week", night)
filled = time.perf_counter() - start
times = [period("month", 364) for _ in range(runs + 2)]
print("month after a year of history:        %7.1f ms (%d nights written in %.0f s)"
      % (statistics.median(times[2:]), 365, filled))
print("history after a year:                 %7.1f MiB" % (os.path.getsize("QUINTARO.DB") / 2**20))
