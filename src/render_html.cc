#include "render_html.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "cp437.h"
#include "table_texts.h"

namespace {

// A digit of an "@X" code as a colour of the PC's palette; a colour the
// table lacks shows as the PC's light grey on black would.
int Color(char digit, int otherwise) {
  int n = Color_Digit(digit);
  return n < 0 ? otherwise : n;
}

// A "#rrggbb" colour's relative luminance, by which contrast is measured.
double Luminance(const char* hex) {
  const double weight[3] = {0.2126, 0.7152, 0.0722};
  double sum = 0;
  for (int k = 0; k < 3; ++k) {
    double c =
        static_cast<double>(std::strtol(std::string(hex + 1 + 2 * k, 2).c_str(), nullptr, 16)) /
        255.0;
    sum += weight[k] * (c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
  }
  return sum;
}

// For a reader who asks for more contrast, every background is black and
// each colour is the first of itself and its bright version that reads at
// 4.5:1 or more on black, or else white.
const char* On_Black(int n) {
  for (int c : {n, n | 8})
    if ((Luminance(Pc_Palette[c]) + 0.05) / 0.05 >= 4.5) return Pc_Palette[c];
  return Pc_Palette[15];
}

void Escaped(std::string& out, std::string_view utf8) {
  for (char c : utf8) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
}

// An ISO date as the bulletins show dates, MM/DD/YYYY.
std::string Shown_Date(const std::string& iso) {
  if (iso.size() != 10) return iso;
  return iso.substr(5, 2) + "/" + iso.substr(8, 2) + "/" + iso.substr(0, 4);
}

// A date as the bulletins show it, marked with its ISO form for the
// programs that read the page.
void Time(std::string& out, const std::string& iso) {
  out += "<time datetime=\"" + iso + "\">" + Shown_Date(iso) + "</time>";
}

// A period's text, its closing ", since MM/DD/YYYY" (the history's first
// day, `since`) marked as a date.
void Dated(std::string& out, const std::string& text, const std::string& since) {
  std::string shown = Shown_Date(since);
  if (since.empty() || !text.ends_with(shown)) {
    Escaped(out, text);
    return;
  }
  Escaped(out, std::string_view(text).substr(0, text.size() - shown.size()));
  Time(out, since);
}

// A length in a drawing's units to the hundredth, with no locale's comma
// and no zeros after the last digit that counts.
std::string Units(double v) {
  char text[32];
  char* end = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 2).ptr;
  while (end[-1] == '0') --end;
  if (end[-1] == '.') --end;
  return std::string(text, end);
}

std::string Counted(int64_t n, const char* what) {
  return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

// What a night's bar says: its activity, or why it has none.
std::string Night_Text(const Night_Activity& n) {
  std::string text = Shown_Date(n.night) + ": ";
  if (!n.recorded) return text + "no record";
  if (!n.measured) return text + "nothing to compare";
  return text + Counted(n.calls, "call") + ", " + Counted(n.callers, "caller");
}

// The top of a chart's scale: the least of 1, 2 and 5 times a power of ten
// that the highest value does not pass.
int64_t Scale_Top(int64_t highest) {
  for (int64_t power = 1;; power *= 10)
    for (int64_t m : {1, 2, 5})
      if (m * power >= highest) return m * power;
}

// A rectangle of a drawing, with its class.
void Rect(std::string& out, const char* cls, double x, double y, double w, double h) {
  out += std::string("<rect class=\"") + cls + "\" x=\"" + Units(x) + "\" y=\"" + Units(y) +
         "\" width=\"" + Units(w) + "\" height=\"" + Units(h) + "\"/>";
}

// A line of a drawing, with its class.
void Line(std::string& out, const char* cls, double x1, double y1, double x2, double y2) {
  out += "<line";
  if (cls) out += std::string(" class=\"") + cls + "\"";
  out += " x1=\"" + Units(x1) + "\" y1=\"" + Units(y1) + "\" x2=\"" + Units(x2) + "\" y2=\"" +
         Units(y2) + "\"/>";
}

// A key's sample of a mark, the size of its text: the first night's
// line on the baseline, or the others' box. The text stands apart from
// the drawing, so that a checker can tell what is behind it.
void Sample(std::string& out, const char* cls, const char* text) {
  out += "<span class=\"sample\"><svg viewBox=\"0 0 10 10\" aria-hidden=\"true\">";
  if (std::string_view(cls) == "first")
    Line(out, cls, 0, 9, 10, 9);
  else
    Rect(out, cls, 1, 1, 8, 8);
  out += std::string("</svg><span>") + text + "</span></span>";
}

// A share of the drawing's width or height as CSS places a label by it.
std::string Percent_Of(double part, double whole) {
  return Units(100 * part / whole) + "%";
}

// A period's calls and callers by night, drawn on the page: for each night
// a filled bar of its calls and a narrower outlined bar of its callers, on
// one scale; a night the history has no record of as a dashed outline the
// chart's height, never as a zero; the history's first night as a dotted
// line on the baseline, with nothing to compare. Each night's mark names
// its date and values for a reader who cannot see it, and carries them as
// data for a program that reads the page. The scale's numbers and the day
// numbers are the page's text beside the drawing, as readable on a phone
// as on a desktop. `id` is unique on the page.
void Chart(std::string& out, const Period_Facts& facts, const std::string& id) {
  const std::vector<Night_Activity>& nights = facts.nights;
  int64_t highest = 0;
  bool missing = false, first = false;
  for (const Night_Activity& n : nights) {
    if (n.measured) highest = std::max({highest, n.calls, n.callers});
    missing = missing || !n.recorded;
    first = first || (n.recorded && !n.measured);
  }
  const int64_t top = Scale_Top(highest);
  std::vector<int64_t> ticks = {top, 0};
  if (top % 2 == 0) ticks.insert(ticks.begin() + 1, top / 2);
  // The drawing's units: the bars' height between a margin above and
  // below, and a margin at the right that the last day number may take.
  const double width = 360, height = 104, base = 106, all = 108;
  const double slot = (width - 12) / static_cast<double>(nights.size());
  auto y_of = [&](int64_t v) {
    return base - height * static_cast<double>(v) / static_cast<double>(top);
  };
  out +=
      "<div class=\"chart\">\n<div class=\"plot\">\n<div class=\"scale\" aria-hidden=\"true\" "
      "style=\"width:" +
      std::to_string(std::to_string(top).size() + 1) + "ch\">";
  for (int64_t v : ticks)
    out += "<span style=\"top:" + Percent_Of(y_of(v), all) + "\">" + std::to_string(v) + "</span>";
  out += "</div>\n<svg id=\"" + id + "\" viewBox=\"0 0 " + Units(width) + " " + Units(all) +
         "\" width=\"100%\" role=\"group\" aria-labelledby=\"" + id + "-title\" data-top=\"" +
         std::to_string(top) + "\" data-height=\"" + Units(height) + "\">\n<title id=\"" + id +
         "-title\">Calls and callers by night, ";
  Escaped(out, facts.label);
  out += "</title>\n<g class=\"axis\">";
  for (int64_t v : ticks) Line(out, nullptr, 0, y_of(v), width, y_of(v));
  out += "</g>\n";
  for (size_t k = 0; k < nights.size(); ++k) {
    const Night_Activity& n = nights[k];
    double x = slot * static_cast<double>(k);
    const char* kind = n.measured ? "night" : n.recorded ? "night first" : "night missing";
    out += std::string("<g class=\"") + kind + "\" data-night=\"" + n.night + "\"";
    if (n.measured)
      out += " data-calls=\"" + std::to_string(n.calls) + "\" data-callers=\"" +
             std::to_string(n.callers) + "\"";
    out += " role=\"img\"><title>" + Night_Text(n) + "</title>";
    if (n.measured) {
      Rect(out, "calls", x + slot * 0.1, y_of(n.calls), slot * 0.45, base - y_of(n.calls));
      Rect(out, "callers", x + slot * 0.6, y_of(n.callers), slot * 0.3, base - y_of(n.callers));
    } else if (n.recorded) {
      Line(out, "first", x + slot * 0.1, base, x + slot * 0.9, base);
    } else {
      Rect(out, "missing", x + slot * 0.1, base - height, slot * 0.8, height);
    }
    out += "</g>\n";
  }
  // Under the drawing the day numbers, as many as fit (an empty cell
  // under the scale).
  out += "</svg>\n<div></div><div class=\"days\" aria-hidden=\"true\">";
  const size_t every = (nights.size() + 15) / 16;
  for (size_t k = 0; k < nights.size(); k += every) {
    std::string day = nights[k].night.substr(8, 2);
    if (day[0] == '0') day.erase(0, 1);
    out += "<span style=\"left:" + Percent_Of(slot * (static_cast<double>(k) + 0.5), width) +
           "\">" + day + "</span>";
  }
  out += "</div>\n</div>\n<p class=\"key\">";
  Sample(out, "calls", "Calls");
  Sample(out, "callers", "Callers");
  if (missing) Sample(out, "missing", "No record");
  if (first) Sample(out, "first", "First night, nothing to compare");
  out += "</p>\n</div>\n";
}

// A row's activity by night beside its count, on its own scale: a bar for
// each night measured on a line along the bottom, which a night not
// measured breaks. Its label says each value, or why there is none.
std::string Sparkline(const Table_Rows& t, size_t row, const std::vector<Night_Activity>& nights) {
  const std::vector<int64_t>& values = t.by_night[row];
  const size_t count = std::min(values.size(), nights.size());
  int64_t highest = 1;
  for (size_t k = 0; k < count; ++k) highest = std::max(highest, values[k]);
  std::string label =
      std::string(t.Def().count_name) + " by night from " + Shown_Date(nights.front().night) + ":";
  std::string bars;
  for (size_t k = 0; k < count; ++k) {
    label += k == 0 ? " " : ", ";
    if (values[k] == Not_Measured) {
      label += nights[k].recorded ? "nothing to compare" : "no record";
      continue;
    }
    label += std::to_string(values[k]);
    double h = 18 * static_cast<double>(values[k]) / static_cast<double>(highest);
    bars += "<rect data-night=\"" + nights[k].night + "\" data-value=\"" +
            std::to_string(values[k]) + "\" x=\"" + std::to_string(4 * k) + "\" y=\"" +
            Units(19 - h) + "\" width=\"3\" height=\"" + Units(h + 1) + "\"/>";
  }
  std::string out = "<svg viewBox=\"0 0 " + std::to_string(4 * count) +
                    " 20\" preserveAspectRatio=\"none\" role=\"img\" aria-label=\"";
  Escaped(out, label);
  return out + "\">" + bars + "</svg>";
}

// A column: its heading, and its cells' class (numbers and dates are not
// broken across lines; the movement's class is its row's way). A drawn
// column's cells are markup.
struct Column {
  const char* heading;
  const char* cls;
  bool movement = false;
  bool drawn = false;
};

// With the period's nights, a row's activity by night follows its count.
std::vector<Column> Columns(const Table_Rows& t, bool nights) {
  const Ranking_Def& def = t.Def();
  std::vector<Column> columns = {{"#", "n"}};
  if (t.movement) columns.push_back({"Move", "move", true});
  const Column by_night = {"By Night", "spark", false, true};
  if (def.kind == Table_Kind::Cities) {
    columns.insert(columns.end(), {{"City, State", nullptr}, {"Callers", "n"}, {"Calls", "n"}});
    if (nights) columns.push_back(by_night);
    columns.push_back({"Percent", "n"});
  } else {
    columns.insert(
        columns.end(),
        {{"User", nullptr}, {"Level", "n"}, {"City, State", nullptr}, {def.count_name, "n"}});
    if (nights) columns.push_back(by_night);
    if (def.last_on) columns.push_back({"Last On", "date"});
  }
  return columns;
}

// A row's movement, marked by its way: up, down, same or new.
const char* Way(const std::string& text) {
  return text.empty()     ? "move"
         : text == "NEW"  ? "move new"
         : text == "="    ? "move same"
         : text[0] == '+' ? "move up"
                          : "move down";
}

// A row's cells, each labelled with its column's heading, which a narrow
// screen shows beside the cell when the row stands as a block. The
// movement's cells keep the markup they had before there were labels (a
// board's own style sheet may pick them out by it): the page's style sheet
// labels them by their class.
void Row(std::string& out, const std::vector<Column>& columns,
         const std::vector<std::string>& cells) {
  out += "<tr>";
  for (size_t k = 0; k < columns.size(); ++k) {
    const Column& c = columns[k];
    const char* cls = c.movement ? Way(cells[k]) : c.cls;
    out += "<td";
    if (cls) out += std::string(" class=\"") + cls + "\"";
    if (!c.movement) {
      out += " data-label=\"";
      Escaped(out, c.heading);
      out += "\"";
    }
    out += ">";
    if (c.drawn)
      out += cells[k];
    else
      Escaped(out, cells[k]);
    out += "</td>";
  }
  out += "</tr>\n";
}

void Heading(std::string& out, const std::vector<Column>& columns) {
  out += "<thead><tr>";
  for (const Column& c : columns) {
    out += "<th";
    if (c.cls) out += std::string(" class=\"") + c.cls + "\"";
    out += ">";
    Escaped(out, c.heading);
    out += "</th>";
  }
  out += "</tr></thead>\n";
}

// A table with its title as its caption, a heading of the page's outline:
// `id` is unique on the page.
void Table(std::string& out, const Tops& tops, const Table_Rows& t, const std::string& id) {
  const char* level = tops.period ? "h3" : "h2";
  out += "<table id=\"" + id + "\"><caption><" + level + ">";
  Escaped(out, Table_Title(t));
  out += std::string("</") + level + "></caption>\n";
  const std::vector<Night_Activity>& nights = tops.facts.nights;
  std::vector<Column> columns = Columns(t, !nights.empty());
  Heading(out, columns);
  out += "<tbody>\n";
  size_t row = 0;
  for (const City_Row& c : t.cities) {
    std::vector<std::string> cells = {std::to_string(++row)};
    if (t.movement) cells.push_back(Movement_Text(t, row - 1));
    cells.insert(cells.end(), {Shown_Text(c.city.CityState), std::to_string(c.city.Callers),
                               std::to_string(c.city.Calls)});
    if (!nights.empty()) cells.push_back(Sparkline(t, row - 1, nights));
    cells.push_back(Percent_Text(c));
    Row(out, columns, cells);
  }
  for (const SysRecord& u : t.users) {
    std::vector<std::string> cells = {std::to_string(++row)};
    if (t.movement) cells.push_back(Movement_Text(t, row - 1));
    cells.insert(cells.end(), {Shown_Text(u.UserName), std::to_string(u.SecLevel),
                               Shown_Text(u.CityState), std::to_string(u.Count)});
    if (!nights.empty()) cells.push_back(Sparkline(t, row - 1, nights));
    if (t.Def().last_on) cells.push_back(Shown_Text(u.LastOnDate));
    Row(out, columns, cells);
  }
  if (row == 0) {
    out += "<tr><td class=\"none\" colspan=\"" + std::to_string(columns.size()) + "\">";
    Escaped(out, t.title.empty() ? "None" : t.Def().none);
    out += "</td></tr>\n";
  }
  out += "</tbody></table>\n";
}

// Each period's tables take ids of their own: the period's kind before the
// table's ("week-callers"), and the period's place on the page as well
// when an earlier period has the same kind. The lifetime's keep the
// table's alone ("callers"), which a board's site may link to.
std::string Id_Prefix(const std::vector<Tops>& sets, size_t k) {
  auto name = [&](size_t n) {
    const Period_Facts& f = sets[n].facts;
    return f.kind == "days" ? f.kind + std::to_string(f.days) : f.kind;
  };
  if (!sets[k].period) return "";
  std::string prefix = name(k);
  for (size_t n = 0; n < k; ++n)
    if (name(n) == prefix) return prefix + "-" + std::to_string(k + 1) + "-";
  return prefix + "-";
}

}  // namespace

std::string Render_Html(const std::vector<Tops>& sets, const Color_Codes& c,
                        const std::string& board) {
  int screen = Color(c.screen_color[2], 0), border = Color(c.border_color[3], 7);
  int border_bg = Color(c.border_color[2], 0), text = Color(c.text_color[3], 7);
  int text_bg = Color(c.text_color[2], 0), data = Color(c.data_color[3], 7);
  int data_bg = Color(c.data_color[2], 0);
  std::string date = sets.empty() ? std::string() : Iso_Date(sets.front().date);
  std::string named;
  if (!board.empty()) {
    Escaped(named, board);
    named += ": ";
  }
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>" +
      named + "Top lists " + Shown_Date(date) + "</title>\n<style>\n";
  auto palette = [](int n) { return std::string(Pc_Palette[n]); };
  out += "body{margin:0;padding:12px;background:" + palette(screen) + ";color:" + palette(text) +
         ";font:16px/1.4 'DejaVu Sans Mono',Consolas,monospace;overflow-wrap:anywhere}\n";
  out += "h1,.period{font-size:1.2em;text-align:center;margin:.3em 0 .8em}\n";
  out += "table{border-collapse:collapse;width:100%;max-width:60em;margin:0 auto 1.5em;color:" +
         palette(data) + ";background:" + palette(border_bg) + "}\n";
  out += "caption{padding:.4em .6em;text-align:left;color:" + palette(text) +
         ";background:" + palette(text_bg) + ";border:2px solid " + palette(border) + "}\n";
  out += "caption>*{font-size:1em;margin:0}\n";
  out += "th,td{border:1px solid " + palette(border) + ";padding:.2em .5em;text-align:left}\n";
  out += "th{color:" + palette(text) + ";background:" + palette(text_bg) + "}\n";
  out += "td{background:" + palette(data_bg) + "}\n";
  out += ".n{text-align:right}\nth,.n,.date{white-space:nowrap}\n.none{text-align:center}\n";
  bool moved = false, charted = false;
  for (const Tops& tops : sets) {
    for (const Table_Rows& t : tops.tables) moved = moved || t.movement;
    charted = charted || !tops.facts.nights.empty();
  }
  // Up in light green, down in light red, new in yellow: the PC's own.
  if (moved)
    out += std::string(".move{text-align:right;white-space:nowrap}\n.up{color:") + Pc_Palette[10] +
           "}\n.down{color:" + Pc_Palette[12] + "}\n.new{color:" + Pc_Palette[14] + "}\n";
  // The charts in the data's colours, every mark in the one colour (a
  // filled bar, an outlined one, a dashed outline), as a board's colours
  // cannot make two of them alike. Its numbers are placed by the drawing's
  // proportions, which it keeps at every width.
  if (charted)
    out +=
        ".chart{max-width:40em;margin:0 auto 1.5em;padding:.5em .5em .2em;color:" + palette(data) +
        ";background:" + palette(data_bg) + ";border:2px solid " + palette(border) +
        "}\n.plot{display:grid;grid-template-columns:max-content minmax(0,1fr)}\n"
        ".scale,.days{position:relative}\n.scale span,.days span{position:absolute;"
        "line-height:1}\n.scale span{right:.4em;transform:translateY(-50%)}\n"
        ".days{height:1.6em}\n.days span{top:.4em;transform:translateX(-50%)}\n"
        ".plot>svg{display:block;height:auto}\n"
        ".chart .calls,.spark rect{fill:currentColor}\n"
        ".chart line,.chart rect{stroke:currentColor}\n.chart .axis line{stroke-opacity:.5}\n"
        ".chart .callers,.chart .missing{fill:none}\n.chart .missing{stroke-dasharray:3 2}\n"
        ".chart .first{stroke-dasharray:1 1}\n"
        ".key{display:flex;flex-wrap:wrap;gap:0 1em;margin:.3em 0 0}\n"
        ".key svg{width:.8em;height:.8em;margin-right:.3em}\n"
        ".spark svg{display:block;width:6em;height:1.2em}\n";
  // On a narrow screen each row stands as a block, a line for each cell
  // beside its column's heading, so that nothing is wider than the screen.
  const std::string labelled =
      "{display:grid;grid-template-columns:12ch minmax(0,1fr);text-align:left}";
  out +=
      "@media (max-width:40em){body{font-size:14px;padding:6px}"
      "thead{position:absolute;width:1px;height:1px;overflow:hidden;clip-path:inset(50%)}"
      "table,caption,tbody,tr,td{display:block}tr{border-top:2px solid " +
      palette(border) + "}td{border:0;padding:0 .5em}td[data-label]" + labelled +
      "td[data-label]::before{content:attr(data-label)}";
  if (moved) out += "td.move" + labelled + "td.move::before{content:\"Move\"}";
  out += "td:empty{display:none}}\n";
  out +=
      "@media (prefers-contrast:more){body,table,caption,th,td{background:#000000}"
      "body,caption,th{color:" +
      std::string(On_Black(text)) + "}table{color:" + On_Black(data) +
      "}caption,tr,th,td{border-color:" + On_Black(border) + "}";
  if (charted)
    out += std::string(".chart{background:#000000;color:") + On_Black(data) +
           ";border-color:" + On_Black(border) + "}";
  out += "}\n";
  out += "</style></head><body>\n<main>\n<h1>" + named + "Bulletins for ";
  if (!date.empty()) Time(out, date);
  out += "</h1>\n";
  for (size_t k = 0; k < sets.size(); ++k) {
    const Tops& tops = sets[k];
    if (tops.period) {
      out += "<h2 class=\"period\">";
      Dated(out, tops.facts.label, tops.facts.since);
      out += "</h2>\n";
    }
    std::string prefix = Id_Prefix(sets, k);
    if (!tops.facts.nights.empty()) Chart(out, tops.facts, prefix + "chart");
    for (const Table_Rows& t : tops.tables) Table(out, tops, t, prefix + t.Def().key);
  }
  out += "</main>\n</body></html>\n";
  return out;
}
