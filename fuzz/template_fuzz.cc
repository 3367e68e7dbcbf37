// Fuzz target: any bytes as a template of each table, drawn over a table
// of two rows and one of none; the bulletin's line ends stay CR LF and the
// template's own bytes stay inside what was drawn.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "render_ansi.h"
#include "render_template.h"
#include "template_file.h"

namespace {

Tops Two_Rows(int ranking) {
  Tops tops{Bulletin_Date{12, 23, 2026}, 2, true};
  tops.facts.label = "This Week";
  Table_Rows t{ranking, 10, "Top 10 - This Week"};
  if (Rankings[ranking].kind == Table_Kind::Cities) {
    for (int k = 0; k < 2; ++k) {
      City_Row c{};
      std::strcpy(c.city.CityState, k ? "B\n\x1b" : "Lopi, PE                ");
      c.city.Callers = k + 1;
      c.city.Calls = 100 - k;
      c.percent = 50.0f;
      t.cities.push_back(c);
    }
  } else {
    for (int k = 0; k < 2; ++k) {
      SysRecord u{};
      std::strcpy(u.UserName, k ? "AL\n" : "WANDA QUILLFEATHER       ");
      std::strcpy(u.CityState, "Lopi, PE");
      u.Count = static_cast<int16_t>(k ? -32768 : 32767);
      t.users.push_back(u);
    }
  }
  t.movement = t.compared = true;
  t.previous = {2, 0};
  tops.tables = {t, Table_Rows{ranking, 10, "Top 10 - This Week"}};
  return tops;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (int ranking = 0; ranking < Ranking_Count; ++ranking) {
    Sysop_Template t;
    std::vector<std::string> warnings;
    std::string error;
    if (!Parse_Template(bytes, "X.TPL", ranking, t, warnings, error)) {
      if (error.empty()) std::abort();
      continue;
    }
    Tops tops = Two_Rows(ranking);
    for (const Table_Rows& table : tops.tables) {
      std::string out;
      std::vector<Byte_Span> drawn;
      if (!Template_Table(t, tops, table, "-=Night Owl=-", out, drawn, error)) continue;
      for (size_t k = 0; k < out.size(); ++k)
        if (out[k] == '\n' && (k == 0 || out[k - 1] != '\r')) std::abort();
      size_t end = 0;
      for (const Byte_Span& s : drawn) {
        if (s.from < end || s.to <= s.from || s.to > out.size()) std::abort();
        end = s.to;
      }
      // The reset ends the screen, or stands before its last line end.
      std::string screen = Ansi_Screen(out, drawn).bytes;
      if (!screen.ends_with("\x1b[0m") && !screen.ends_with("\x1b[0m\r\n")) std::abort();
    }
  }
  return 0;
}
