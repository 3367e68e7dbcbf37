// Every format a run writes, one line each in Formats[]: the option that
// asks for it and its usage lines, how its files are named, and what draws
// them. The list of a run's files (run_list.h) and its drawing
// (run_files.h) take every format from here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "colors.h"
#include "output_options.h"
#include "render_ansi.h"
#include "run_entry.h"
#include "table_rows.h"
#include "template_file.h"

enum class Format_Naming {
  Bulletins,         // one per table (SEPARATE) or one in all, per set: NAMEn and the suffix
  Beside_Bulletins,  // one beside each bulletin: its name and the suffix
  Option_File,       // one of the whole run, the file its option names
  Charts,            // one per set: the bulletins' name without its digit, and the suffix
};

// A file's bytes as drawn, and the spans that are the sysop's own drawing
// (a template's), for a format drawn from them.
struct Drawn_File {
  std::string bytes;
  std::vector<Byte_Span> drawn;
};

// What every format draws from: the sets' tables, and what the run was
// told; the entries so far drawn for the ones drawn from another's bytes.
struct Run_Drawing {
  const std::vector<Tops>& sets;
  const Color_Codes& colors;
  const Output_Options& options;
  const std::vector<Sysop_Template>& templates;  // each table's, where --templates is given
  const Sysop_Template& chart_template;          // CHART.TPL, where --templates has it
  const std::vector<Run_Entry>& entries;
  const std::vector<Drawn_File>& drawn;  // one for each entry before this one
};

// Draws the entry's file. False, with `error`, when it cannot be drawn:
// then no file of the run is written.
using Draw_Function = bool (*)(const Run_Drawing& run, const Run_Entry& entry, Drawn_File& out,
                               std::string& error);

struct Format_Def {
  const char* option;  // the option that asks for it; "" for the bulletins, always written
  const char* usage;   // its lines in the usage text
  Format_Naming naming;
  const char* suffix;  // after the bulletin's name
  Draw_Function draw;
  const bool* built;      // false where this build cannot write it: the option is refused
  const char* not_built;  // then why
  // Drawn from the history's nights: only quintaro-period has the option.
  bool nights;
};

extern const Format_Def Formats[];
extern const int Format_Count;
// The bulletins themselves: the first format, drawn first.
constexpr int Bulletin_Format = 0;

// The format that `option` asks for, or -1; one drawn from the nights
// only for a program that keeps them (`nights`).
int Format_Named(std::string_view option, bool nights);
// A bulletin of the board's: the tables' or a chart's.
inline bool Is_Bulletin(const Format_Def& f) {
  return f.naming == Format_Naming::Bulletins || f.naming == Format_Naming::Charts;
}
// Whether `outputs` asks for a format drawn from the nights.
bool Nights_Asked(const Output_Options& outputs);
