/*
 * Draws the bytes of the files a run writes and holds the table that ties each option to its
 * drawing function. The functions share one signature: they read a Run_Drawing, fill a Drawn_File
 * and return false with an error when a template cannot be drawn. Bulletins and charts begin with
 * the set's header, an ANSI screen is made from a bulletin drawn earlier, and the JSON and HTML
 * files take all sets at once. Format_Named turns an option into an index into the table.
 */
#include "file_formats.h"

#include "platform.h"
#include "render_chart.h"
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
    // Templates are indexed by ranking, but the list may be empty, so that is tested before
    // indexing.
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
  // Indexes both entries and drawn; drawn stops short of this entry, so the source bulletin must
  // come earlier in the list.
  auto source = static_cast<size_t>(entry.source);
  const std::string& name = run.entries[source].name;
  size_t slash = name.find_last_of("/\\");
  std::string title = slash == std::string::npos ? name : name.substr(slash + 1);
  const Drawn_File& bulletin = run.drawn[source];
  out.bytes = Ansi_File(bulletin.bytes, bulletin.drawn, title, run.options.board,
                        run.sets[static_cast<size_t>(entry.set)].date);
  return true;
}

// The period's charts under the header block: between the head and the
// foot of the sysop's CHART.TPL where there is one.
bool Draw_Chart(const Run_Drawing& run, const Run_Entry& entry, Drawn_File& out,
                std::string& error) {
  const Tops& tops = run.sets[static_cast<size_t>(entry.set)];
  // A chart's header is always given true where a bulletin's gets tops.period.
  out.bytes = Bulletin_Header(run.colors, tops.date, true);
  if (run.chart_template.found)
    return Template_Chart(run.chart_template, run.colors, tops, run.options.board, out.bytes,
                          out.drawn, error);
  out.bytes += Chart_Tables(run.colors, tops);
  return true;
}

// One document holds all the sets, so the entry is not looked at.
bool Draw_Json(const Run_Drawing& run, const Run_Entry&, Drawn_File& out, std::string&) {
  out.bytes = Render_Json(run.sets, run.options.board, Now());
  return true;
}

bool Draw_Html(const Run_Drawing& run, const Run_Entry&, Drawn_File& out, std::string&) {
  out.bytes = Render_Html(run.sets, run.colors, run.options.board);
  return true;
}

// Format_Def keeps a pointer to its built flag, so formats with no build condition need a constant
// to point at.
const bool Always = true;

}  // namespace

// clang-format off
const Format_Def Formats[] = {
  {"", "", Format_Naming::Bulletins, "", Draw_Bulletin, &Always, "", false},
  {"--charts",
   "  --charts   also write each period's nights as charts, the bulletin NAMEC\n"
   "             (WEEKC), and in the other formats asked for\n",
   Format_Naming::Charts, "C", Draw_Chart, &Always, "", true},
  {"--ansi",
   "  --ansi     also write each bulletin's screen as NAME.ANS beside it, with\n"
   "             ANSI colour sequences in place of the @X codes\n",
   Format_Naming::Beside_Bulletins, ".ANS", Draw_Ansi, &Always, "", false},
  {"--json", "  --json F   also write the tables as one JSON document, file F\n",
   Format_Naming::Option_File, "", Draw_Json, &Json_Built,
   "this build has no JSON support (it needs nlohmann-json3-dev)", false},
  {"--html", "  --html F   also write the tables as one web page, file F\n",
   Format_Naming::Option_File, "", Draw_Html, &Always, "", false},
};
// clang-format on
const int Format_Count = static_cast<int>(std::size(Formats));

// The bulletins' option is empty, so an empty one is turned away before it could match them.
// Without nights, --charts gives -1 just as an unknown option does.
int Format_Named(std::string_view option, bool nights) {
  for (int f = 0; f < Format_Count; ++f)
    if (!option.empty() && option == Formats[f].option && (nights || !Formats[f].nights)) return f;
  return -1;
}

// Each f indexes Formats unchecked, so a -1 from Format_Named must not get into outputs.formats.
bool Nights_Asked(const Output_Options& outputs) {
  for (const auto& [f, file] : outputs.formats)
    if (Formats[f].nights) return true;
  return false;
}
