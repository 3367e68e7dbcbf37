// A bulletin's screen as an ANSI file, for boards and viewers that show
// ANSI rather than "@X" codes: the same code page 437 bytes and CR LF line
// ends, each colour code replaced by its select-graphic-rendition sequence,
// and a SAUCE record at the end that tells a viewer how to show it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct Bulletin_Date;

// Bytes from..to of a bulletin.
struct Byte_Span {
  size_t from, to;
};

struct Ansi_Text {
  std::string bytes;
  size_t rows = 0;  // of 80 columns that it fills on screen
};

// Each valid "@X" code becomes ESC [ 0 ; ... m in the DOS form: the PC's
// colour digits 0-7 as ANSI's, a bright foreground as bold (1), a bright
// background as blink (5), which a viewer told of iCE colours (the SAUCE
// record) shows as the bright background colour. A code without two hex
// digits stays as it stands, as the board shows it. A control byte from a
// user's text (ESC, the end-of-file byte SUB, a form feed, a tab, a lone
// CR, DEL, ...) would be read as a sequence, the file's end or a move of
// the cursor: each is written as '?'.
// A line that fills its last row of 80 columns has no line end: the
// cursor wraps to the next row there, and a CR LF would leave a blank row
// after it. Colour codes and ESC sequences take no columns; every other
// byte one.
// The last line ends with ESC [ 0 m before its line end.
// The spans `drawn` (in order) are the sysop's own drawing, a template's:
// their control bytes, ESC sequences among them, are kept as they stand.
Ansi_Text Ansi_Screen(std::string_view at_x_bulletin, const std::vector<Byte_Span>& drawn = {});

// NAME.ANS: the screen, then the end-of-file byte and its SAUCE record
// (sauce.h) with `title`, the board's name `group` and the bulletin's date.
std::string Ansi_File(std::string_view at_x_bulletin, const std::vector<Byte_Span>& drawn,
                      std::string_view title, std::string_view group, const Bulletin_Date& date);

// The sequence for a PC text attribute (background << 4 | foreground).
std::string Ansi_Sequence(int attribute);

// ANSI's number (0-7) of a PC colour digit's colour (0-7): the PC's order
// is blue, green, cyan, red, magenta, brown, grey.
int Ansi_Color(int pc_color);
