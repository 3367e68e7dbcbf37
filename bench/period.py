#!/usr/bin/env python3
"""Benchmark of quintaro-period beside quintaro on the same board, warm page cache.

    bench/period.py [BUILD_DIR] [WORK_DIR]
    SIZES=32767,1000000 RUNS=3 NIGHTS=40 bench/period.py build /tmp/period-bench

For each board size in SIZES (records, default 32767) it prints the median
wall time and the largest peak memory (max RSS) of RUNS runs (default 15,
after two warm-up runs) of: the first night (every name stored); an
ordinary night (about 2,000 names changed at 32,767 records, 5% at other
sizes), each run on the history as the first night left it; and the
month's tables on the night after NIGHTS nights of history (default 365,
5% of the users changed each night), each run on the history as those
nights left it, with the history's size then. Each beside a quintaro run on
the same board, and their ratio; then the week's and the month's tables
on that night with and without --charts, whose difference is what reading
the nights' series from the history costs.

The ordinary night and the month are timed again under eatmydata (Debian
package eatmydata, which tools/install-deps installs), where the history's
and the bulletins' flushes to disk return at once: the difference is
printed as the flushes' cost. quintaro runs under eatmydata in that ratio
too.

A million records takes about a minute with RUNS=3 NIGHTS=0 (NIGHTS=0 skips
the month); NIGHTS=40 adds about three minutes. The fixture writer makes
every night's board (quintaro-board OUT RECORDS realistic SEED NIGHTS
PER_MILLE).
"""
import datetime
import os
import shutil
import sqlite3
import statistics
import subprocess
import sys
import time

build = os.path.realpath(sys.argv[1] if len(sys.argv) > 1 else "build")
work = sys.argv[2] if len(sys.argv) > 2 else "/tmp/quintaro-period-bench"
runs = int(os.environ.get("RUNS", "15"))
sizes = [int(s) for s in os.environ.get("SIZES", "32767").split(",")]
nights = int(os.environ.get("NIGHTS", "365"))
eatmydata = shutil.which("eatmydata")
# The nights end yesterday: none may be after tomorrow.
first = datetime.date.today() - datetime.timedelta(days=nights + 1)

os.makedirs(work, exist_ok=True)
os.chdir(work)
with open("QUINTARO.CFG", "wb") as f:
    f.write(b"USERS\r\nSYSOP\r\n\r\n\r\n\r\n\r\n20\r\n10\r\nSEPARATE\r\n"
            b"BLUE\r\nBLUE WHITE\r\nBLUE YELLOW\r\nBLUE BRED\r\n")


def board(records, night, per_mille):
    subprocess.run([build + "/quintaro-board", "USERS", str(records), "realistic", "7",
                    str(night), str(per_mille)], check=True)


def run(*args, flushes=True):
    """Wall milliseconds and peak memory in MiB of one run."""
    command = list(args) if flushes else [eatmydata, *args]
    start = time.perf_counter()
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    wall = (time.perf_counter() - start) * 1000
    if status != 0:
        sys.exit("failed: %s" % " ".join(command))
    return wall, usage.ru_maxrss / 1024


def period(kind, night, flushes=True):
    return run(build + "/quintaro-period", *kind.split(), "--date",
               (first + datetime.timedelta(days=night)).isoformat(), flushes=flushes)


def history(saved=None):
    """Removes the history, or puts back the one saved."""
    for name in ("QUINTARO.DB", "QUINTARO.DB-journal"):
        if os.path.exists(name):
            os.remove(name)
    if saved:
        # On disk before the run: the copy's own writing is no flush of the
        # run's.
        shutil.copyfile(saved, "QUINTARO.DB")
        with open("QUINTARO.DB", "rb+") as f:
            os.fsync(f.fileno())


def changed(night):
    db = sqlite3.connect("QUINTARO.DB")
    n = db.execute("SELECT count(*) FROM changes WHERE night = ?",
                   ((first + datetime.timedelta(days=night)).isoformat(),)).fetchone()[0]
    db.close()
    return n


def timed(make, saved=None, flushes=True, reset=True):
    """Median wall time and largest peak memory of `runs` runs after two,
    each on a new history or the one saved (`reset`)."""
    results = []
    for _ in range(runs + 2):
        if reset:
            history(saved)
        results.append(make(flushes))
    kept = results[2:]
    return statistics.median(w for w, _ in kept), max(m for _, m in kept)


def quintaro(flushes=True):
    return timed(lambda f: run(build + "/quintaro", flushes=f), flushes=flushes, reset=False)[0]


def latest(saved):
    """The view latest as the sysop reads it: one name, then every row."""
    db = sqlite3.connect(saved)
    name = db.execute("SELECT name FROM changes LIMIT 1 OFFSET 1000").fetchone()[0]
    start = time.perf_counter()
    db.execute("SELECT * FROM latest WHERE name = ?", (name,)).fetchall()
    one = time.perf_counter() - start
    start = time.perf_counter()
    rows = sum(1 for _ in db.execute("SELECT * FROM latest"))
    walk = time.perf_counter() - start
    db.close()
    print("  latest: one name %.0f ms, every name (%d rows) %.1f s" % (one * 1000, rows, walk))


def line(what, ours, theirs, note=""):
    print("  %-34s %8.1f ms %6.1f MiB   quintaro %7.1f ms   ratio %5.2f%s"
          % (what, ours[0], ours[1], theirs, ours[0] / theirs, note))


def with_flushes(what, make, saved):
    ours, theirs = timed(make, saved), quintaro()
    line(what, ours, theirs)
    if eatmydata:
        calm, calm_theirs = timed(make, saved, flushes=False), quintaro(flushes=False)
        line("  without flushes (eatmydata)", calm, calm_theirs,
             "   flushes %.1f ms" % (ours[0] - calm[0]))


for records in sizes:
    print("%d records:" % records)
    snapshots = os.path.join(work, "saved-%d" % records)
    os.makedirs(snapshots, exist_ok=True)
    board(records, 0, 0)
    ours = timed(lambda f: period("week", 0, f))
    stored = changed(0)
    shutil.copyfile("QUINTARO.DB", os.path.join(snapshots, "first.db"))
    line("first night (%d names stored)" % stored, ours, quintaro())

    board(records, 1, 61 if records == 32767 else 50)
    with_flushes("ordinary night", lambda f: period("week", 1, f),
                 os.path.join(snapshots, "first.db"))
    print("  (%d names changed)" % changed(1))

    if nights > 0:
        history()
        start = time.perf_counter()
        for night in range(nights):
            board(records, night, 50)
            period("week", night)
        filled = time.perf_counter() - start
        saved = os.path.join(snapshots, "nights.db")
        shutil.copyfile("QUINTARO.DB", saved)
        size = os.path.getsize(saved) / 2**20
        board(records, nights, 50)
        with_flushes("month after %d nights" % nights,
                     lambda f: period("month", nights, f), saved)
        print("  (%d nights written in %.0f s; history then %.1f MiB)" % (nights, filled, size))
        plain = timed(lambda f: period("week month", nights, f), saved)
        charted = timed(lambda f: period("week month --charts", nights, f), saved)
        print("  week month after %d nights %8.1f ms; with --charts %8.1f ms: the nights %+.1f ms"
              " (%+.1f%%)" % (nights, plain[0], charted[0], charted[0] - plain[0],
                              100 * (charted[0] - plain[0]) / plain[0]))
        latest(saved)
