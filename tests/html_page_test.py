"""quintaro's web page (--html) in headless Chromium, at a phone's width and
a desktop's: every row of every table is on the page as text (checked
against the JSON document of the same run), the page is no wider than the
phone's screen, and the screenshots show the board's colours."""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import html as html_text

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from headless import find_chromium, run_chromium  # noqa: E402
from png_pixels import read_png  # noqa: E402

quintaro, board = sys.argv[1:3]
# Screen BLUE, border GREEN, text CYAN, data RED on BLACK.
CONFIG = ("USERS\r\nUSER1\r\nUSER2\r\nUSER3\r\nUSER4\r\nUSER5\r\n20\r\n10\r\nSEPARATE\r\n"
          "BLUE\r\nBLACK GREEN\r\nBLACK CYAN\r\nBLACK RED\r\n")
COLOURS = {"screen": (0x00, 0x00, 0xAA), "data": (0xAA, 0x00, 0x00), "border": (0x00, 0xAA, 0x00)}


def near(a, b, slack):
    return sum(abs(x - y) for x, y in zip(a, b)) <= slack


def main():
    chromium = find_chromium()
    if not chromium:
        print("chromium is not installed")
        return 1
    work = tempfile.mkdtemp(prefix="quintaro-html-")
    failures = []
    try:
        subprocess.run([board, os.path.join(work, "USERS"), "400"], check=True)
        open(os.path.join(work, "QUINTARO.CFG"), "w", newline="").write(CONFIG)
        subprocess.run([quintaro, "--json", "tops.json", "--html", "tops.html"], cwd=work,
                       check=True, stdout=subprocess.DEVNULL)
        doc = json.load(open(os.path.join(work, "tops.json"), encoding="utf-8"))
        page = "file://" + os.path.join(work, "tops.html")
        # The page as the browser built it, its rows as text, and how wide it
        # lays out on a phone.
        dom = run_chromium(chromium, os.path.join(work, "profile"), 390, 2400, ["--dump-dom", page]).decode("utf-8")
        cells = [html_text.unescape(c) for c in re.findall(r"<td[^>]*>(.*?)</td>", dom)]
        text = set(cells)
        for table in doc["tables"]:
            if table["title"] not in html_text.unescape(dom):
                failures.append("title missing: " + table["title"])
            for row in table["rows"]:
                for key in ("name", "city", "count", "calls", "callers", "last_on"):
                    if key in row and str(row[key]) not in text:
                        failures.append("%s %s: %r not on the page" % (table["kind"], row["position"], row[key]))
                if "percent" in row and "%.2f" % row["percent"] not in text:
                    failures.append("cities %d: percent %s not on the page" % (row["position"], row["percent"]))
        for width in (390, 1280):
            shot = os.path.join(work, "shot-%d.png" % width)
            run_chromium(chromium, os.path.join(work, "profile-%d" % width), width, 2400,
                         ["--screenshot=" + shot, page])
            w, h, pixel = read_png(shot)
            seen = {name: False for name in COLOURS}
            for y in range(0, h, 3):
                for x in range(0, w, 3):
                    p = pixel(x, y)
                    for name, colour in COLOURS.items():
                        if near(p, colour, 30):
                            seen[name] = True
            for name, found in seen.items():
                if not found:
                    failures.append("%d px wide: no %s colour in the screenshot" % (width, name))
            # On the phone, each table scrolls inside its own box: the page
            # itself is never wider than the screen, so its right edge is the
            # screen's background.
            if width == 390 and not near(pixel(w - 2, 10), COLOURS["screen"], 30):
                failures.append("390 px wide: the page is wider than the screen")
        for f in failures:
            print(f)
        if not failures:
            print("every row on the page, in the board's colours, at both widths")
        return 1 if failures else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


sys.exit(main())
