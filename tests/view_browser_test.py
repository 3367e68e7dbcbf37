"""quintaro-view's HTML page in headless Chromium and its PNG picture: the
colours at known cells of a bulletin's frame, title and data rows must be
the PC palette's colours of the codes there, in both pictures."""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from headless import find_chromium, run_chromium  # noqa: E402
from png_pixels import read_png  # noqa: E402

quintaro, board, view = sys.argv[1:4]
PALETTE = {0x4: (0xAA, 0x00, 0x00), 0x2: (0x00, 0xAA, 0x00), 0x3: (0x00, 0xAA, 0xAA),
           0x6: (0xAA, 0x55, 0x00), 0xF: (0xFF, 0xFF, 0xFF), 0x5: (0xAA, 0x00, 0xAA),
           0xC: (0xFF, 0x55, 0x55)}
# Screen RED, border GREEN on BWHITE, text CYAN and YELLOW (digit 5, which a
# PC shows as magenta), data MAGENTA (digit 6: brown) and BRED.
CONFIG = ("USERS\r\nUSER1\r\nUSER2\r\nUSER3\r\nUSER4\r\nUSER5\r\n20\r\n10\r\nTOGETHER\r\n"
          "RED\r\nGREEN BWHITE\r\nCYAN YELLOW\r\nMAGENTA BRED\r\n")
# (what, row, column, background digit, foreground digit or None)
CELLS = [("margin of the date line", 0, 2, 0x4, None),
         ("top border corner", 3, 11, 0x2, 0xF),
         ("top border line", 3, 30, 0x2, 0xF),
         ("title text", 4, 27, 0x3, 0x5),
         ("left edge of a data row", 8, 11, 0x2, 0xF),
         ("first letter of a city", 8, 12, 0x6, 0xC),
         ("right margin of a data row", 8, 70, 0x4, None)]


def near(a, b, slack):
    return sum(abs(x - y) for x, y in zip(a, b)) <= slack


def check(picture, cell_origin, cell_w, cell_h, what_picture):
    _, _, pixel = read_png(picture)
    failures = []
    for what, row, col, bg, fg in CELLS:
        x0, y0 = cell_origin(row, col)
        if not near(pixel(x0 + 1, y0 + 1), PALETTE[bg], 12):
            failures.append("%s: %s background %s, wanted %s" % (what_picture, what, pixel(x0 + 1, y0 + 1), PALETTE[bg]))
        if fg is not None:
            seen = [pixel(x, y) for x in range(x0, x0 + cell_w) for y in range(y0, y0 + cell_h)]
            if not any(near(p, PALETTE[fg], 90) for p in seen):
                failures.append("%s: %s shows no %s" % (what_picture, what, PALETTE[fg]))
    return failures


def frame_unbroken(picture, x0, y0):
    """The frame's left edge (a double vertical line) in the cell at (x0, y0)
    and the one below: each of its strokes unbroken across the rows."""
    _, _, pixel = read_png(picture)
    fg = PALETTE[0xF]
    strokes = [x for x in range(x0, x0 + 10) if near(pixel(x, y0 + 10), fg, 90)]
    if not strokes:
        return ["page: no frame stroke in the cell at %d,%d" % (x0, y0)]
    gaps = ["page: the frame stroke at x=%d breaks at y=%d" % (x, y)
            for x in strokes for y in range(y0, y0 + 40) if not near(pixel(x, y), fg, 90)]
    return gaps[:3]


def main():
    work = tempfile.mkdtemp(prefix="quintaro-view-")
    try:
        subprocess.run([board, os.path.join(work, "USERS"), "40"], check=True)
        open(os.path.join(work, "QUINTARO.CFG"), "w", newline="").write(CONFIG)
        subprocess.run([quintaro], cwd=work, check=True, stdout=subprocess.DEVNULL)
        top1 = os.path.join(work, "TOP1")
        page = os.path.join(work, "top1.html")
        with open(page, "wb") as out:
            subprocess.run([view, "--html", top1], check=True, stdout=out)
        shot = os.path.join(work, "shot.png")
        chromium = find_chromium()
        if not chromium:
            print("chromium is not installed")
            return 1
        run_chromium(chromium, os.path.join(work, "profile"), 816, 1400,
                     ["--screenshot=" + shot, "file://" + page])
        # The page: 8 pixels of padding, a caption line, then 10 x 20 cells.
        failures = check(shot, lambda r, c: (8 + 10 * c, 8 + 20 + 20 * r), 10, 20, "page")
        failures += frame_unbroken(shot, 8 + 10 * 11, 8 + 20 + 20 * 8)

        # A misspelt colour leaves a broken code: drawn, not refused.
        broken = os.path.join(work, "BROKEN")
        open(broken, "wb").write(b"@X1FA good line\r\n@X1\xffthe data colour misspelt\r\n")
        drawn = subprocess.run([view, "--png", os.path.join(work, "broken.png"), broken],
                               capture_output=True, text=True)
        if drawn.returncode != 0 or not os.path.exists(os.path.join(work, "broken.png")):
            failures.append("a bulletin with a broken code was not drawn: %s" % drawn.stderr)
        if "BROKEN:2: a broken colour code" not in drawn.stderr:
            failures.append("the broken code's line is not named: %r" % drawn.stderr)

        picture = os.path.join(work, "top1.png")
        subprocess.run([view, "--png", picture, top1], check=True)
        # Whatever the date line's width (80 columns on a two-digit day and
        # month, ended by the wrap), every line is one row.
        failures += check(picture, lambda r, c: (8 * c, 16 * r), 8, 16, "png")
        for f in failures:
            print(f)
        if not failures:
            print("page and picture show the codes' colours")
        return 1 if failures else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


sys.exit(main())
