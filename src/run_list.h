// The files of a run, in the order they are made and put in place: each
// set's bulletins, then each other format's files (file_formats.h), each
// saying what it draws and where it goes. Both programs make the same list
// from their bases, the configuration's mode and the command line.
#pragma once

#include <string>
#include <vector>

#include "output_options.h"

// An entry's sets or tables when it draws them all.
constexpr int All_Sets = -1;
constexpr int All_Tables = -1;

struct Run_Entry {
  int format = 0;   // its place in Formats[]
  int set = 0;      // the set of tables it draws (a period's, or the lifetime's), or All_Sets
  int table = 0;    // the table it holds (SEPARATE), or All_Tables (TOGETHER, or a document)
  int source = -1;  // the bulletin a file beside one is drawn from, by its place in the list
  std::string name;
};

// For `bases` (TOP; or each period's --out, in order), in SEPARATE mode
// (`separate`) or TOGETHER, with what `outputs` asks for.
std::vector<Run_Entry> Run_List(const std::vector<std::string>& bases, bool separate,
                                const Output_Options& outputs);
