#include "render_html.h"

#include "cp437.h"
#include "table_texts.h"

namespace {

// A digit of an "@X" code; a colour the table lacks shows as the PC's
// light grey on black would.
const char* Color(char digit, const char* otherwise) {
  int n = Color_Digit(digit);
  return n < 0 ? otherwise : Pc_Palette[n];
}

void Escaped(std::string& out, const std::string& utf8) {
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

// A cell with its text escaped.
void Cell(std::string& out, const std::string& text, const char* cls = nullptr) {
  out += cls ? std::string("<td class=\"") + cls + "\">" : "<td>";
  Escaped(out, text);
  out += "</td>";
}

std::string Number(long long n) {
  return std::to_string(n);
}

// A row's movement cell, marked by its way: up, down, same or new.
void Movement_Cell(std::string& out, const Table_Rows& t, size_t row) {
  std::string text = Movement_Text(t, row);
  const char* way = text.empty()     ? "move"
                    : text == "NEW"  ? "move new"
                    : text == "="    ? "move same"
                    : text[0] == '+' ? "move up"
                                     : "move down";
  Cell(out, text, way);
}

void Heading(std::string& out, const Table_Rows& t) {
  const Ranking_Def& def = t.Def();
  out += "<thead><tr><th class=\"n\">#</th>";
  if (t.movement) out += "<th class=\"move\">Move</th>";
  if (def.kind == Table_Kind::Cities) {
    out +=
        "<th>City, State</th><th class=\"n\">Callers</th><th class=\"n\">Calls</th>"
        "<th class=\"n\">Percent</th>";
  } else {
    out += "<th>User</th><th class=\"n\">Level</th><th>City, State</th><th class=\"n\">";
    out += def.count_name;
    out += "</th>";
    if (def.last_on) out += "<th>Last On</th>";
  }
  out += "</tr></thead>\n";
}

void Table(std::string& out, const Table_Rows& t) {
  const Ranking_Def& def = t.Def();
  out += "<section class=\"table\" id=\"";
  out += def.key;
  out += "\"><h2>";
  Escaped(out, Table_Title(t));
  out += "</h2>\n<div class=\"scroll\"><table>\n";
  Heading(out, t);
  out += "<tbody>\n";
  int position = 0;
  for (const City_Row& c : t.cities) {
    out += "<tr>";
    Cell(out, Number(++position), "n");
    if (t.movement) Movement_Cell(out, t, static_cast<size_t>(position - 1));
    Cell(out, Shown_Text(c.city.CityState));
    Cell(out, Number(c.city.Callers), "n");
    Cell(out, Number(c.city.Calls), "n");
    Cell(out, Percent_Text(c), "n");
    out += "</tr>\n";
  }
  for (const SysRecord& u : t.users) {
    out += "<tr>";
    Cell(out, Number(++position), "n");
    if (t.movement) Movement_Cell(out, t, static_cast<size_t>(position - 1));
    Cell(out, Shown_Text(u.UserName));
    Cell(out, Number(u.SecLevel), "n");
    Cell(out, Shown_Text(u.CityState));
    Cell(out, Number(u.Count), "n");
    if (def.last_on) Cell(out, Shown_Text(u.LastOnDate));
    out += "</tr>\n";
  }
  if (t.cities.empty() && t.users.empty()) {
    int columns = (def.kind == Table_Kind::Cities ? 5 : def.last_on ? 6 : 5) + t.movement;
    out += "<tr><td class=\"none\" colspan=\"" + std::to_string(columns) + "\">";
    Escaped(out, t.title.empty() ? "None" : def.none);
    out += "</td></tr>\n";
  }
  out += "</tbody></table></div></section>\n";
}

}  // namespace

std::string Render_Html(const std::vector<Tops>& sets, const Color_Codes& c) {
  const char* screen = Color(c.screen_color[2], "#000000");
  const char* border = Color(c.border_color[3], "#aaaaaa");
  const char* border_bg = Color(c.border_color[2], "#000000");
  const char* text = Color(c.text_color[3], "#aaaaaa");
  const char* text_bg = Color(c.text_color[2], "#000000");
  const char* data = Color(c.data_color[3], "#aaaaaa");
  const char* data_bg = Color(c.data_color[2], "#000000");
  std::string date = sets.empty() ? std::string() : Iso_Date(sets.front().date);
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>Top lists " +
      date + "</title>\n<style>\n";
  out += std::string("body{margin:0;padding:12px;background:") + screen + ";color:" + text +
         ";font:16px/1.4 'DejaVu Sans Mono',Consolas,monospace}\n";
  out += "h1{font-size:1.2em;text-align:center;margin:.3em 0 .8em}\n";
  out += std::string("h2{font-size:1em;margin:0;padding:.4em .6em;color:") + text +
         ";background:" + text_bg + ";border:2px solid " + border + "}\n";
  out += std::string(".table{max-width:60em;margin:0 auto 1.5em;background:") + border_bg + "}\n";
  out += ".scroll{overflow-x:auto}\n";
  out += std::string("table{border-collapse:collapse;width:100%;color:") + data +
         ";background:" + data_bg + "}\n";
  out += std::string("th,td{border:1px solid ") + border +
         ";padding:.2em .5em;white-space:nowrap;text-align:left}\n";
  out += std::string("th{color:") + text + ";background:" + text_bg + "}\n";
  out += ".n{text-align:right}\n.none{text-align:center}\n";
  bool moved = false;
  for (const Tops& tops : sets)
    for (const Table_Rows& t : tops.tables) moved = moved || t.movement;
  // Up in light green, down in light red, new in yellow: the PC's own.
  if (moved)
    out += std::string(".move{text-align:right}\n.up{color:") + Pc_Palette[10] +
           "}\n.down{color:" + Pc_Palette[12] + "}\n.new{color:" + Pc_Palette[14] + "}\n";
  out += "@media (max-width:40em){body{font-size:13px;padding:6px}th,td{padding:.15em .3em}}\n";
  out += "</style></head><body>\n<h1>Bulletins for " + date + "</h1>\n";
  for (const Tops& tops : sets) {
    if (tops.period) {
      out += "<h1>";
      Escaped(out, tops.facts.label);
      out += "</h1>\n";
    }
    for (const Table_Rows& t : tops.tables) Table(out, t);
  }
  out += "</body></html>\n";
  return out;
}
