/*
 * Turns a bulletin's bytes into cells and draws those cells in three ways. Parse_Bulletin resolves
 * the colour codes, so each cell carries its own attribute and a renderer can start at any of
 * them. The terminal and HTML forms use the cell's Unicode character, while the screen form copies
 * its raw byte. Cells of a broken code keep the attribute in force and carry a flag, which each
 * renderer shows in its own way.
 */
#include "bulletin_view.h"

#include "cp437.h"
#include "render_ansi.h"

namespace {

// A byte of a broken code, shown so that it can be seen and read.
char32_t Visible(unsigned char c) {
  return c >= 0x21 && c <= 0x7E ? c : U'?';
}

// Quotation marks pass unchanged, as the text goes between tags and not into an attribute's value.
void Append_Escaped(std::string& out, char32_t c) {
  switch (c) {
    case U'&':
      out += "&amp;";
      return;
    case U'<':
      out += "&lt;";
      return;
    case U'>':
      out += "&gt;";
      return;
    default:
      Append_Utf8(out, c);
  }
}

}  // namespace

std::vector<View_Line> Parse_Bulletin(std::string_view bytes) {
  // One line exists from the start, so lines.back() is valid before any line end is met.
  std::vector<View_Line> lines(1);
  uint8_t attribute = 0x07;
  for (size_t k = 0; k < bytes.size();) {
    auto c = static_cast<unsigned char>(bytes[k]);
    if (c == '@' && k + 1 < bytes.size() && bytes[k + 1] == 'X') {
      int bg = k + 2 < bytes.size() ? Color_Digit(bytes[k + 2]) : -1;
      int fg = k + 3 < bytes.size() ? Color_Digit(bytes[k + 3]) : -1;
      if (bg >= 0 && fg >= 0) {
        // "@X1F" gives 1 << 4 | 15, which is 0x1F.
        attribute = static_cast<uint8_t>(bg << 4 | fg);
        k += 4;
        continue;
      }
      // Shown as it stands: "@X" and the two bytes meant as digits.
      size_t end = k + 2;
      while (end < bytes.size() && end < k + 4 && bytes[end] != '\r' && bytes[end] != '\n') ++end;
      // The end found above stops at CR or LF, so a code cut short does not swallow the line end:
      // "@X1" before CR LF gives three broken cells.
      for (; k < end; ++k)
        lines.back().push_back(
            View_Cell{Visible(bytes[k]), attribute, true, static_cast<uint8_t>(bytes[k])});
      continue;
    }
    if (c == '\r' && k + 1 < bytes.size() && bytes[k + 1] == '\n') {
      lines.emplace_back();
      k += 2;
      continue;
    }
    if (c == '\n') {
      lines.emplace_back();
      ++k;
      continue;
    }
    if (c != '\r') lines.back().push_back(View_Cell{Cp437_To_Unicode[c], attribute, false, c});
    ++k;
  }
  // Drops the line opened after a final line end. Empty input gives no lines, while a blank line
  // before the end is kept.
  if (lines.back().empty()) lines.pop_back();
  return lines;
}

std::string Ansi_Colors(uint8_t attribute) {
  int fg = attribute & 0x0F, bg = attribute >> 4;
  // Attribute 0x17, grey on blue, gives "37;44".
  int fg_code = (fg < 8 ? 30 : 90) + Ansi_Color(fg);
  int bg_code = (bg < 8 ? 40 : 100) + Ansi_Color(bg);
  return std::to_string(fg_code) + ";" + std::to_string(bg_code);
}

std::string Render_Terminal(const std::vector<View_Line>& lines) {
  std::string out;
  for (const View_Line& line : lines) {
    int shown = -1;  // the attribute the terminal has, -1 after a reset
    for (const View_Cell& cell : line) {
      // 0x100 is outside a byte's range, so a broken cell never matches an attribute already
      // shown.
      int wanted = cell.invalid ? 0x100 : cell.attribute;
      if (wanted != shown) {
        // The leading 0 clears the reverse video a broken cell may have left on.
        out += cell.invalid ? "\x1b[0;7m" : "\x1b[0;" + Ansi_Colors(cell.attribute) + "m";
        shown = wanted;
      }
      Append_Utf8(out, cell.ch);
    }
    out += "\x1b[0m\n";
  }
  out += "\x1b[0m";
  return out;
}

std::string Render_Screen(const std::vector<View_Line>& lines) {
  constexpr size_t Columns = 80;
  std::string screen;
  // The cell's two bytes, its row made first where it is new: blank, grey on
  // black, as the screen is where no line reaches.
  auto cell = [&screen](size_t row, size_t column) -> char* {
    // Row 1, column 2 is at byte (80 + 2) * 2 = 164, so the screen first grows to 320 bytes.
    // Growing may move the string, so a returned pointer holds only until the next call.
    for (size_t k = screen.size(); k < (row + 1) * Columns * 2; k += 2) screen += " \x07";
    return &screen[(row * Columns + column) * 2];
  };
  size_t row = 0, column = 0;
  for (const View_Line& line : lines) {
    for (const View_Cell& c : line) {
      char* at = cell(row, column);
      at[0] = static_cast<char>(c.byte);
      // Swapping 0x1F gives 0x1F1, and the cast keeps the low byte, 0xF1.
      at[1] = static_cast<char>(c.invalid ? (c.attribute << 4 | c.attribute >> 4) : c.attribute);
      if (++column == Columns) {
        ++row;
        column = 0;
      }
    }
    // A line that fills its last row is ended by the wrap, as ANSI viewers
    // and terminals show it: its line end leaves no empty row.
    if (line.empty() || column != 0) {
      // This matters for an empty line, whose blank row nothing else has made yet.
      cell(row, 0);
      ++row;
      column = 0;
    }
  }
  return screen;
}

std::string Render_Html(const std::vector<Html_Bulletin>& bulletins) {
  std::string out =
      "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Bulletin preview</title>\n"
      "<style>\n"
      "body{background:#000;margin:0;padding:8px}\n"
      ".name{height:20px;font:14px/20px monospace;color:#aaa}\n"
      ".screen{width:800px;background:#000;margin-bottom:20px}\n"
      ".l{height:20px;white-space:pre;overflow:hidden}\n"
      ".l i{display:inline-block;width:10px;height:20px;overflow:hidden;vertical-align:top;"
      "font:17.2px/20px 'DejaVu Sans Mono',monospace;font-style:normal;text-align:center}\n"
      ".l i.bad{outline:1px dashed #f00;outline-offset:-1px;color:#fff;background:#000}\n";
  // One class per colour digit: a cell takes its f class from the attribute's low four bits and
  // its b class from the high four.
  for (int k = 0; k < 16; ++k) {
    out += ".f" + std::to_string(k) + "{color:" + Pc_Palette[k] + "}";
    out += ".b" + std::to_string(k) + "{background:" + Pc_Palette[k] + "}\n";
  }
  out += "</style></head><body>\n";
  for (const Html_Bulletin& b : bulletins) {
    out += "<div class=\"name\">";
    // Without the cast, a byte above 0x7F could be negative as a char and become a huge code
    // point.
    for (char c : b.name) Append_Escaped(out, static_cast<unsigned char>(c));
    out += "</div>\n<div class=\"screen\">\n";
    for (const View_Line& line : b.lines) {
      out += "<div class=\"l\">";
      for (const View_Cell& cell : line) {
        if (cell.invalid) {
          out += "<i class=\"bad\">";
        } else {
          // Appended piece by piece: GCC 12 misreads the concatenation
          // (-Wrestrict).
          out += "<i class=\"f";
          out += std::to_string(cell.attribute & 0x0F);
          out += " b";
          out += std::to_string(cell.attribute >> 4);
          out += "\">";
        }
        Append_Escaped(out, cell.ch);
        out += "</i>";
      }
      out += "</div>\n";
    }
    out += "</div>\n";
  }
  out += "</body></html>\n";
  return out;
}
