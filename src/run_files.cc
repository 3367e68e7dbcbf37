#include "run_files.h"

#include "render_ansi.h"
#include "render_html.h"
#include "render_json.h"
#include "tables.h"

std::vector<std::string> Bulletin_Names(const std::string& base, bool separate) {
  std::vector<std::string> names;
  for (const Ranking_Def& r : Rankings) {
    if (!separate && !names.empty()) break;
    names.push_back(base + std::to_string(r.bulletin));
  }
  return names;
}

bool Create_Run_Files(const std::vector<std::string>& bases, const File_Identity& users, bool dry,
                      const std::function<bool(const Bulletin_File&)>& refused, Run_Files& run,
                      std::string& failed) {
  std::vector<std::string> names;
  for (const std::string& base : bases)
    for (const std::string& n : Bulletin_Names(base, run.separate)) names.push_back(n);
  if (run.options.ansi)
    for (size_t k = 0, n = names.size(); k < n; ++k) names.push_back(names[k] + ".ANS");
  if (!run.options.json.empty()) names.push_back(run.options.json);
  if (!run.options.html.empty()) names.push_back(run.options.html);
  run.sets = static_cast<int>(bases.size());
  for (const std::string& name : names) {
    Bulletin_File file;
    bool made = Create_Bulletin(name, users, run.files, file, dry);
    if (made && refused && refused(file)) {
      run.files.push_back(std::move(file));
      made = false;
    }
    if (!made) {
      failed = name;
      return false;
    }
    run.files.push_back(std::move(file));
  }
  return true;
}

std::vector<std::string> File_Targets(const Run_Files& run, bool bulletins) {
  size_t count = static_cast<size_t>(run.sets * run.Bulletins_Per_Set());
  std::vector<std::string> out;
  for (size_t k = 0; k < run.files.size(); ++k)
    if ((k < count) == bulletins) out.push_back(run.files[k].place.target.path);
  return out;
}

void Write_Run_Files(const std::vector<Tops>& sets, const Color_Codes& colors, Run_Files& run) {
  int per_set = run.Bulletins_Per_Set();
  size_t bulletins = static_cast<size_t>(run.sets * per_set);
  for (size_t s = 0; s < sets.size(); ++s) {
    const Tops& tops = sets[s];
    std::vector<std::string> bytes(static_cast<size_t>(per_set),
                                   Bulletin_Header(colors, tops.date, tops.period));
    for (const Table_Rows& t : tops.tables)
      bytes[run.separate ? static_cast<size_t>(t.Def().bulletin - 1) : 0] +=
          Bulletin_Table(colors, t);
    for (size_t b = 0; b < bytes.size(); ++b) {
      size_t k = s * static_cast<size_t>(per_set) + b;
      Write_Bulletin(run.files[k], bytes[b]);
      if (run.options.ansi) Write_Bulletin(run.files[bulletins + k], Ansi_Screen(bytes[b]));
    }
  }
  size_t next = bulletins * (run.options.ansi ? 2 : 1);
  if (!run.options.json.empty()) Write_Bulletin(run.files[next++], Render_Json(sets));
  if (!run.options.html.empty()) Write_Bulletin(run.files[next], Render_Html(sets, colors));
}
