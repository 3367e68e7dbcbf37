/*
 * Turns the text of a chart bulletin back into numbers. Read_Charts splits the bytes into lines,
 * strips the colour codes and cuts out each frame; Read_One divides a frame into titles, plot and
 * foot, finds the axis, and reads one bar and one day number at each of its ticks. Bar_Height does
 * the counting, once above the axis and, where the chart has a lower half, once below. The first
 * problem found ends the reading with its text in error.
 */
#include "chart_reading.h"

namespace {

// The code page's bytes the charts are drawn with.
constexpr char Top_Left = '\xC9', Side = '\xBA', Rule_Left = '\xC7', Bottom_Left = '\xC8';
// Lower is the half block that can end a bar above the axis, Upper the one that can end a bar
// hanging below it.
constexpr char Full = '\xDB', Lower = '\xDC', Upper = '\xDF', Dot = '\xFA';
constexpr char Cross = '\xC5', Tick = '\xC1', Axis = '\xB3', Labelled = '\xB4';

bool Hex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// What the line shows: its bytes without the colour codes.
std::string Shown(const std::string& line) {
  std::string out;
  for (size_t k = 0; k < line.size(); ++k) {
    // A code is four bytes, such as @X1F: k moves by three here and by one more in the loop. An @X
    // without two hex digits after it stays as text.
    if (k + 3 < line.size() && line[k] == '@' && line[k + 1] == 'X' && Hex(line[k + 2]) &&
        Hex(line[k + 3])) {
      k += 3;
      continue;
    }
    out += line[k];
  }
  return out;
}

std::string Trimmed(const std::string& s) {
  size_t from = s.find_first_not_of(' ');
  if (from == std::string::npos) return "";
  return s.substr(from, s.find_last_not_of(' ') - from + 1);
}

// A column past the line's end counts as a blank, so rows of unequal length can be read at the
// same column.
char At(const std::string& s, size_t k) {
  return k < s.size() ? s[k] : ' ';
}

// A bar's height in half rows from the rows going out from the axis:
// full blocks, then at most one half block, then nothing; or a missing
// night's mark next to the axis.
bool Bar_Height(const std::vector<std::string>& rows, size_t column, char half, int& height,
                bool& missing, std::string& error) {
  height = 0;
  missing = false;
  bool ended = false;
  // Two full blocks and a half one give 2 + 2 + 1 = 5. Once ended is set only blanks may follow,
  // so a gap inside a bar is an error.
  for (size_t r = 0; r < rows.size(); ++r) {
    char c = At(rows[r], column);
    if (!ended && c == Full) {
      height += 2;
    } else if (!ended && c == half) {
      height += 1;
      ended = true;
    } else if (c == Dot && r == 0) {
      missing = true;
      ended = true;
    } else if (c == ' ') {
      ended = true;
    } else {
      error = "column " + std::to_string(column) + ": a bar that does not stand on its axis";
      return false;
    }
  }
  return true;
}

bool Digit(char c) {
  return c >= '0' && c <= '9';
}

bool Read_One(const std::vector<std::string>& frame, Read_Chart& chart, std::string& error) {
  // The inside of each line, between the frame's sides, in three parts
  // parted by the rules: titles, plot, foot.
  std::vector<std::vector<std::string>> parts(1);
  for (size_t k = 1; k + 1 < frame.size(); ++k) {
    const std::string& line = frame[k];
    // The comma operator sets error first and then makes false the value returned; the returns
    // below work the same way.
    if (line.size() < 3) return error = "a line of the frame cut short", false;
    if (line[1] == Rule_Left) {
      parts.emplace_back();
    } else if (line[1] == Side) {
      parts.back().push_back(line.substr(2, line.rfind(Side) - 2));
    } else {
      return error = "a line inside the frame without its side: " + line, false;
    }
  }
  if (parts.size() != 3 || parts[0].empty() || parts[2].empty())
    return error = "a frame without its title, plot and foot", false;
  std::string title = Trimmed(parts[0][0]);
  std::string each = parts[0].size() > 1 ? Trimmed(parts[0][1]) : "";
  size_t note = title.find(", each bar ");
  if (note != std::string::npos) {
    // The nights per bar can stand in the title itself: "Calls per Night - This Week, each bar 3
    // nights" is cut at the comma, and skipping two characters leaves "each bar 3 nights", as a
    // second title line would read.
    each = title.substr(note + 2);
    title = title.substr(0, note);
  }
  chart.title = title;
  if (!each.empty()) {
    if (each.rfind("each bar ", 0) != 0) return error = "a second title line: " + each, false;
    chart.per_bar = std::stoi(each.substr(9));
  }
  const std::vector<std::string>& plot = parts[1];
  size_t axis_line = 0;
  while (axis_line < plot.size() && plot[axis_line].find(Cross) == std::string::npos) ++axis_line;
  if (axis_line == plot.size()) return error = "a plot without its axis", false;
  const std::string& axis = plot[axis_line];
  size_t axis_column = axis.find(Cross);
  // Reversed, so that up[0] is the row next to the axis, as Bar_Height needs. With 12 plot lines
  // and the axis at index 8, four are skipped from the end and the first one taken is index 7.
  std::vector<std::string> up(plot.rbegin() + static_cast<long>(plot.size() - axis_line),
                              plot.rend()),
      down;
  size_t k = axis_line + 1;
  for (; k < plot.size(); ++k) {
    // Rows below the axis belong to the lower half as long as the vertical line goes on in the
    // crossing's column; the first row without it begins the day numbers.
    char c = At(plot[k], axis_column);
    if (c != Axis && c != Labelled) break;
    down.push_back(plot[k]);
  }
  std::vector<std::string> day_lines(plot.begin() + static_cast<long>(k), plot.end());
  if (day_lines.empty() || day_lines.size() > 2) return error = "no line of day numbers", false;
  // Each tick is one bar, so heights, missing and days gain one entry per tick and stay in step.
  for (size_t column = axis.find(Tick); column != std::string::npos;
       column = axis.find(Tick, column + 1)) {
    int height = 0, below = 0;
    bool missing = false, missing_below = false;
    if (!Bar_Height(up, column, Lower, height, missing, error)) return false;
    if (!down.empty()) {
      if (!Bar_Height(down, column, Upper, below, missing_below, error)) return false;
      if (missing != missing_below)
        return error = "a bar missing on one side of the axis only", false;
      chart.down.push_back(below);
    }
    chart.heights.push_back(height);
    chart.missing.push_back(missing);
    char tens = At(day_lines[0], column);
    // Two day lines hold the tens above the units in the bar's own column, and a blank above 7
    // reads as 7. A single line holds both digits side by side, starting under the bar, so there a
    // blank for the tens is an error.
    char units = day_lines.size() == 2 ? At(day_lines[1], column) : At(day_lines[0], column + 1);
    if (tens == ' ' && day_lines.size() == 2) tens = '0';
    if (!Digit(tens) || !Digit(units))
      return error = "no day number under the bar at column " + std::to_string(column), false;
    chart.days.push_back((tens - '0') * 10 + (units - '0'));
  }
  chart.total_line = Trimmed(parts[2][0]);
  if (parts[2].size() > 1) chart.legend = Trimmed(parts[2][1]);
  if (parts[2].size() > 2) return error = "more than two lines under the plot", false;
  return true;
}

}  // namespace

bool Read_Charts(const std::string& bulletin, std::vector<Read_Chart>& charts, std::string& error) {
  charts.clear();
  std::vector<std::string> lines;
  size_t at = 0;
  for (size_t end; (end = bulletin.find('\n', at)) != std::string::npos; at = end + 1) {
    if (end == at || bulletin[end - 1] != '\r') return error = "a line not ended CR LF", false;
    lines.push_back(Shown(bulletin.substr(at, end - 1 - at)));
  }
  if (at != bulletin.size()) return error = "a last line without its CR LF", false;
  for (size_t k = 0; k < lines.size(); ++k) {
    if (At(lines[k], 1) != Top_Left) continue;
    size_t end = k + 1;
    while (end < lines.size() && At(lines[end], 1) != Bottom_Left) ++end;
    if (end == lines.size()) return error = "a frame that is not closed", false;
    Read_Chart chart;
    std::vector<std::string> frame(lines.begin() + static_cast<long>(k),
                                   lines.begin() + static_cast<long>(end) + 1);
    if (!Read_One(frame, chart, error)) {
      // Charts read before the bad one stay in the vector, and their number gives the place of the
      // one that failed.
      error = "chart " + std::to_string(charts.size() + 1) + ": " + error;
      return false;
    }
    charts.push_back(chart);
    // Goes on after the closing line, so no line of this frame is looked at again as a possible
    // start.
    k = end;
  }
  return true;
}
