#include "render_ansi.h"

#include "cp437.h"

namespace {

constexpr int Pc_To_Ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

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

std::string Ansi_Screen(std::string_view in, const std::vector<Byte_Span>& drawn) {
  std::string out;
  out.reserve(in.size() * 2);
  auto span = drawn.begin();
  for (size_t k = 0; k < in.size(); ++k) {
    char c = in[k];
    while (span != drawn.end() && span->to <= k) ++span;
    bool own = span != drawn.end() && span->from <= k;
    if (Color_Code_At(in, k)) {
      out += Ansi_Sequence(Color_Digit(in[k + 2]) << 4 | Color_Digit(in[k + 3]));
      k += 3;
      continue;
    }
    // The line ends are the bulletin's own CR LF (a user's line feed among
    // them, as the board shows it); every other control byte comes from a
    // user's text.
    bool line_end = c == '\n' || (c == '\r' && k + 1 < in.size() && in[k + 1] == '\n');
    out += static_cast<unsigned char>(c) < 0x20 && !line_end && !own ? '?' : c;
  }
  return out + "\x1b[0m";
}
