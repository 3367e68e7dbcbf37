#include "run_files.h"

#include "ascii.h"
#include "config.h"
#include "new_file.h"
#include "render_ansi.h"
#include "render_html.h"
#include "render_json.h"
#include "render_template.h"
#include "tables.h"

std::vector<std::string> Bulletin_Names(const std::string& base, bool separate) {
  std::vector<std::string> names;
  for (const Ranking_Def& r : Rankings) {
    if (!separate && !names.empty()) break;
    names.push_back(base + std::to_string(r.bulletin));
  }
  return names;
}

std::vector<std::string> Board_Files(const std::vector<std::string>& users_files) {
  std::vector<std::string> names = users_files;
  for (const char* name : {Config_File_Name, History_File_Name}) names.emplace_back(name);
  // SQLite's other journals, which it would take in and remove as its own.
  for (const char* journal : {"-journal", "-wal", "-shm"})
    names.push_back(std::string(History_File_Name) + journal);
  return names;
}

namespace {

// The same entry of the same directory (case aside, as a DOS disk sees
// names), or the same file through a link or a second name.
bool Is_Board_File(const Resolved_Name& place, const std::vector<Resolved_Name>& kept) {
  for (const Resolved_Name& r : kept)
    if ((r.directory.identity == place.directory.identity &&
         Same_Ascii_Blind(r.entry, place.entry)) ||
        (r.target.exists && place.target.exists && r.target.identity == place.target.identity))
      return true;
  return false;
}

// Before any file of this run is made, what a killed run kept of each
// name's file is put back and its new files are removed: a set that run
// left half in place is last night's again, whatever this run does next.
// A name the run is not to write (one of the board's files) is left for
// Create_Bulletin to refuse. False, with `failed`, when a kept file cannot
// be put back: going on would leave it to be put back over this run's.
bool Put_Back_Killed_Runs(const std::vector<std::string>& names, const File_Identity& users,
                          const std::vector<Resolved_Name>& board, std::string& failed) {
  for (const std::string& name : names) {
    Resolved_Name place;
    bool ours = Resolve_Name(name, place) && !place.target.directory &&
                !(place.target.exists && place.target.identity == users) &&
                !Is_Board_File(place, board);
    bool put_back = !ours || Put_Back_Kept(place.directory, place.entry);
    if (ours && put_back) Remove_Leftovers(place.directory, place.entry);
    Close_Directory(place.directory);
    if (!put_back) {
      failed = name;
      return false;
    }
  }
  return true;
}

}  // namespace

bool Create_Run_Files(const std::vector<std::string>& bases, const File_Identity& users, bool dry,
                      const std::vector<std::string>& kept, Run_Files& run, std::string& failed) {
  std::vector<std::string> names;
  for (const std::string& base : bases)
    for (const std::string& n : Bulletin_Names(base, run.separate)) names.push_back(n);
  if (run.options.ansi)
    for (size_t k = 0, n = names.size(); k < n; ++k) names.push_back(names[k] + ".ANS");
  if (!run.options.json.empty()) names.push_back(run.options.json);
  if (!run.options.html.empty()) names.push_back(run.options.html);
  run.sets = static_cast<int>(bases.size());
  // Resolved once for every file; a name that cannot be resolved leads
  // nowhere a file could be made either. These are read, not written: the
  // directory owner's links count too, so that the file one leads to is
  // known and kept.
  // The templates the run reads are kept as the board's files are.
  std::vector<std::string> read = kept;
  for (const Sysop_Template& t : run.templates)
    if (t.found) read.push_back(t.file);
  std::vector<Resolved_Name> board;
  for (const std::string& name : read) {
    Resolved_Name r;
    if (Resolve_Name(name, r, false))
      board.push_back(r);
    else
      Close_Directory(r.directory);
  }
  bool made_all = dry || Put_Back_Killed_Runs(names, users, board, failed);
  // Room for all first: a file made, then not held for want of memory,
  // would be left behind.
  run.files.reserve(run.files.size() + names.size());
  for (size_t k = 0; made_all && k < names.size(); ++k) {
    Bulletin_File file;
    bool made = Create_Bulletin(names[k], users, run.files, file, dry);
    // One made where a board's file is, is held to be discarded with the rest.
    if (made) run.files.push_back(std::move(file));
    if (!made || Is_Board_File(run.files.back().place, board)) {
      failed = names[k];
      made_all = false;
    }
  }
  for (Resolved_Name& r : board) Close_Directory(r.directory);
  return made_all;
}

std::vector<std::string> File_Targets(const Run_Files& run, bool bulletins) {
  size_t count = static_cast<size_t>(run.sets * run.Bulletins_Per_Set());
  std::vector<std::string> out;
  for (size_t k = 0; k < run.files.size(); ++k)
    if ((k < count) == bulletins) out.push_back(run.files[k].place.target.path);
  return out;
}

bool Write_Run_Files(const std::vector<Tops>& sets, const Color_Codes& colors, Run_Files& run,
                     std::string& error) {
  int per_set = run.Bulletins_Per_Set();
  size_t bulletins = static_cast<size_t>(run.sets * per_set);
  // Every bulletin drawn before any is written.
  std::vector<std::string> bytes;
  std::vector<std::vector<Byte_Span>> drawn;
  for (const Tops& tops : sets) {
    size_t first = bytes.size();
    bytes.resize(first + static_cast<size_t>(per_set),
                 Bulletin_Header(colors, tops.date, tops.period));
    drawn.resize(bytes.size());
    for (const Table_Rows& t : tops.tables) {
      size_t b = first + (run.separate ? static_cast<size_t>(t.Def().bulletin - 1) : 0);
      const Sysop_Template* own =
          run.templates.empty() || !run.templates[static_cast<size_t>(t.ranking)].found
              ? nullptr
              : &run.templates[static_cast<size_t>(t.ranking)];
      if (!own)
        bytes[b] += Bulletin_Table(colors, t);
      else if (!Template_Table(*own, tops, t, run.options.board, bytes[b], drawn[b], error))
        return false;
    }
  }
  for (size_t k = 0; k < bytes.size(); ++k) {
    Write_Bulletin(run.files[k], bytes[k]);
    if (!run.options.ansi) continue;
    // The screen's title is the bulletin's name, without its directory.
    const std::string& name = run.files[k].name;
    size_t slash = name.find_last_of("/\\");
    std::string title = slash == std::string::npos ? name : name.substr(slash + 1);
    Write_Bulletin(run.files[bulletins + k],
                   Ansi_File(bytes[k], drawn[k], title, run.options.board,
                             sets[k / static_cast<size_t>(per_set)].date));
  }
  size_t next = bulletins * (run.options.ansi ? 2 : 1);
  if (!run.options.json.empty())
    Write_Bulletin(run.files[next++], Render_Json(sets, run.options.board, Now()));
  if (!run.options.html.empty())
    Write_Bulletin(run.files[next], Render_Html(sets, colors, run.options.board));
  return true;
}
