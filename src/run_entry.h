// One file of a run: its format, what it draws and its name (run_list.h).
#pragma once

#include <string>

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
