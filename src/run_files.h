// Every file a run writes: the bulletins of each set of tables (the
// lifetime's, or each period's) and, where the sysop asks for them, the
// same tables as ANSI screens beside the bulletins, as one JSON document
// and as one web page. All are put in place together, or none.
#pragma once

#include <string>
#include <vector>

#include "bulletin_file.h"
#include "colors.h"
#include "output_options.h"
#include "table_rows.h"
#include "template_file.h"

struct Run_Files {
  Output_Options options;
  bool separate = true;  // a bulletin per table, or all in the first
  int sets = 0;
  // Each table's template (--templates), where it has one.
  std::vector<Sysop_Template> templates;
  std::vector<Bulletin_File> files;  // bulletins, ANSI screens, JSON, page
  int Bulletins_Per_Set() const { return separate ? Ranking_Count : 1; }
};

// The bulletins' names of a set: `base` and each table's bulletin number
// (the first alone when not separate).
std::vector<std::string> Bulletin_Names(const std::string& base, bool separate);

// The board's files that no file of a run may take, by name or through a
// link: the users files it reads, QUINTARO.CFG, and the history with its
// journals (whether or not they are there yet).
std::vector<std::string> Board_Files(const std::vector<std::string>& users_files);

// Makes ready to write every file of `sets` sets named from their bases,
// in order, once what a killed run kept of them is put back (new_file.h).
// On failure `failed` is the name that cannot be written (every file is
// then left as it was) and false is returned: a name that is one of `kept`
// (Board_Files) or of the run's templates, or that leads to the same file,
// cannot, nor one whose kept file cannot be put back. With `dry`, only
// looks: nothing is put back either.
bool Create_Run_Files(const std::vector<std::string>& bases, const File_Identity& users, bool dry,
                      const std::vector<std::string>& kept, Run_Files& run, std::string& failed);

// The files the names lead to, for a check's summary.
std::vector<std::string> File_Targets(const Run_Files& run, bool bulletins);

// Renders each set's tables into its files. False, with `error`, when a
// table cannot be drawn from its template: then nothing is written.
bool Write_Run_Files(const std::vector<Tops>& sets, const Color_Codes& colors, Run_Files& run,
                     std::string& error);
