// A bulletin's screen as an ANSI file, for boards and viewers that show
// ANSI rather than "@X" codes: the same code page 437 bytes and CR LF line
// ends, each colour code replaced by its select-graphic-rendition sequence.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Bytes from..to of a bulletin.
struct Byte_Span {
  size_t from, to;
};

// Each valid "@X" code becomes ESC [ 0 ; ... m in the DOS form: the PC's
// colour digits 0-7 as ANSI's, a bright foreground as bold (1), a bright
// background as blink (5), which ANSI viewers show as the bright
// background colour. A code without two hex digits stays as it stands, as
// the board shows it. A control byte from a user's text (ESC, the
// end-of-file byte SUB, a form feed, a tab, a lone CR, ...) would be read
// as a sequence, the file's end or a move of the cursor: each is written
// as '?'.
// The file ends with ESC [ 0 m.
// The spans `drawn` (in order) are the sysop's own drawing, a template's:
// their control bytes, ESC sequences among them, are kept as they stand.
std::string Ansi_Screen(std::string_view at_x_bulletin, const std::vector<Byte_Span>& drawn = {});

// The sequence for a PC text attribute (background << 4 | foreground).
std::string Ansi_Sequence(int attribute);

// ANSI's number (0-7) of a PC colour digit's colour (0-7): the PC's order
// is blue, green, cyan, red, magenta, brown, grey.
int Ansi_Color(int pc_color);
