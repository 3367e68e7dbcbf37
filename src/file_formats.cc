#include "file_formats.h"

#include "platform.h"
#include "render_html.h"
#include "render_json.h"
#include "render_template.h"
#include "tables.h"

namespace {

// The set's header, then each table of the entry: from its template where
// the sysop has one, otherwise in its frame.
bool Draw_Bulletin(const Run_Drawing& run, const Run_Entry& entry, Drawn_File& out,
                   std::string& error) {
  const Tops& tops = run.sets[static_cast<size_t>(entry.set)];
  out.bytes = Bulletin_Header(run.colors, tops.date, tops.period);
  for (const Table_Rows& t : tops.tables) {
    if (entry.table != All_Tables && t.ranking != entry.table) continue;
    const Sysop_Template* own =
        run.templates.empty() || !run.templates[static_cast<size_t>(t.ranking)].found
            ? nullptr
            : &run.templates[static_cast<size_t>(t.ranking)];
    if (!own)
      out.bytes += Bulletin_Table(run.colors, t);
    else if (!Template_Table(*own, tops, t, run.options.board, out.bytes, out.drawn, error))
      return false;
  }
  return true;
}

// Its bulletin's screen, titled with the bulletin's name without its
// directory.
bool Draw_Ansi(const Run_Drawing& run, const Run_Entry& entry, Drawn_File& out, std::string&) {
  auto source = static_cast<size_t>(entry.source);
  const std::string& name = run.entries[source].name;
  size_t slash = name.find_last_of("/\\");
  std::string title = slash == std::string::npos ? name : name.substr(slash + 1);
  const Drawn_File& bulletin = run.drawn[source];
  out.bytes = Ansi_File(bulletin.bytes, bulletin.drawn, title, run.options.board,
                        run.sets[static_cast<size_t>(entry.set)].date);
  return true;
}

bool Draw_Json(const Run_Drawing& run, const Run_Entry&, Drawn_File& out, std::string&) {
  out.bytes = Render_Json(run.sets, run.options.board, Now());
  return true;
}

bool Draw_Html(const Run_Drawing& run, const Run_Entry&, Drawn_File& out, std::string&) {
  out.bytes = Render_Html(run.sets, run.colors, run.options.board);
  return true;
}

const bool Always = true;

}  // namespace

// clang-format off
const Format_Def Formats[] = {
  {"", "", Format_Naming::Bulletins, "", Draw_Bulletin, &Always, ""},
  {"--ansi",
   "  --ansi     also write each bulletin's screen as NAME.ANS beside it, with\n"
   "             ANSI colour sequences in place of the @X codes\n",
   Format_Naming::Beside_Bulletins, ".ANS", Draw_Ansi, &Always, ""},
  {"--json", "  --json F   also write the tables as one JSON document, file F\n",
   Format_Naming::Option_File, "", Draw_Json, &Json_Built,
   "this build has no JSON support (it needs nlohmann-json3-dev)"},
  {"--html", "  --html F   also write the tables as one web page, file F\n",
   Format_Naming::Option_File, "", Draw_Html, &Always, ""},
};
// clang-format on
const int Format_Count = static_cast<int>(std::size(Formats));

int Format_Named(std::string_view option) {
  for (int f = 0; f < Format_Count; ++f)
    if (!option.empty() && option == Formats[f].option) return f;
  return -1;
}
