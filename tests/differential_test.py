"""The same boards run by the native program and by each cross build (under
wine or qemu-user): every bulletin byte for byte the same, the console text
the same but for CR LF line ends.

  differential_test.py NATIVE_QUINTARO NATIVE_BOARD RUNNER:PROGRAM...

RUNNER is a command that runs PROGRAM (wine, qemu-aarch64), or "-" for
none. Each build's quintaro-period beside it runs the same nightly histories
as the native one: the same bulletins (the charts' too), console text and
history rows. The boards: the fixture writer's patterns at several sizes, records
of hostile bytes, shares that lie exactly halfway between two printed
digits, both modes, odd table sizes, exclusions and colours."""
import concurrent.futures
import os
import random
import shutil
import sqlite3
import struct
import subprocess
import sys
import tempfile
import time

native, board = sys.argv[1:3]
builds = [arg.split(":", 1) for arg in sys.argv[3:]]
BULLETINS = ["TOP1", "TOP2", "TOP3", "TOP4"]


def config(path="USERS", excluded=("USER1", "USER2", "USER3", "USER4", "USER5"), cities="20",
           users="10", mode="TOGETHER", colors=("BLUE", "BLUE WHITE", "BLUE YELLOW", "BLUE BRED")):
    lines = [path] + list(excluded) + [cities, users, mode] + list(colors)
    return ("\r\n".join(lines) + "\r\n").encode("latin-1")


def record(name, city, calls, uploads, downloads, level=10, last_on=b"010126"):
    r = bytearray(b" " * 400)
    r[0:25] = name.ljust(25, b" ")[:25]
    r[25:49] = city.ljust(24, b" ")[:24]
    r[87:93] = last_on
    r[107] = level
    struct.pack_into("<hxh", r, 108, calls, uploads)
    struct.pack_into("<h", r, 113, downloads)
    return bytes(r)


def cases():
    rnd = random.Random(1994)
    out = []
    patterns = ["realistic", "sorted", "reverse", "equal", "organ", "adversary", "distinct",
                "colliding"]
    for n, pattern in [(1, "realistic"), (2, "sorted"), (7, "equal"), (250, "realistic"),
                       (3000, "organ")] + [(5000, p) for p in patterns]:
        for separate in (False, True):
            out.append(("%s %d %s" % (pattern, n, "separate" if separate else "together"),
                        ("board", n, pattern),
                        config(mode="SEPARATE" if separate else "TOGETHER")))
    # Odd sizes (three digits shift the lines), exclusions, colours.
    for cities, users in [("0", "0"), ("1", "99"), ("100", "5"), ("-3", "7"), ("99", "-5")]:
        out.append(("sizes %s %s" % (cities, users), ("board", 400, "realistic"),
                    config(cities=cities, users=users, mode="separate")))
    out.append(("colours", ("board", 300, "realistic"),
                config(colors=("RED", "GREEN BWHITE", "CYAN YELLOW", "MAGENTA BREDD"))))
    out.append(("mode word too long", ("board", 300, "realistic"), config(mode="SEPARATELY")))
    # Records of hostile bytes: line feeds, NULs, Ctrl-Z, 0xFF, high bytes.
    alphabet = b"aA \n\0\x1a\r\xff\xc9\x80Zz09"
    for k in range(60):
        records = []
        for _ in range(rnd.choice([3, 40, 700])):
            r = bytes(rnd.choice(alphabet) for _ in range(400))
            records.append(r)
        tail = bytes(rnd.choice(alphabet) for _ in range(rnd.choice([0, 1, 399])))
        out.append(("hostile %d" % k, ("bytes", b"".join(records) + tail),
                    config(mode=rnd.choice(["SEPARATE", "TOGETHER"]),
                           excluded=[rnd.choice(["A", "", "aA", "USER1"]) for _ in range(5)])))
    # Shares exactly halfway between two printed digits: 1, 3, 5 and 7 calls
    # in 800 are 0.125%, 0.375%, 0.625% and 0.875%.
    for part in (1, 3, 5, 7):
        recs = [record(b"BIG", b"Big City", 800 - part, 1, 1),
                record(b"SMALL", b"Small Town", part, 2, 2)]
        out.append(("halfway share %d in 800" % part, ("bytes", b"".join(recs)), config()))
    return out


def prepare(directory, source, cfg):
    os.makedirs(directory)
    with open(os.path.join(directory, "QUINTARO.CFG"), "wb") as f:
        f.write(cfg)
    users = os.path.join(directory, "USERS")
    if source[0] == "board":
        subprocess.run([board, users, str(source[1]), source[2], "7"], check=True)
    else:
        with open(users, "wb") as f:
            f.write(source[1])


def run(runner, program, directory):
    command = ([] if runner == "-" else runner.split()) + [program]
    r = subprocess.run(command, cwd=directory, capture_output=True, timeout=300,
                       stdin=subprocess.DEVNULL)
    files = {}
    for name in BULLETINS:
        path = os.path.join(directory, name)
        files[name] = open(path, "rb").read() if os.path.exists(path) else None
    return r.returncode, r.stdout.replace(b"\r\n", b"\n"), files


def period_program(program):
    """quintaro-period beside quintaro, with the same suffix."""
    d, name = os.path.split(program)
    return os.path.join(d, name.replace("quintaro", "quintaro-period", 1))


def period_cases():
    """(what, QUINTARO.CFG, nights): each night a board written by the
    fixture writer that many nights on, and quintaro-period's arguments."""
    week = [(n, ["week", "--date", "2026-12-%02d" % (n + 1)]) for n in range(9)]
    return [
        ("period week, separate", config(mode="SEPARATE"), week),
        ("period month, together, since", config(),
         week + [(9, ["month", "--date", "2026-12-10", "--out", "HOT"])]),
        ("period days, pruned", config(mode="SEPARATE", cities="5", users="3"),
         [(n, ["days", "3", "--date", "2026-12-%02d" % (n + 1), "--keep", "3"])
          for n in range(7)]),
        ("period refused date", config(),
         week[:3] + [(3, ["week", "--date", "2026-11-30"])]),
        ("period charts, a night off", config(mode="SEPARATE"),
         [(n, ["week", "month", "--charts", "--ansi", "--date", "2026-12-%02d" % (n + 1)])
          for n in range(9) if n != 4]),
    ]


def history_rows(path):
    if not os.path.exists(path):
        return None
    db = sqlite3.connect(path)
    rows = list(db.iterdump())
    db.close()
    return rows


def run_period(runner, program, directory, nights):
    results = []
    for night, arguments in nights:
        subprocess.run([board, os.path.join(directory, "USERS"), "250", "realistic", "7",
                        str(night), "200"], check=True)
        command = ([] if runner == "-" else runner.split()) + [program] + arguments
        r = subprocess.run(command, cwd=directory, capture_output=True, timeout=300,
                           stdin=subprocess.DEVNULL)
        results.append((r.returncode, r.stdout.replace(b"\r\n", b"\n")))
    files = {name: open(os.path.join(directory, name), "rb").read()
             for name in sorted(os.listdir(directory))
             if name not in ("USERS", "QUINTARO.CFG", "QUINTARO.DB")}
    return results, files, history_rows(os.path.join(directory, "QUINTARO.DB"))


def check_periods(work, failures):
    cases = period_cases()
    expected = []
    for k, (what, cfg, nights) in enumerate(cases):
        d = os.path.join(work, "period-native", str(k))
        prepare(d, ("bytes", b""), cfg)
        expected.append(run_period("-", period_program(native), d, nights))
    for b, (runner, program) in enumerate(builds):
        def one(k):
            d = os.path.join(work, "period-build%d" % b, str(k))
            prepare(d, ("bytes", b""), cases[k][1])
            return run_period(runner, period_program(program), d, cases[k][2])
        # One history at a time: each night's run follows the last one's.
        got = [one(k) for k in range(len(cases))]
        for k, (what, _, nights) in enumerate(cases):
            if got[k] != expected[k]:
                detail = [part for part, a, e in zip(("statuses or console", "bulletins", "history"),
                                                     got[k], expected[k]) if a != e]
                # The first night that went otherwise, as the two runs saw it.
                for (night, arguments), a, e in zip(nights, got[k][0], expected[k][0]):
                    if a != e:
                        detail.append("night %d (%s): status %d, not %d; console %r" % (
                            night, " ".join(arguments), a[0], e[0], a[1][-300:]))
                        break
                failures.append((b, "%s %s: %s: %s differ" % (runner, period_program(program), what,
                                                              ", ".join(detail))))
        print("%s %s: %d histories" % (runner, period_program(program), len(cases)))


def main():
    work = tempfile.mkdtemp(prefix="quintaro-diff-")
    os.environ["WINEPREFIX"] = os.path.join(work, "wine")
    os.environ["WINEDEBUG"] = "-all"
    failures = []
    try:
        all_cases = cases()
        for k, (what, source, cfg) in enumerate(all_cases):
            prepare(os.path.join(work, "native", str(k)), source, cfg)
            for b, _ in enumerate(builds):
                shutil.copytree(os.path.join(work, "native", str(k)),
                                os.path.join(work, "build%d" % b, str(k)))
        expected = [run("-", native, os.path.join(work, "native", str(k)))
                    for k in range(len(all_cases))]
        for b, (runner, program) in enumerate(builds):
            start = time.time()
            # One first run makes the wine prefix before the others share it.
            first = run(runner, program, os.path.join(work, "build%d" % b, "0"))
            with concurrent.futures.ThreadPoolExecutor(8) as pool:
                got = [first] + list(pool.map(
                    lambda k: run(runner, program, os.path.join(work, "build%d" % b, str(k))),
                    range(1, len(all_cases))))
            for k, (what, _, _) in enumerate(all_cases):
                if got[k] != expected[k]:
                    status, console, files = got[k]
                    wanted = expected[k]
                    detail = []
                    if status != wanted[0]:
                        detail.append("status %d, not %d" % (status, wanted[0]))
                    if console != wanted[1]:
                        detail.append("console differs")
                    detail += ["%s differs" % n for n in BULLETINS if files[n] != wanted[2][n]]
                    failures.append((b, "%s %s: %s: %s" % (runner, program, what, ", ".join(detail))))
            print("%s %s: %d cases in %.1f s" % (runner, program, len(all_cases),
                                                time.time() - start))
        check_periods(work, failures)
    finally:
        subprocess.run(["wineserver", "-k"], stderr=subprocess.DEVNULL,
                       env=dict(os.environ)) if shutil.which("wineserver") else None
        shutil.rmtree(work, ignore_errors=True)
    for _, f in failures[:20]:
        print(f)
    differ = len({b for b, _ in failures})
    print("differential check: %d builds agree with the native one, %d differ"
          % (len(builds) - differ, differ))
    return 1 if failures else 0


sys.exit(main())
