#include "render_chart.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cp437.h"
#include "render_template.h"

namespace {

// The frame is 77 columns wide, a blank on each side of it in the 79; its
// 75 inside hold the plot, centred: the scale (a number of up to five
// columns, a blank, the axis), then a column of `w` for each bar, its gap
// first. Two columns a bar at the least, and a blank each side, give 33.
constexpr int Inside = 75;
constexpr int Label_Width = 5;
constexpr int Scale_Width = Label_Width + 2;
constexpr int Max_Bars = (Inside - 2 - Scale_Width) / 2;
constexpr int Widest_Bar = 4;
// The longest text line: a blank each side inside the frame.
constexpr int Text_Width = Inside - 2;
// The calls' chart has twelve rows, the files' six up and six down; a
// row is two half rows.
constexpr int Calls_Rows = 12, Files_Rows = 6;

// Shown bytes in one colour.
struct Piece {
  const char* color;
  std::string text;  // code page 437, one column a byte
};
using Inside_Line = std::vector<Piece>;

std::string Glyph(const char* utf8) {
  return Utf8_To_Cp437(utf8);
}

std::string Repeated(const char* utf8, int n) {
  std::string glyph = Glyph(utf8), out;
  for (int k = 0; k < n; ++k) out += glyph;
  return out;
}

// A line of the bulletin: the screen colour, a blank, the frame's side,
// the inside padded to its width, the other side, a blank. A colour's code
// is written only where it changes.
std::string Framed(const Color_Codes& c, const Inside_Line& inside) {
  std::string out = std::string(c.screen_color) + " " + c.border_color + Glyph("║");
  const char* now = c.border_color;
  int columns = 0;
  for (const Piece& p : inside) {
    if (p.text.empty()) continue;
    if (std::strcmp(p.color, now) != 0) out += p.color;
    now = p.color;
    out += p.text;
    columns += static_cast<int>(p.text.size());
  }
  // Only a fault in the layout below makes a line too wide.
  if (columns > Inside) std::abort();
  out += std::string(static_cast<size_t>(Inside - columns), ' ');
  if (std::strcmp(c.border_color, now) != 0) out += c.border_color;
  return out + Glyph("║") + c.screen_color + " \r\n";
}

std::string Border(const Color_Codes& c, const char* left, const char* run, const char* right) {
  return std::string(c.screen_color) + " " + c.border_color + Glyph(left) + Repeated(run, Inside) +
         Glyph(right) + c.screen_color + " \r\n";
}

// `text` centred inside the frame, a blank each side at the least.
std::string Centred(const Color_Codes& c, const std::string& text, const char* color) {
  std::string shown = text.substr(0, Text_Width);
  size_t left = (Inside - shown.size()) / 2;
  return Framed(c, {{color, std::string(left, ' ') + shown}});
}

std::string Left(const Color_Codes& c, const Inside_Line& line) {
  Inside_Line inside{{c.text_color, " "}};
  inside.insert(inside.end(), line.begin(), line.end());
  return Framed(c, inside);
}

// "1,234,567".
std::string Grouped(int64_t v) {
  std::string digits = std::to_string(v), out;
  for (size_t k = 0; k < digits.size(); ++k) {
    if (k > 0 && (digits.size() - k) % 3 == 0) out += ',';
    out += digits[k];
  }
  return out;
}

// The digits when they take no more than `width` columns, else the value
// shortened to four: "12k", "3.4M", up to int64's "9.2E".
std::string Fitted_Number(int64_t v, size_t width) {
  std::string text = std::to_string(v);
  if (text.size() <= width) return text;
  double x = static_cast<double>(v);
  for (char unit : {'k', 'M', 'G', 'T', 'P', 'E'}) {
    x /= 1000;
    char t[32];
    std::snprintf(t, sizeof t, x < 9.95 ? "%.1f%c" : "%.0f%c", x, unit);
    text = t;
    if (text.size() <= 4) break;
  }
  return text;
}

// What a bar shows: a night, or a span of nights counted from the
// period's first day.
struct Bar {
  int day = 0;  // of the month, of its first night
  bool missing = false;
  int64_t calls = 0, uploads = 0, downloads = 0;
};

// A night's count is a sum of 16-bit counts over at most 2^31 records, a
// bar's of at most a dozen nights: times 48, far inside int64.
int Half_Rows(int64_t value, int64_t top, int halves) {
  if (value <= 0) return 0;
  int64_t h = (value * halves * 2 + top) / (top * 2);
  return static_cast<int>(std::max<int64_t>(h, 1));
}

int Two_Digits(const std::string& iso, size_t at) {
  return (iso[at] - '0') * 10 + (iso[at + 1] - '0');
}

// "12/05".
std::string Month_Day(const std::string& iso) {
  return iso.substr(5, 2) + "/" + iso.substr(8, 2);
}

struct Layout {
  int per_bar = 1;  // nights a bar
  int width = 2;    // columns a bar, its gap included
  std::vector<Bar> bars;
  int margin = 0;  // blanks inside the frame before the scale
};

Layout Lay_Out(const std::vector<Night_Activity>& nights) {
  Layout l;
  int n = static_cast<int>(nights.size());
  while ((n + l.per_bar - 1) / l.per_bar > Max_Bars) ++l.per_bar;
  for (int from = 0; from < n; from += l.per_bar) {
    Bar bar;
    bar.day = Two_Digits(nights[static_cast<size_t>(from)].night, 8);
    bool measured = false;
    for (int k = from; k < std::min(n, from + l.per_bar); ++k) {
      const Night_Activity& night = nights[static_cast<size_t>(k)];
      if (!night.measured) continue;
      measured = true;
      bar.calls += night.calls;
      bar.uploads += night.uploads;
      bar.downloads += night.downloads;
    }
    // The history's first night, alone in its bar, has nothing before it
    // to compare: no activity, but no gap in the record either.
    bar.missing = !measured && (l.per_bar > 1 || !nights[static_cast<size_t>(from)].recorded);
    l.bars.push_back(bar);
  }
  int count = static_cast<int>(l.bars.size());
  l.width = std::min(Widest_Bar, (Inside - 2 - Scale_Width) / count);
  l.margin = (Inside - Scale_Width - count * l.width) / 2;
  return l;
}

// The plot's line: the margin, the scale's label and axis, then each bar's
// column from `column` (gap, then the bar's w-1 columns).
template <typename Column>
std::string Plot_Line(const Color_Codes& c, const Layout& l, const std::string& label,
                      const char* axis, Column column) {
  std::string scale =
      label.size() < Label_Width ? std::string(Label_Width - label.size(), ' ') + label : label;
  Inside_Line line{
      {c.text_color, std::string(static_cast<size_t>(l.margin), ' ') + scale + " " + Glyph(axis)}};
  for (const Bar& bar : l.bars) column(bar, line);
  return Framed(c, line);
}

// A row of the bars, `row` counted from the axis out: each bar's full
// block, or `half` for its half-row step, or a missing one's mark next to
// the axis.
std::string Bar_Row(const Color_Codes& c, const Layout& l, const std::string& label,
                    const char* axis, int row, const char* half, const std::vector<int>& heights) {
  size_t k = 0;
  return Plot_Line(c, l, label, axis, [&](const Bar& bar, Inside_Line& line) {
    int h = heights[k++];
    const char* glyph = h >= 2 * row + 2          ? "█"
                        : h == 2 * row + 1        ? half
                        : bar.missing && row == 0 ? "·"
                                                  : " ";
    // The gap, then the bar.
    std::string text(1, ' ');
    text += Repeated(glyph, l.width - 1);
    line.push_back({c.data_color, text});
  });
}

// The axis, with a tick under each bar's middle (the left of two).
std::string Axis_Line(const Color_Codes& c, const Layout& l) {
  return Plot_Line(c, l, "0", "┼", [&](const Bar&, Inside_Line& line) {
    line.push_back({c.text_color, Repeated("─", l.width / 2) + Glyph("┴") +
                                      Repeated("─", l.width - l.width / 2 - 1)});
  });
}

enum class Digits { Both, Tens, Units };

// The day numbers under the bars: two digits under each, or in bars of
// two columns the tens (blank for none) over the units.
std::string Day_Line(const Color_Codes& c, const Layout& l, Digits which) {
  return Plot_Line(c, l, "", " ", [&](const Bar& bar, Inside_Line& line) {
    std::string text(static_cast<size_t>(l.width), ' ');
    char tens = static_cast<char>('0' + bar.day / 10),
         units = static_cast<char>('0' + bar.day % 10);
    if (which == Digits::Both) {
      text[text.size() - 2] = tens;
      text.back() = units;
    } else if (which == Digits::Units) {
      text.back() = units;
    } else if (bar.day >= 10) {
      text.back() = tens;
    }
    line.push_back({c.text_color, text});
  });
}

std::string Day_Lines(const Color_Codes& c, const Layout& l) {
  if (l.width >= 3) return Day_Line(c, l, Digits::Both);
  return Day_Line(c, l, Digits::Tens) + Day_Line(c, l, Digits::Units);
}

// The scale's number for a value, in its five columns.
std::string Scale_Number(int64_t v) {
  return Fitted_Number(v, Label_Width);
}

// Half the top: "2.5" where the half fits the scale.
std::string Half_Number(int64_t top) {
  if (top % 2 == 0) return Scale_Number(top / 2);
  if (top < 2000) return std::to_string(top / 2) + ".5";
  return Scale_Number(top / 2 + 1);
}

// The chart's title, and when a bar is a span, how many nights: on the
// title's line where it fits, else on the next.
std::string Title_Lines(const Color_Codes& c, const std::string& title, const Layout& l) {
  if (l.per_bar == 1) return Centred(c, title, c.text_color);
  std::string each = "each bar " + std::to_string(l.per_bar) + " nights";
  if (title.size() + 2 + each.size() <= Text_Width)
    return Centred(c, title + ", " + each, c.text_color);
  return Centred(c, title, c.text_color) + Centred(c, each, c.text_color);
}

// What the nights sum to, for the lines under the charts.
struct Sums {
  int64_t total = 0, busiest = 0;
  std::string busiest_night;  // ISO date, the first of the largest
};

Sums Summed(const std::vector<Night_Activity>& nights, int64_t Night_Activity::*count) {
  Sums s;
  for (const Night_Activity& n : nights) {
    if (!n.measured) continue;
    s.total += n.*count;
    if (s.busiest_night.empty() || n.*count > s.busiest) {
      s.busiest = n.*count;
      s.busiest_night = n.night;
    }
  }
  return s;
}

// A count's total and its busiest night ("312, busiest 12/05 (61)"), the
// numbers in full or shortened.
std::string Total_Text(const Sums& s, bool shortened, const std::string& after_total) {
  auto number = [&](int64_t v) { return shortened ? Fitted_Number(v, 4) : Grouped(v); };
  std::string text = number(s.total) + after_total;
  if (s.busiest > 0)
    text += ", busiest " + Month_Day(s.busiest_night) + " (" + number(s.busiest) + ")";
  return text;
}

std::string Calls_Total(const std::vector<Night_Activity>& nights, bool shortened) {
  Sums s = Summed(nights, &Night_Activity::calls);
  int64_t measured = std::count_if(nights.begin(), nights.end(),
                                   [](const Night_Activity& n) { return n.measured; });
  // The average per measured night in tenths, rounded half up.
  int64_t tenths = (s.total * 20 + measured) / (measured * 2);
  std::string average = shortened ? Fitted_Number((tenths + 5) / 10, 4)
                                  : Grouped(tenths / 10) + "." + std::to_string(tenths % 10);
  return "Total " + Total_Text(s, shortened, " calls, " + average + " a night");
}

std::string Files_Total(const std::vector<Night_Activity>& nights, bool shortened) {
  return "Uploads " + Total_Text(Summed(nights, &Night_Activity::uploads), shortened, "") +
         "; downloads " + Total_Text(Summed(nights, &Night_Activity::downloads), shortened, "");
}

// The lines under a chart's rule: its totals, and what the mark of a
// missing bar means where one is drawn.
template <typename Total>
std::string Foot(const Color_Codes& c, const std::vector<Night_Activity>& nights, const Layout& l,
                 Total total) {
  bool any =
      std::any_of(nights.begin(), nights.end(), [](const Night_Activity& n) { return n.measured; });
  std::string line = "No night is measured yet";
  if (any) {
    line = total(nights, false);
    if (line.size() > Text_Width) line = total(nights, true);
  }
  std::string out = Left(c, {{c.text_color, line}});
  if (std::any_of(l.bars.begin(), l.bars.end(), [](const Bar& b) { return b.missing; }))
    out += Left(c, {{c.data_color, Glyph("·")},
                    {c.text_color,
                     " no record of that night: the machine was off, or the history "
                     "lacks it"}});
  return out + Border(c, "╚", "═", "╝");
}

std::vector<int> Heights(const Layout& l, int64_t Bar::*count, int64_t top, int halves) {
  std::vector<int> h;
  for (const Bar& bar : l.bars) h.push_back(Half_Rows(bar.*count, top, halves));
  return h;
}

int64_t Top(const Layout& l, int64_t Bar::*count) {
  int64_t top = 0;
  for (const Bar& bar : l.bars) top = std::max(top, bar.*count);
  return top;
}

std::string Calls_Chart(const Color_Codes& c, const Tops& tops, const Layout& l) {
  std::string out = Border(c, "╔", "═", "╗");
  out += Title_Lines(c, "Calls per Night - " + tops.facts.label, l);
  out += Border(c, "╟", "─", "╢");
  int64_t top = Top(l, &Bar::calls);
  std::vector<int> heights = Heights(l, &Bar::calls, top, Calls_Rows * 2);
  for (int row = Calls_Rows - 1; row >= 0; --row) {
    // The top beside the top row, half of it beside the row whose top is
    // the middle.
    bool labelled = top > 0 && (row == Calls_Rows - 1 || row == Calls_Rows / 2 - 1);
    std::string label = !labelled               ? ""
                        : row == Calls_Rows - 1 ? Scale_Number(top)
                                                : Half_Number(top);
    out += Bar_Row(c, l, label, labelled ? "┤" : "│", row, "▄", heights);
  }
  out += Axis_Line(c, l) + Day_Lines(c, l) + Border(c, "╟", "─", "╢");
  return out + Foot(c, tops.facts.nights, l, Calls_Total);
}

std::string Files_Chart(const Color_Codes& c, const Tops& tops, const Layout& l) {
  std::string out = Border(c, "╔", "═", "╗");
  out += Title_Lines(c, "Uploads and Downloads per Night - " + tops.facts.label, l);
  out += Border(c, "╟", "─", "╢");
  // One scale for both.
  int64_t top = std::max(Top(l, &Bar::uploads), Top(l, &Bar::downloads));
  std::vector<int> up = Heights(l, &Bar::uploads, top, Files_Rows * 2);
  std::vector<int> down = Heights(l, &Bar::downloads, top, Files_Rows * 2);
  std::string top_label = top > 0 ? Scale_Number(top) : "";
  for (int row = Files_Rows - 1; row >= 0; --row) {
    bool labelled = row == Files_Rows - 1 && top > 0;
    std::string label = labelled ? top_label : row == 2 ? "Up" : "";
    out += Bar_Row(c, l, label, labelled ? "┤" : "│", row, "▄", up);
  }
  out += Axis_Line(c, l);
  for (int row = 0; row < Files_Rows; ++row) {
    bool labelled = row == Files_Rows - 1 && top > 0;
    std::string label = labelled ? top_label : row == 2 ? "Down" : "";
    out += Bar_Row(c, l, label, labelled ? "┤" : "│", row, "▀", down);
  }
  out += Day_Lines(c, l) + Border(c, "╟", "─", "╢");
  return out + Foot(c, tops.facts.nights, l, Files_Total);
}

// A blank line after each chart, as the header block's.
std::string Blank_Line(const Color_Codes& c) {
  return std::string(c.screen_color) + std::string(79, ' ') + "\r\n";
}

}  // namespace

std::string Chart_Tables(const Color_Codes& c, const Tops& tops) {
  if (tops.facts.nights.empty()) return "";
  Layout l = Lay_Out(tops.facts.nights);
  return Calls_Chart(c, tops, l) + Blank_Line(c) + Files_Chart(c, tops, l) + Blank_Line(c);
}

bool Template_Chart(const Sysop_Template& t, const Color_Codes& c, const Tops& tops,
                    const std::string& board, std::string& out, std::vector<Byte_Span>& drawn,
                    std::string& error) {
  return Template_Around(t, tops, tops.facts.label, Chart_Tables(c, tops), board, out, drawn,
                         error);
}
