"""quintaro's web page (--html) as browsers and assistive tools read it, in
headless Chromium driven over its DevTools pipe. Every row of every table is
on the page as text (checked against the JSON document of the same run), in
the board's colours. At 320 and 390 px nothing scrolls sideways, neither the
page nor a table, nor at a desktop's widths; axe-core finds no violation and
the Nu HTML checker no error; the ids are unique, each table has a caption,
the page a main landmark, and its dates one form. Asked for more contrast,
every text reads at 4.5:1 or more on what is behind it, measured here from
the colours the browser draws, whatever colours the board has. --board puts
the board's name in the title and the heading and changes nothing else.
With --charts a period's chart has a bar for each night the JSON document
of the same run measured, as high as its value on the chart's scale after
layout, a night missing from the history drawn as missing and the
history's first as having nothing to compare; each row's sparkline says
the row's values by night; the page passes every check above.

usage: html_page_test.py QUINTARO BOARD [--period QUINTARO_PERIOD]
                         [--java JAVA --vnu VNU_JAR --axe AXE_MIN_JS]"""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import html as html_text

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from headless import Devtools, find_chromium, run_chromium  # noqa: E402
from png_pixels import read_png  # noqa: E402

parser = argparse.ArgumentParser()
parser.add_argument("quintaro")
parser.add_argument("board")
parser.add_argument("--period")
parser.add_argument("--java")
parser.add_argument("--vnu")
parser.add_argument("--axe")
args = parser.parse_args()

NAMES = ["BLACK", "BLUE", "GREEN", "CYAN", "RED", "YELLOW", "MAGENTA", "WHITE",
         "BBLACK", "BBLUE", "BGREEN", "BCYAN", "BRED", "BYELLOW", "BMAGENTA", "BWHITE"]


def config(separate, screen, border, text, data):
    """QUINTARO.CFG with these colours (digits of the PC's palette; each
    but the screen's a background and a foreground)."""
    pair = lambda p: NAMES[p[0]] + " " + NAMES[p[1]]  # noqa: E731
    return ("USERS\r\nUSER1\r\nUSER2\r\nUSER3\r\nUSER4\r\nUSER5\r\n20\r\n10\r\n%s\r\n%s\r\n%s\r\n%s\r\n%s\r\n"
            % ("SEPARATE" if separate else "TOGETHER", NAMES[screen], pair(border), pair(text), pair(data)))


# Screen BLUE, border GREEN, text CYAN, data RED on BLACK.
SEEN = config(True, 1, (0, 2), (0, 3), (0, 4))
COLOURS = {"screen": (0x00, 0x00, 0xAA), "data": (0xAA, 0x00, 0x00), "border": (0x00, 0xAA, 0x00)}
# The sample QUINTARO.CFG's: titles in magenta and data in light red on blue,
# below 4.5:1 as configured.
SAMPLE = config(False, 1, (1, 7), (1, 5), (1, 12))
# A name of 60 characters, one word of them longer than a phone's line.
BOARD_NAME = 'The "Rusty" <Modem> & Co of Thirtysixcharactersinonewordhere'
assert len(BOARD_NAME) == 60
NARROW, WIDTHS = (320, 390), (320, 390, 700, 1280)

# What the page shows at one width: how far the page, each table and each
# box shown (the header clipped away for stacked rows aside) reach past
# their width, the ids, captions, landmarks and dates.
LAYOUT = """(() => {
  const page = document.scrollingElement;
  const tables = [...document.querySelectorAll('table')];
  const clipped = e => e && (getComputedStyle(e).clipPath !== 'none' || clipped(e.parentElement));
  return {
    page: [page.scrollWidth, page.clientWidth],
    tables: tables.map(t => [t.id, t.scrollWidth, t.clientWidth,
                             t.getBoundingClientRect().right]),
    boxes: [...document.body.querySelectorAll('*')]
      .filter(e => e.clientWidth > 0 && e.scrollWidth > e.clientWidth && !clipped(e))
      .map(e => [e.tagName + (e.id ? '#' + e.id : '') + ' ' + e.textContent.trim().slice(0, 30),
                 e.scrollWidth, e.clientWidth]),
    width: window.innerWidth,
    ids: [...document.querySelectorAll('[id]')].map(e => e.id),
    captions: tables.map(t => t.caption ? t.caption.textContent.trim() : ''),
    mains: document.querySelectorAll('main').length,
    outside: tables.filter(t => !t.closest('main')).length,
    times: [...document.querySelectorAll('time')].map(t => [t.dateTime, t.textContent]),
    text: document.body.innerText,
    title: document.title,
    heading: document.querySelector('h1').textContent,
  };
})()"""

# Each text and label on the page with its colour and the first colour
# behind it that is not transparent.
COLOURS_SHOWN = """(() => {
  const behind = e => {
    for (; e; e = e.parentElement) {
      const c = getComputedStyle(e).backgroundColor;
      if (c !== 'rgba(0, 0, 0, 0)') return c;
    }
    return 'rgb(255, 255, 255)';
  };
  const out = [];
  for (const e of document.body.querySelectorAll('*')) {
    if ([...e.childNodes].some(n => n.nodeType === 3 && n.data.trim()))
      out.push([e.tagName + ' ' + e.textContent.trim().slice(0, 30), getComputedStyle(e).color, behind(e)]);
    const before = getComputedStyle(e, '::before');
    if (before.content !== 'none' && before.content !== 'normal')
      out.push([e.tagName + '::before ' + before.content, before.color, behind(e)]);
  }
  return out;
})()"""

# Each chart as drawn: its name, scale, and each night's mark with its
# class, data, title and the height of each of its shapes in pixels; and
# each table's sparklines with their labels and bars.
CHARTS = """(() => ({
  charts: [...document.querySelectorAll('svg[id$="chart"]')].map(svg => {
    const box = svg.getBoundingClientRect();
    const scale = box.height / svg.viewBox.baseVal.height;
    return {
      id: svg.id, role: svg.getAttribute('role'), labelledby: svg.getAttribute('aria-labelledby'),
      title: svg.querySelector(':scope > title').textContent,
      top: +svg.dataset.top, plot: +svg.dataset.height * scale, right: box.right,
      ticks: [...svg.closest('.chart').querySelectorAll('.scale span')].map(t => {
        const r = t.getBoundingClientRect();
        return [t.textContent, (r.top + r.bottom) / 2];
      }),
      lines: [...svg.querySelectorAll('.axis line')].map(l => l.getBoundingClientRect().top),
      days: [...svg.closest('.chart').querySelectorAll('.days span')].map(t => [
        t.textContent, t.getBoundingClientRect().right]),
      nights: [...svg.querySelectorAll('g.night')].map(g => ({
        cls: g.getAttribute('class'), night: g.dataset.night, role: g.getAttribute('role'),
        calls: g.dataset.calls ?? null, callers: g.dataset.callers ?? null,
        title: g.querySelector('title').textContent,
        marks: [...g.querySelectorAll('rect, line')].map(m => [
          m.getAttribute('class'), m.getBoundingClientRect().height,
          getComputedStyle(m).strokeDasharray, getComputedStyle(m).display]),
      })),
    };
  }),
  sparks: Object.fromEntries([...document.querySelectorAll('table')].map(t => [t.id,
    [...t.querySelectorAll('td.spark svg')].map(svg => ({
      role: svg.getAttribute('role'), label: svg.getAttribute('aria-label'),
      scale: svg.getBoundingClientRect().height / svg.viewBox.baseVal.height,
      bars: [...svg.querySelectorAll('rect')].map(r => [r.dataset.night, +r.dataset.value,
                                                        r.getBoundingClientRect().height]),
    }))])),
}))()"""

MORE = [("prefers-contrast", "more")]
# axe-core's findings with these options: the rules passed, and the first
# nodes of each rule violated or that it could not decide.
AXE = """axe.run(document, %s).then(r => {
  const nodes = v => v.nodes.slice(0, 3).map(n => n.target.join(' '));
  return {passes: r.passes.map(v => v.id),
          violations: r.violations.map(v => [v.id, v.help, nodes(v)]),
          incomplete: r.incomplete.map(v => [v.id, nodes(v)])};
})"""


def rgb(css):
    m = re.fullmatch(r"rgba?\((\d+), (\d+), (\d+)(?:, ([\d.]+))?\)", css)
    if not m or (m.group(4) is not None and float(m.group(4)) != 1):
        return None
    return tuple(int(m.group(k)) for k in (1, 2, 3))


def luminance(colour):
    def linear(c):
        c /= 255
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (linear(c) for c in colour)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


def near(a, b, slack):
    return sum(abs(x - y) for x, y in zip(a, b)) <= slack


def us_date(iso):
    return "%s/%s/%s" % (iso[5:7], iso[8:10], iso[0:4])


class Run:
    """The pages written, and what is wrong with them."""

    def __init__(self, work):
        self.work = work
        self.failures = []

    def fail(self, text):
        self.failures.append(text)

    def board(self, name, records, kind="realistic", seed=1, nights=0, per_mille=50):
        d = os.path.join(self.work, name)
        os.makedirs(d, exist_ok=True)
        subprocess.run([args.board, os.path.join(d, "USERS"), str(records), kind, str(seed),
                        str(nights), str(per_mille)], check=True, stdout=subprocess.DEVNULL)
        return d

    def quintaro(self, d, cfg, *extra, program=None):
        open(os.path.join(d, "QUINTARO.CFG"), "w", newline="").write(cfg)
        subprocess.run([program or args.quintaro] + list(extra), cwd=d, check=True,
                       stdout=subprocess.DEVNULL)


def rows_on_page(run, dom, doc):
    """Every title and every field of every row of the JSON document."""
    cells = set(html_text.unescape(c) for c in re.findall(r"<td[^>]*>(.*?)</td>", dom))
    for table in doc["tables"]:
        if table["title"] not in html_text.unescape(dom):
            run.fail("title missing: " + table["title"])
        for row in table["rows"]:
            for key in ("name", "city", "count", "calls", "callers", "last_on"):
                if key in row and str(row[key]) not in cells:
                    run.fail("%s %s: %r not on the page" % (table["kind"], row["position"], row[key]))
            if "percent" in row and "%.2f" % row["percent"] not in cells:
                run.fail("cities %d: percent %s not on the page" % (row["position"], row["percent"]))


def night_text(night):
    """What a night's bar says of it."""
    if not night["recorded"]:
        return "no record"
    if night["calls"] is None:
        return "nothing to compare"
    plural = lambda n, what: "%d %s%s" % (n, what, "" if n == 1 else "s")  # noqa: E731
    return plural(night["calls"], "call") + ", " + plural(night["callers"], "caller")


def charts(run, browser, page, doc, keys):
    """Each period's chart and sparklines against the JSON document's
    nights and rows, at a phone's width and a desktop's."""
    name = os.path.relpath(page, run.work)
    for width in (320, 1280):
        browser.open("file://" + page, width, 900)
        shown = browser.run(CHARTS)
        where = "%s at %d px" % (name, width)
        if len(shown["charts"]) != len(doc["periods"]):
            run.fail("%s: %d charts for %d periods" % (where, len(shown["charts"]),
                                                      len(doc["periods"])))
        for chart, period in zip(shown["charts"], doc["periods"]):
            at = "%s, %s" % (where, chart["id"])
            if (chart["title"] != "Calls and callers by night, " + period["label"] or
                    chart["labelledby"] != chart["id"] + "-title" or chart["role"] != "group"):
                run.fail("%s: named %r by %r" % (at, chart["title"], chart["labelledby"]))
            # The scale's numbers beside its lines, the top first; the day
            # numbers inside the drawing's width.
            if (chart["right"] > width or chart["ticks"][0][0] != str(chart["top"]) or
                    chart["ticks"][-1][0] != "0" or len(chart["ticks"]) != len(chart["lines"]) or
                    any(abs(t[1] - y) > 1.5 for t, y in zip(chart["ticks"], chart["lines"])) or
                    any(d[1] > chart["right"] for d in chart["days"])):
                run.fail("%s: right edge %d, scale %s on lines %s to %d, days %s"
                         % (at, chart["right"], chart["ticks"], chart["lines"], chart["top"],
                            chart["days"]))
            measured = [n for n in period["nights"] if n["calls"] is not None]
            highest = max([n["calls"] for n in measured] + [1])
            if not highest <= chart["top"] < 5 * highest:
                run.fail("%s: a scale to %d for %d" % (at, chart["top"], highest))
            every = (len(period["nights"]) + 15) // 16
            if [d[0] for d in chart["days"]] != [str(int(n["night"][8:]))
                                                 for n in period["nights"][::every]]:
                run.fail("%s: day numbers %s" % (at, chart["days"]))
            if [n["night"] for n in chart["nights"]] != [n["night"] for n in period["nights"]]:
                run.fail("%s: nights %s" % (at, [n["night"] for n in chart["nights"]]))
                continue
            for bar, night in zip(chart["nights"], period["nights"]):
                text = us_date(night["night"]) + ": " + night_text(night)
                if bar["title"] != text or bar["role"] != "img":
                    run.fail("%s: %r titled %r" % (at, text, bar["title"]))
                marks = [(m[0], m[1]) for m in bar["marks"]]
                if night["calls"] is not None:
                    ok = (bar["cls"] == "night" and bar["calls"] == str(night["calls"]) and
                          bar["callers"] == str(night["callers"]) and
                          [m[0] for m in marks] == ["calls", "callers"] and
                          all(abs(h - v * chart["plot"] / chart["top"]) < 0.5 for h, v in
                              zip([m[1] for m in marks], (night["calls"], night["callers"]))))
                elif night["recorded"]:
                    # The first night: a line on the baseline, no bar.
                    ok = (bar["cls"] == "night first" and bar["calls"] is None and
                          [m[0] for m in marks] == ["first"] and marks[0][1] < 0.5)
                else:
                    # Missing: a dashed outline the chart's height, no value.
                    ok = (bar["cls"] == "night missing" and bar["calls"] is None and
                          [m[0] for m in marks] == ["missing"] and
                          abs(marks[0][1] - chart["plot"]) < 0.5 and
                          bar["marks"][0][2] not in ("none", ""))
                if not ok or any(m[3] == "none" for m in bar["marks"]):
                    run.fail("%s: %s %r drawn as %s" % (at, night["night"], night, bar))
            prefix = chart["id"][:-len("chart")]
            for key, table in zip(keys, period["tables"]):
                sparks = shown["sparks"].get(prefix + key, [])
                if len(sparks) != len(table["rows"]):
                    run.fail("%s: %d sparklines for %d rows" % (at, len(sparks), len(table["rows"])))
                for spark, row in zip(sparks, table["rows"]):
                    values = row["by_night"]
                    said = [str(v) if v is not None else
                            ("nothing to compare" if n["recorded"] else "no record")
                            for v, n in zip(values, period["nights"])]
                    top = max([v for v in values if v is not None] + [1])
                    drawn = [(n["night"], v) for v, n in zip(values, period["nights"])
                             if v is not None]
                    if (spark["role"] != "img" or not spark["label"].endswith(": " + ", ".join(said))
                            or [(b[0], b[1]) for b in spark["bars"]] != drawn or
                            any(abs(b[2] - (18 * b[1] / top + 1) * spark["scale"]) > 0.5
                                for b in spark["bars"])):
                        run.fail("%s: %s %d's sparkline %s for %s"
                                 % (at, key, row["position"], spark, values))


def screenshots(run, chromium, page):
    """The board's colours as configured, at a phone's width and a desktop's."""
    for width in (390, 1280):
        shot = os.path.join(run.work, "shot-%d.png" % width)
        run_chromium(chromium, os.path.join(run.work, "profile-%d" % width), width, 1200,
                     ["--screenshot=" + shot, "file://" + page])
        w, h, pixel = read_png(shot)
        seen = {name: False for name in COLOURS}
        for y in range(0, h, 3):
            for x in range(0, w, 3):
                for name, colour in COLOURS.items():
                    seen[name] = seen[name] or near(pixel(x, y), colour, 30)
        for name, found in seen.items():
            if not found:
                run.fail("%d px wide: no %s colour in the screenshot" % (width, name))


def layout(run, browser, page, ids):
    """No sideways scrolling at any width; unique ids, as `ids` says they
    are named; a caption per table, all in the one main landmark; every date
    as the bulletins show it, marked with its ISO form."""
    name = os.path.relpath(page, run.work)
    for width in WIDTHS:
        browser.open("file://" + page, width, 900)
        shown = browser.run(LAYOUT)
        where = "%s at %d px" % (name, width)
        if shown["page"][0] > shown["page"][1]:
            run.fail("%s: the page scrolls sideways (%d > %d)" % ((where,) + tuple(shown["page"])))
        for table_id, scroll, client, right in shown["tables"]:
            if scroll > client or right > shown["width"]:
                run.fail("%s: table %s scrolls sideways (%d in %d, right edge %d)"
                         % (where, table_id, scroll, client, right))
        for box, scroll, client in shown["boxes"][:3]:
            run.fail("%s: %s is %d px wide in its %d" % (where, box, scroll, client))
    if len(set(shown["ids"])) != len(shown["ids"]):
        run.fail("%s: ids repeated: %s" % (name, shown["ids"]))
    if shown["ids"] != ids:
        run.fail("%s: ids %s, wanted %s" % (name, shown["ids"], ids))
    if not shown["captions"] or not all(shown["captions"]):
        run.fail("%s: a table without a caption: %s" % (name, shown["captions"]))
    if shown["mains"] != 1 or shown["outside"]:
        run.fail("%s: %d main landmarks, %d tables outside" % (name, shown["mains"], shown["outside"]))
    for iso, text in shown["times"]:
        if not re.fullmatch(r"\d{4}-\d{2}-\d{2}", iso) or text != us_date(iso):
            run.fail("%s: <time datetime=%r> shows %r" % (name, iso, text))
    if re.search(r"\d{4}-\d{2}-\d{2}", shown["text"]):
        run.fail("%s: an ISO date shown: %r"
                 % (name, re.search(r".{0,20}\d{4}-\d{2}-\d{2}", shown["text"]).group()))
    return shown


def readable(run, browser, page, widths):
    """Asked for more contrast, every text and label at 4.5:1 or more."""
    for width in widths:
        browser.open("file://" + page, width, 900, MORE)
        low = []
        for what, fg, bg in browser.run(COLOURS_SHOWN):
            a, b = rgb(fg), rgb(bg)
            ratio = contrast(a, b) if a and b else 0
            if ratio < 4.5:
                low.append("%s: %s on %s, %.2f:1" % (what, fg, bg, ratio))
        where = "%s at %d px, more contrast" % (os.path.relpath(page, run.work), width)
        for text in low[:3]:
            run.fail("%s: %s" % (where, text))
        if len(low) > 3:
            run.fail("%s: %d more texts below 4.5:1" % (where, len(low) - 3))


def axe(run, browser, page, source):
    """axe-core's rules in the colours configured, all but their contrast
    (which is the sysop's choice), and the contrast asked for more of."""
    for width in NARROW + (1280,):
        for media in ((), MORE):
            browser.open("file://" + page, width, 900, media)
            browser.run(source)
            options = ("{runOnly: ['color-contrast']}" if media else
                       "{rules: {'color-contrast': {enabled: false}}}")
            result = browser.run(AXE % options)
            where = "%s at %d px%s" % (os.path.relpath(page, run.work), width,
                                      ", more contrast" if media else "")
            for v in result["violations"]:
                run.fail("%s: axe: %s (%s) at %s" % (where, v[0], v[1], v[2]))
            if media and "color-contrast" not in result["passes"]:
                run.fail("%s: axe checked no contrast: %s" % (where, result["incomplete"]))
            for v in result["incomplete"]:
                if v[0] == "color-contrast":
                    run.fail("%s: axe could not tell the contrast at %s" % (where, v[1]))


def nu(run, pages):
    r = subprocess.run([args.java, "-jar", args.vnu, "--errors-only", "--format", "json"] + pages,
                       capture_output=True, text=True, timeout=300)
    messages = json.loads(r.stderr or r.stdout or '{"messages": []}')["messages"]
    for m in messages:
        page = "/".join(m.get("url", "").split("/")[-2:])
        run.fail("Nu: %s:%s: %s" % (page, m.get("lastLine"), m["message"]))
    if r.returncode != 0 and not messages:
        run.fail("Nu checker failed: %s" % r.stderr)


def self_contained(run, page):
    text = open(page, encoding="utf-8").read()
    for what in ("<script", "src=", "href=", "url(", "@import"):
        if what in text:
            run.fail("%s: %s on a page that takes no outside files and runs no scripts"
                     % (os.path.relpath(page, run.work), what))


def main():
    chromium = find_chromium()
    if not chromium:
        print("chromium is not installed")
        return 1
    checkers = [args.java, args.vnu, args.axe]
    if any(checkers) and not all(checkers):
        print("--java, --vnu and --axe go together")
        return 2
    work = tempfile.mkdtemp(prefix="quintaro-html-")
    run = Run(work)
    browser = Devtools(chromium, os.path.join(work, "profile"))
    try:
        # The lifetime's page, and the same with the board's name.
        life = run.board("life", 400)
        run.quintaro(life, SEEN, "--json", "tops.json", "--html", "tops.html")
        run.quintaro(life, SEEN, "--html", "named.html", "--board", BOARD_NAME)
        tops, named = (os.path.join(life, n) for n in ("tops.html", "named.html"))
        doc = json.load(open(os.path.join(life, "tops.json"), encoding="utf-8"))
        browser.open("file://" + tops, 1280, 900)
        rows_on_page(run, browser.run("document.documentElement.outerHTML"), doc)
        screenshots(run, chromium, tops)
        keys = ["cities", "uploaders", "downloaders", "callers"]
        shown = layout(run, browser, tops, keys)
        date = shown["times"][0][1] if shown["times"] else "?"
        if shown["title"] != "Top lists " + date or shown["heading"] != "Bulletins for " + date:
            run.fail("without --board: title %r, heading %r" % (shown["title"], shown["heading"]))
        shown = layout(run, browser, named, keys)
        if (shown["title"] != BOARD_NAME + ": Top lists " + date or
                shown["heading"] != BOARD_NAME + ": Bulletins for " + date):
            run.fail("--board: title %r, heading %r" % (shown["title"], shown["heading"]))
        escaped = html_text.escape(BOARD_NAME) + ": "
        if open(named, encoding="utf-8").read() != open(tops, encoding="utf-8").read().replace(
                "<title>", "<title>" + escaped).replace("<h1>", "<h1>" + escaped):
            run.fail("--board changes more than the title and the heading")
        # Names of code page 437's pictures, in the sample's colours.
        odd = run.board("odd", 60, "colliding-names")
        run.quintaro(odd, SAMPLE, "--html", "odd.html")
        pages = [tops, named, os.path.join(odd, "odd.html")]
        layout(run, browser, pages[-1], keys)
        if args.period:
            # Four nights of a board in the sample's colours: the week's
            # rows moved since the week before, the month's since the
            # history began.
            for n, night in enumerate(["2026-12-02", "2026-12-07", "2026-12-14", "2026-12-20"]):
                period = run.board("period", 400, nights=n, per_mille=200)
                run.quintaro(period, SAMPLE, "week", "month", "--date", night, "--html",
                             "period.html", program=args.period)
            # The same kind of period twice on one page.
            run.quintaro(period, SAMPLE, "week", "month", "week", "--out", "AGAIN", "--date",
                         "2026-12-20", "--html", "again.html", program=args.period)
            # The same night again with its charts, under other names.
            run.quintaro(period, SAMPLE, "week", "--out", "CWEEK", "month", "--out", "CMONTH",
                         "--charts", "--date", "2026-12-20", "--json", "charts.json", "--html",
                         "charts.html", program=args.period)
            charted = os.path.join(period, "charts.html")
            charts_doc = json.load(open(os.path.join(period, "charts.json"), encoding="utf-8"))
            drawn = {night_text(n).split(" ")[0] for p in charts_doc["periods"]
                     for n in p["nights"]}
            if not {"no", "nothing"} < drawn:
                run.fail("charts.json: no missing night, first night and measured one: %s" % drawn)
            charts(run, browser, charted, charts_doc, keys)
            browser.open("file://" + charted, 1280, 900)
            rows_on_page(run, browser.run("document.documentElement.outerHTML"),
                         {"tables": [t for p in charts_doc["periods"] for t in p["tables"]]})
            pages.append(charted)
            layout(run, browser, charted, [i for k in ("week", "month") for i in
                                           [k + "-chart", k + "-chart-title"] +
                                           [k + "-" + key for key in keys]])
            for page, kinds in (("period.html", ["week", "month"]),
                                ("again.html", ["week", "month", "week-3"])):
                pages.append(os.path.join(period, page))
                shown = layout(run, browser, pages[-1],
                               [k + "-" + key for k in kinds for key in keys])
                if "since" not in shown["text"] or 'class="move up"' not in open(pages[-1]).read():
                    run.fail("%s: no movement or no history's first day to show" % page)
                if len(shown["times"]) < 2:
                    run.fail("%s: the heading's and the history's dates not marked: %s"
                             % (page, shown["times"]))
        else:
            print("no quintaro-period given: no period page checked")
        for page in pages:
            self_contained(run, page)
            readable(run, browser, page, (320, 1280))
        # The palette of more contrast for every colour in every place.
        for k in range(16):
            d = run.board("colours-%d" % k, 30)
            run.quintaro(d, config(True, k, (k, (k + 1) % 16), ((k + 2) % 16, (k + 3) % 16),
                                   ((k + 4) % 16, (k + 5) % 16)), "--html", "c.html")
            readable(run, browser, os.path.join(d, "c.html"), (320, 1280))
        if args.axe:
            source = open(args.axe, encoding="utf-8").read()
            for page in pages:
                axe(run, browser, page, source)
            nu(run, pages)
        else:
            print("no Nu HTML checker or axe-core given: the page checked without them")
        for f in run.failures:
            print(f)
        if not run.failures:
            print("%d pages: every row, in the board's colours; no sideways scrolling at %s px; "
                  "unique ids, captions, a main landmark, one date form; readable asked for more "
                  "contrast%s" % (len(pages), ", ".join(map(str, WIDTHS)),
                                  "; no axe-core violation, no Nu error" if args.axe else ""))
        return 1 if run.failures else 0
    finally:
        browser.close()
        shutil.rmtree(work, ignore_errors=True)


sys.exit(main())
