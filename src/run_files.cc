#include "run_files.h"

#include "ascii.h"
#include "config.h"
#include "file_formats.h"
#include "new_file.h"

std::vector<std::string> Board_Files(const std::vector<std::string>& users_files) {
  std::vector<std::string> names = users_files;
  for (const char* name : {Config_File_Name, History_File_Name}) names.emplace_back(name);
  // SQLite's other journals, which it would take in and remove as its own.
  for (const char* journal : {"-journal", "-wal", "-shm"})
    names.push_back(std::string(History_File_Name) + journal);
  return names;
}

namespace {

std::string Cannot_Create(const std::string& name) {
  return "Cannot create " + name + "!\n";
}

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
// Create_Bulletin to refuse. False, with `error`, when a kept file cannot
// be put back: going on would leave it to be put back over this run's.
bool Put_Back_Killed_Runs(const std::vector<std::string>& names, const File_Identity& users,
                          const std::vector<Resolved_Name>& board, std::string& error) {
  for (const std::string& name : names) {
    Resolved_Name place;
    bool ours = Resolve_Name(name, place) && !place.target.directory &&
                !(place.target.exists && place.target.identity == users) &&
                !Is_Board_File(place, board);
    bool put_back = !ours || Put_Back_Kept(place.directory, place.entry);
    if (ours && put_back) Remove_Leftovers(place.directory, place.entry);
    Close_Directory(place.directory);
    if (!put_back) {
      error = Cannot_Create(name);
      return false;
    }
  }
  return true;
}

}  // namespace

bool Create_Run_Files(const std::vector<std::string>& bases, const File_Identity& users, bool dry,
                      const std::vector<std::string>& kept, Run_Files& run, std::string& error) {
  run.entries = Run_List(bases, run.separate, run.options);
  std::vector<std::string> names;
  for (const Run_Entry& e : run.entries) names.push_back(e.name);
  // Room to track every new file for an interrupt, taken before the first.
  if (!dry) Reserve_Tracked_Files(static_cast<int>(names.size()));
  // Resolved once for every file; a name that cannot be resolved leads
  // nowhere a file could be made either. These are read, not written: the
  // directory owner's links count too, so that the file one leads to is
  // known and kept.
  // The templates the run reads are kept as the board's files are.
  std::vector<std::string> read = kept;
  for (const Sysop_Template& t : run.templates)
    if (t.found) read.push_back(t.file);
  if (run.chart_template.found) read.push_back(run.chart_template.file);
  std::vector<Resolved_Name> board;
  for (const std::string& name : read) {
    Resolved_Name r;
    if (Resolve_Name(name, r, false))
      board.push_back(r);
    else
      Close_Directory(r.directory);
  }
  bool made_all = dry || Put_Back_Killed_Runs(names, users, board, error);
  // Room for all first: a file made, then not held for want of memory,
  // would be left behind.
  run.files.reserve(run.files.size() + names.size());
  for (size_t k = 0; made_all && k < names.size(); ++k) {
    Bulletin_File file;
    bool made = Create_Bulletin(names[k], users, run.files, file, dry);
    // One made where a board's file is, is held to be discarded with the rest.
    if (made) run.files.push_back(std::move(file));
    if (!made || Is_Board_File(run.files.back().place, board)) {
      error = Cannot_Create(names[k]);
      made_all = false;
    }
  }
  for (Resolved_Name& r : board) Close_Directory(r.directory);
  return made_all;
}

std::vector<std::string> File_Targets(const Run_Files& run, bool bulletins) {
  std::vector<std::string> out;
  for (size_t k = 0; k < run.files.size(); ++k)
    if (Is_Bulletin(Formats[run.entries[k].format]) == bulletins)
      out.push_back(run.files[k].place.target.path);
  return out;
}

bool Write_Run_Files(const std::vector<Tops>& sets, const Color_Codes& colors, Run_Files& run,
                     std::string& error) {
  // Every file drawn before any is written.
  std::vector<Drawn_File> drawn;
  drawn.reserve(run.entries.size());
  Run_Drawing drawing{sets,        colors, run.options, run.templates, run.chart_template,
                      run.entries, drawn};
  for (const Run_Entry& entry : run.entries) {
    Drawn_File file;
    if (!Formats[entry.format].draw(drawing, entry, file, error)) return false;
    drawn.push_back(std::move(file));
  }
  for (size_t k = 0; k < drawn.size(); ++k) Write_Bulletin(run.files[k], drawn[k].bytes);
  return true;
}
