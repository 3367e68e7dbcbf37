#include "render_ansi.h"

#include "cp437.h"
#include "sauce.h"

namespace {

constexpr int Pc_To_Ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr size_t Screen_Columns = 80;

}  // namespace

int Ansi_Color(int pc_color) {
  return Pc_To_Ansi[pc_color & 7];
}

std::string Ansi_Sequence(int attribute) {
  int fg = attribute & 0x0F, bg = attribute >> 4 & 0x0F;
  std::string out = "\x1b[0";
  if (fg >= 8) out += ";1";
  if (bg >= 8) out += ";5";
  return out + ";3" + std::to_string(Ansi_Color(fg)) + ";4" + std::to_string(Ansi_Color(bg)) + "m";
}

Ansi_Text Ansi_Screen(std::string_view in, const std::vector<Byte_Span>& drawn) {
  Ansi_Text screen;
  std::string& out = screen.bytes;
  out.reserve(in.size() * 2);
  size_t columns = 0;     // of the line so far
  bool sequence = false;  // within the sysop's own ESC [ sequence
  auto span = drawn.begin();
  for (size_t k = 0; k < in.size(); ++k) {
    char c = in[k];
    while (span != drawn.end() && span->to <= k) ++span;
    bool own = span != drawn.end() && span->from <= k;
    if (!own) sequence = false;
    if (Color_Code_At(in, k)) {
      out += Ansi_Sequence(Color_Digit(in[k + 2]) << 4 | Color_Digit(in[k + 3]));
      k += 3;
      continue;
    }
    // The line ends are the bulletin's own CR LF (a user's line feed among
    // them, as the board shows it); every other control byte comes from a
    // user's text, or is the sysop's own.
    bool crlf = c == '\r' && k + 1 < in.size() && in[k + 1] == '\n';
    if (crlf || c == '\n') {
      screen.rows += columns == 0 ? 1 : (columns + Screen_Columns - 1) / Screen_Columns;
      if (columns == 0 || columns % Screen_Columns != 0) out += crlf ? "\r\n" : "\n";
      k += crlf;
      columns = 0;
      sequence = false;
      continue;
    }
    auto u = static_cast<unsigned char>(c);
    out += (u < 0x20 || u == 0x7F) && !own ? '?' : c;
    // The sysop's sequences and lone CRs take no columns, as the
    // template's widths count them.
    if (sequence) {
      sequence = u < 0x40 || u > 0x7E;
    } else if (own && c == '\x1b' && k + 1 < span->to && in[k + 1] == '[') {
      out += in[++k];
      sequence = true;
    } else if (!(own && c == '\r')) {
      ++columns;
    }
  }
  if (columns > 0) screen.rows += (columns + Screen_Columns - 1) / Screen_Columns;
  // The colours reset before the last line end: a terminal that scrolls
  // there fills its new row with the colours then set.
  size_t end = out.size();
  if (out.ends_with("\r\n"))
    end -= 2;
  else if (out.ends_with('\n'))
    end -= 1;
  out.insert(end, "\x1b[0m");
  return screen;
}

std::string Ansi_File(std::string_view at_x_bulletin, const std::vector<Byte_Span>& drawn,
                      std::string_view title, std::string_view group, const Bulletin_Date& date) {
  Ansi_Text screen = Ansi_Screen(at_x_bulletin, drawn);
  return screen.bytes + Sauce_Record(title, group, date, screen.bytes.size(), screen.rows);
}
