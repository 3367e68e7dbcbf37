// The chart bulletin drawn from hand-built nights and read back as a
// caller's screen shows it (tests/chart_reading.h).
#include "render_chart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "chart_reading.h"
#include "render_template.h"
#include "tables.h"
#include "test_dir.h"
#include "test_text.h"

namespace {

// The zero padding matters: the chart reads month and day by their place in the text, so 7
// December must be "2026-12-07", with the day at byte 8.
std::string Iso(std::chrono::sys_days day) {
  std::chrono::year_month_day d{day};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(d.year()),
                static_cast<unsigned>(d.month()), static_cast<unsigned>(d.day()));
  return text;
}

// `n` nights from `first`, each as `night` makes it from its place.
Tops Period(const std::string& label, std::chrono::year_month_day first, int n,
            const std::function<void(int, Night_Activity&)>& night) {
  // The bulletin's date is fixed and doesn't follow `first`; the header and a template's @DATE@
  // show it.
  Tops tops{Bulletin_Date{12, 13, 2026}, 4, true};
  tops.facts.label = label;
  // As a count of days the date steps over month and year ends, which a year_month_day can't do by
  // adding days.
  std::chrono::sys_days day{first};
  for (int k = 0; k < n; ++k, day += std::chrono::days{1}) {
    Night_Activity a;
    a.night = Iso(day);
    // Set before `night` runs, so a case changes only the nights that differ from a recorded,
    // measured one.
    a.recorded = a.measured = true;
    night(k, a);
    tops.facts.nights.push_back(a);
  }
  return tops;
}

// The bars as the rule draws them: spans of `per_bar` nights from the
// first, each the sum of its measured nights (missing when it has none, or
// a night alone that is not recorded), `halves` half rows for the largest.
struct Expected {
  std::vector<int> calls, uploads, downloads, days;
  std::vector<bool> missing;
};

// Rounds half up as the chart does, but raises any count above zero to one half row, so that a
// quiet night still shows. 8 of 31 in 24 halves is (384 + 31) / 62 = 6; 1 of 99999 comes to 0 and
// is raised to 1. A top of 0 is never divided by, since all values are 0 then.
std::vector<int> Scaled(const std::vector<int64_t>& values, int64_t top, int halves) {
  std::vector<int> h;
  for (int64_t v : values)
    h.push_back(v == 0 ? 0
                       : std::max<int>(1, static_cast<int>((2 * v * halves + top) / (2 * top))));
  return h;
}

// `per_bar` comes from the case and isn't worked out here, so the comparison also checks the span
// the layout chose. `nights` must not be empty: the largest of no bars can't be read.
Expected Drawn_By_The_Rule(const std::vector<Night_Activity>& nights, int per_bar) {
  Expected e;
  std::vector<int64_t> calls, uploads, downloads;
  for (size_t from = 0; from < nights.size(); from += static_cast<size_t>(per_bar)) {
    int64_t c = 0, u = 0, d = 0;
    bool measured = false;
    for (size_t k = from; k < std::min(nights.size(), from + static_cast<size_t>(per_bar)); ++k) {
      if (!nights[k].measured) continue;
      measured = true;
      c += nights[k].calls, u += nights[k].uploads, d += nights[k].downloads;
    }
    calls.push_back(c), uploads.push_back(u), downloads.push_back(d);
    // A night alone in its bar that is recorded but not measured is the history's first and gets
    // no mark. In a longer span the bar is missing as soon as none of its nights is measured,
    // recorded or not.
    e.missing.push_back(!measured && (per_bar > 1 || !nights[from].recorded));
    e.days.push_back(std::stoi(nights[from].night.substr(8)));
  }
  int64_t top = *std::max_element(calls.begin(), calls.end());
  // Twelve rows of two halves; the files' charts have six rows each way, so 12.
  e.calls = Scaled(calls, top, 24);
  // Uploads and downloads share one scale, so that a bar up and a bar down of the same length mean
  // the same count.
  int64_t files = std::max(*std::max_element(uploads.begin(), uploads.end()),
                           *std::max_element(downloads.begin(), downloads.end()));
  e.uploads = Scaled(uploads, files, 12);
  e.downloads = Scaled(downloads, files, 12);
  return e;
}

// Shown columns of a line: colour codes take none.
int Columns(const std::string& line) {
  int n = 0;
  for (size_t k = 0; k < line.size(); ++k) {
    // Skips the three bytes after the '@', the loop's own step the '@' itself. Every other byte is
    // one column, as code page 437 has one byte a glyph.
    if (line[k] == '@' && k + 3 < line.size() && line[k + 1] == 'X')
      k += 3;
    else
      ++n;
  }
  return n;
}

// What every chart bulletin is: lines of the screen colour and 79 columns,
// charts of 24 lines at the most, no byte but code page 437's shown ones
// and no colour code but the configuration's.
void Expect_Bulletin_Lines(const std::string& bytes, const Color_Codes& c) {
  // A failed ASSERT leaves only this helper; the test that called it goes on.
  ASSERT_TRUE(bytes.ends_with("\r\n"));
  const std::string codes[] = {c.screen_color, c.border_color, c.text_color, c.data_color};
  int in_frame = 0;
  for (const std::string& line : Crlf_Lines(bytes)) {
    EXPECT_TRUE(line.starts_with(c.screen_color)) << line;
    EXPECT_EQ(Columns(line), 79) << line;
    for (size_t k = 0; k < line.size(); ++k) {
      auto b = static_cast<unsigned char>(line[k]);
      EXPECT_TRUE(b >= 0x20 && b != 0x7F) << "byte " << int(b) << " in " << line;
      if (line[k] == '@') {
        // Each '@' must begin one of the four codes, so a plain '@' in a title or label would fail
        // here too.
        EXPECT_TRUE(std::count(std::begin(codes), std::end(codes), line.substr(k, 4)) > 0) << line;
      }
    }
    // C9 is the frame's upper left corner and C8 its lower left, so the count takes in both
    // borders. The tallest chart, with its title on two lines, two lines of days and the legend,
    // comes to 23.
    if (line.find('\xC9') != std::string::npos) in_frame = 0;
    ++in_frame;
    if (line.find('\xC8') != std::string::npos) {
      EXPECT_LE(in_frame, 24) << line;
    }
  }
}

struct Case {
  const char* what;
  std::string label;
  std::chrono::year_month_day first;
  int nights;
  std::function<void(int, Night_Activity&)> night;
  // The smallest span that gives at most 33 bars: 366 nights in spans of 11 would need 34, so they
  // take 12 and make 31.
  int per_bar;
  const char* calls_total;  // nullptr: not looked at
  const char* files_total;
};

using namespace std::chrono_literals;

// Call this after the counts are set, as they would otherwise be put back on a night that isn't
// measured.
void Not_Recorded(Night_Activity& a) {
  a.recorded = a.measured = false;
  a.calls = a.uploads = a.downloads = 0;
}
// `recorded` stays true as Period set it; that alone tells this night from a missing one.
void First_Night(Night_Activity& a) {
  a.measured = false;
  a.calls = a.uploads = a.downloads = 0;
}
// Calls run from 10 to 59 and repeat only after 50 nights, uploads 0 to 4, downloads 0 to 10; a
// week's calls are 10, 47, 34, 21, 58, 45, 32.
void Varied(int k, Night_Activity& a) {
  a.calls = 10 + (k * 37) % 50;
  a.uploads = k % 5;
  a.downloads = (k * 3) % 11;
}

TEST(Chart, BarsDaysAndMarksAreDrawnByTheRule) {
  const Case cases[] = {
      {"a week", "This Week", 2026y / 12 / 7, 7,
       [](int k, Night_Activity& a) {
         // The night of 0 calls is measured and counts in the average: 312 / 7 = 44.57, shown as
         // 44.6.
         a.calls = std::vector<int64_t>{12, 61, 40, 0, 33, 75, 91}[static_cast<size_t>(k)];
         a.uploads = k;
         a.downloads = 2 * k + 1;
       },
       1, "Total 312 calls, 44.6 a night, busiest 12/13 (91)",
       "Uploads 21, busiest 12/13 (6); downloads 49, busiest 12/13 (13)"},
      {"a month of 31", "This Month", 2026y / 12 / 1, 31, Varied, 1, nullptr, nullptr},
      {"90 days in spans of 3, one span missing, one in part", "Last 90 Days", 2026y / 9 / 15, 90,
       [](int k, Night_Activity& a) {
         Varied(k, a);
         // Nights 30 to 32 are the whole of bar 10, which is marked missing. Night 40 lies in bar
         // 13 with two measured nights, which is drawn from their sum.
         if ((k >= 30 && k < 33) || k == 40) Not_Recorded(a);
       },
       3, nullptr, nullptr},
      {"366 days", "Last 366 Days", 2025y / 12 / 13, 366, Varied, 12, nullptr, nullptr},
      {"missing nights", "This Week", 2026y / 12 / 7, 7,
       [](int k, Night_Activity& a) {
         Varied(k, a);
         // The average is over the five measured nights, 192 / 5, not over the week.
         if (k == 2 || k == 3) Not_Recorded(a);
       },
       1, "Total 192 calls, 38.4 a night, busiest 12/11 (58)", nullptr},
      {"the history's first night inside the week", "This Week, since 12/10/2026", 2026y / 12 / 7,
       7,
       [](int k, Night_Activity& a) {
         Varied(k, a);
         if (k < 3) Not_Recorded(a);
         // Only the last three nights count: 58 + 45 + 32 = 135, 45.0 a night. This night's column
         // stays blank, without a mark.
         if (k == 3) First_Night(a);
       },
       1, "Total 135 calls, 45.0 a night, busiest 12/11 (58)",
       "Uploads 5, busiest 12/11 (4); downloads 12, busiest 12/13 (7)"},
      {"a night without calls", "This Week", 2026y / 12 / 7, 7,
       [](int k, Night_Activity& a) {
         // Six nights tie at 5 and the first is named the busiest. Where the largest is 0, as for
         // the files, no busiest night is named.
         a.calls = k == 4 ? 0 : 5;
         a.uploads = a.downloads = 0;
       },
       1, "Total 30 calls, 4.3 a night, busiest 12/07 (5)", "Uploads 0; downloads 0"},
      {"no night measured", "This Week, since 12/13/2026", 2026y / 12 / 7, 7,
       [](int k, Night_Activity& a) {
         // With no measured night the foot must not reach the average, which divides by their
         // number.
         if (k < 6)
           Not_Recorded(a);
         else
           First_Night(a);
       },
       1, "No night is measured yet", "No night is measured yet"},
      // A million users' 16-bit counts every night of a year.
      {"huge counts", "Last 366 Days, since 12/14/2025", 2025y / 12 / 13, 366,
       [](int k, Night_Activity& a) {
         // Calls fall each night, so the first measured one is the busiest; uploads rise, so it is
         // the last; downloads are level, and the first wins. In full the totals are wider than
         // the frame, which forces the shortened numbers.
         a.calls = 70'366'596'661'248 - int64_t{k} * 1'000'000'007;
         a.uploads = 32'767'000'000 + k;
         a.downloads = 65'534'000'000'000;
         // This night shares its bar with eleven measured ones, so the bar isn't missing.
         if (k == 0) First_Night(a);
       },
       12, "Total 26P calls, 70T a night, busiest 12/14 (70T)",
       "Uploads 12T, busiest 12/13 (33G); downloads 24P, busiest 12/14 (66T)"},
      {"one night", "This Week", 2026y / 12 / 7, 1,
       [](int, Night_Activity& a) { a.calls = 7, a.uploads = 1, a.downloads = 0; }, 1,
       "Total 7 calls, 7.0 a night, busiest 12/07 (7)",
       "Uploads 1, busiest 12/07 (1); downloads 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Tops tops = Period(c.label, c.first, c.nights, c.night);
    std::string bytes = Chart_Tables(Default_Codes(), tops);
    Expect_Bulletin_Lines(bytes, Default_Codes());
    std::vector<Read_Chart> charts;
    std::string error;
    // A failure here ends the whole test, the cases after it included, since the checks below need
    // charts that could be read.
    ASSERT_TRUE(Read_Charts(bytes, charts, error)) << error;
    ASSERT_EQ(charts.size(), 2u);
    Expected e = Drawn_By_The_Rule(tops.facts.nights, c.per_bar);
    EXPECT_EQ(charts[0].title, "Calls per Night - " + c.label);
    EXPECT_EQ(charts[1].title, "Uploads and Downloads per Night - " + c.label);
    bool any_missing = std::count(e.missing.begin(), e.missing.end(), true) > 0;
    for (const Read_Chart& chart : charts) {
      EXPECT_EQ(chart.per_bar, c.per_bar);
      EXPECT_EQ(chart.days, e.days);
      EXPECT_EQ(chart.missing, e.missing);
      // The legend stands under both charts exactly when a bar is marked, as both draw the same
      // nights.
      EXPECT_EQ(!chart.legend.empty(), any_missing) << chart.legend;
    }
    EXPECT_EQ(charts[0].heights, e.calls);
    EXPECT_TRUE(charts[0].down.empty());
    EXPECT_EQ(charts[1].heights, e.uploads);
    EXPECT_EQ(charts[1].down, e.downloads);
    if (c.calls_total) {
      EXPECT_EQ(charts[0].total_line, c.calls_total);
    }
    if (c.files_total) {
      EXPECT_EQ(charts[1].total_line, c.files_total);
    }
  }
}

// A period without nights (no --charts) has no chart.
TEST(Chart, NoNightsNoChart) {
  // The empty period has to return before the layout, which divides by the number of bars.
  EXPECT_EQ(Chart_Tables(Default_Codes(), Tops{}), "");
}

// The scale beside the bars: the top, half of it, 0 at the axis, numbers
// too wide for its five columns shortened.
TEST(Chart, ScaleShowsTheTopHalfAndZero) {
  // An odd top under 2000 shows its half with ".5"; a larger one rounds it up, 99999 to 50000. Top
  // and half are shortened each for itself: 123456 is too wide, its half 61728 is not.
  struct Scale {
    int64_t top;
    const char *top_label, *half_label;
  } scales[] = {{5, "5", "2.5"},
                {48, "48", "24"},
                {99999, "99999", "50000"},
                {123456, "123k", "61728"},
                {3'400'000, "3.4M", "1.7M"}};
  for (const Scale& s : scales) {
    Tops tops = Period("This Week", 2026y / 12 / 7, 2,
                       [&](int k, Night_Activity& a) { a.calls = k == 1 ? s.top : 1; });
    std::vector<std::string> lines = Crlf_Lines(Chart_Tables(Default_Codes(), tops));
    // The label follows the line's first text colour code, after the margin's blanks, and ends at
    // the blank before the axis.
    auto label = [&](size_t line) {
      std::string shown = lines[line].substr(lines[line].find("@X15") + 4);
      return shown.substr(0, shown.find(' ', shown.find_first_not_of(' ')));
    };
    auto trimmed = [](std::string s) { return s.substr(s.find_first_not_of(' ')); };
    EXPECT_EQ(trimmed(label(3)), s.top_label) << s.top;
    EXPECT_EQ(trimmed(label(9)), s.half_label) << s.top;
    EXPECT_EQ(trimmed(label(15)), "0") << s.top;
  }
}

std::string Golden_Week() {
  Tops tops = Period("This Week", 2026y / 12 / 7, 7, [](int k, Night_Activity& a) {
    a.calls = std::vector<int64_t>{0, 23, 0, 31, 8, 17, 26}[static_cast<size_t>(k)];
    a.uploads = std::vector<int64_t>{0, 2, 0, 5, 0, 1, 3}[static_cast<size_t>(k)];
    a.downloads = std::vector<int64_t>{0, 9, 0, 4, 12, 6, 7}[static_cast<size_t>(k)];
    // Nights 0 and 2 both have no bar, but only night 2 gets the mark.
    if (k == 0) First_Night(a);
    if (k == 2) Not_Recorded(a);
  });
  return Bulletin_Header(Default_Codes(), tops.date, true) + Chart_Tables(Default_Codes(), tops);
}

// A week whose history began on its Monday, with a night the machine was
// off, byte for byte as checked by eye.
TEST(Chart, GoldenWeek) {
  // The comparison takes in every colour code, blank and line end, so a wanted change of the
  // layout needs a new golden file.
  EXPECT_EQ(Golden_Week(), Read_File(GOLDEN_DIR "/period/WEEKC"));
}

// The sysop's CHART.TPL: its head and foot around the charts, their
// placeholders filled, the spans of its own bytes.
TEST(Chart, TemplateHeadAndFootAroundTheCharts) {
  Tops tops = Period("This Week", 2026y / 12 / 7, 7, Varied);
  Sysop_Template t;
  std::vector<std::string> warnings;
  std::string error;
  ASSERT_TRUE(Parse_Chart_Template("@X0E[@TITLE:12@] @BOARD@ @DATE@\n@CHART@\n@PERIOD@ END",
                                   "T/CHART.TPL", t, warnings, error))
      << error;
  EXPECT_TRUE(warnings.empty());
  // Text already in `out` has to stay, and the spans count from its start, not from the
  // template's.
  std::string out = "before", charts = Chart_Tables(Default_Codes(), tops);
  std::vector<Byte_Span> drawn;
  ASSERT_TRUE(Template_Chart(t, Default_Codes(), tops, "Night Owl", out, drawn, error)) << error;
  // The title's 9 letters are padded to 12. The @CHART@ line gives way to the charts and leaves no
  // line end of its own.
  std::string head = "@X0E[This Week   ] Night Owl 12/13/2026\r\n", foot = "This Week END\r\n";
  EXPECT_EQ(out, "before" + head + charts + foot);
  // The template's own bytes only: "@X0E[", "] ", " ", CR LF, then " END" CR LF.
  std::vector<std::pair<size_t, size_t>> spans;
  for (const Byte_Span& s : drawn) spans.emplace_back(s.from, s.to);
  // The head starts after the 6 bytes of "before". Spans count bytes, so the colour code takes 4;
  // the foot's own bytes start at f + 9, after the filled-in "This Week".
  size_t h = 6, f = h + head.size() + charts.size();
  EXPECT_EQ(
      spans,
      (std::vector<std::pair<size_t, size_t>>{
          {h, h + 5}, {h + 17, h + 19}, {h + 28, h + 29}, {h + 39, h + 41}, {f + 9, f + 15}}));
  // A template without @CHART@ is a head alone.
  ASSERT_TRUE(Parse_Chart_Template("@TITLE@", "T/CHART.TPL", t, warnings, error));
  // Template_Chart appends, so the first result has to go before the second call.
  out.clear();
  drawn.clear();
  ASSERT_TRUE(Template_Chart(t, Default_Codes(), tops, "", out, drawn, error));
  EXPECT_EQ(out, "This Week\r\n" + charts);
}

TEST(Chart, TemplateOfMoreThanOneMebibyteIsRefused) {
  Tops tops = Period("This Week", 2026y / 12 / 7, 7, Varied);
  Sysop_Template t;
  std::vector<std::string> warnings;
  std::string error, out;
  std::vector<Byte_Span> drawn;
  std::string head;
  // The template itself is only 56,000 bytes and parses; filled with a board name of 200 letters
  // it grows to 1,600,000, over the 1,048,576 allowed.
  for (int k = 0; k < 8000; ++k) head += "@BOARD@";
  ASSERT_TRUE(Parse_Chart_Template(head, "T/CHART.TPL", t, warnings, error));
  EXPECT_FALSE(Template_Chart(t, Default_Codes(), tops, std::string(200, 'B'), out, drawn, error));
  EXPECT_EQ(error, "Cannot read the template T/CHART.TPL: a chart of more than 1 MiB!\n");
}

}  // namespace
