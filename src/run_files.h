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
#include "run_list.h"
#include "table_rows.h"
#include "template_file.h"

struct Run_Files {
  Output_Options options;
  bool separate = true;  // a bulletin per table, or all in the first
  // Each table's template (--templates), where it has one.
  std::vector<Sysop_Template> templates;
  Sysop_Template chart_template;     // CHART.TPL, with --charts
  std::vector<Run_Entry> entries;    // Run_List's
  std::vector<Bulletin_File> files;  // the file of each entry, in the same order
};

// The board's files that no file of a run may take, by name or through a
// link: the users files it reads, QUINTARO.CFG, and the history with its
// journals (whether or not they are there yet).
std::vector<std::string> Board_Files(const std::vector<std::string>& users_files);

// Makes ready to write every file of the run's list (Run_List of `bases`),
// in order, once what a killed run kept of them is put back (new_file.h).
// On failure `error` says which cannot be made ("Cannot create TOP2!\n"; every file is
// then left as it was) and false is returned: a name that is one of `kept`
// (Board_Files) or of the run's templates, or that leads to the same file,
// cannot, nor one whose kept file cannot be put back. With `dry`, only
// looks: nothing is put back either.
bool Create_Run_Files(const std::vector<std::string>& bases, const File_Identity& users, bool dry,
                      const std::vector<std::string>& kept, Run_Files& run, std::string& error);

// The files the names lead to, for a check's summary: the bulletins', or
// every other format's.
std::vector<std::string> File_Targets(const Run_Files& run, bool bulletins);

// Draws every file of the run from the sets' tables (`sets` in the order of
// the bases), each by its format, then writes them. False, with `error`,
// when one cannot be drawn (a table from its template): then nothing is
// written.
bool Write_Run_Files(const std::vector<Tops>& sets, const Color_Codes& colors, Run_Files& run,
                     std::string& error);
