// A bulletin as the board's callers see it: code page 437 characters in the
// colours of its "@X" codes (background digit, then foreground digit, each
// 0-F as the PC text attribute has them), line by line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct View_Cell {
  char32_t ch;
  uint8_t attribute;  // background << 4 | foreground
  bool invalid;       // part of an "@X" without two hex digits after it
  uint8_t byte;       // as it stands in the file
};
using View_Line = std::vector<View_Cell>;

// CR LF (or a lone LF) ends a line; a lone CR is dropped. Colours carry over
// from line to line, as on the board; the screen starts light grey on black.
std::vector<View_Line> Parse_Bulletin(std::string_view bytes);

// The ANSI select-graphic-rendition parameters of a PC attribute: the PC's
// colour order (1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown, 7 grey)
// mapped onto ANSI's, digits 8-F as the bright colours in both positions.
std::string Ansi_Colors(uint8_t attribute);

// For a terminal: UTF-8 with ANSI colours, reset at each line end and at the
// end; a broken code stands out in reverse video.
std::string Render_Terminal(const std::vector<View_Line>& lines);

// The PC's text screen, 80 columns, as rows of character and attribute byte
// pairs: a line longer than 80 columns wraps, and one that fills its last
// row is ended by the wrap (its line end leaves no empty row, as ANSI
// viewers and terminals show it, and as the .ANS files are). A broken code
// is drawn as it stands, its colours swapped so that it stands out.
std::string Render_Screen(const std::vector<View_Line>& lines);

struct Html_Bulletin {
  std::string name;
  std::vector<View_Line> lines;
};
// One self-contained page: each bulletin on a black grid of 10 x 20 pixel
// cells, 80 columns wide, under a caption line of the same height.
std::string Render_Html(const std::vector<Html_Bulletin>& bulletins);
