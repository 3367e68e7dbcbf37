// The files of a run, in the order they are made and put in place: each
// set's bulletins, then each other format's files (file_formats.h), each
// saying what it draws and where it goes. Both programs make the same list
// from their bases, the configuration's mode and the command line.
#pragma once

#include <string>
#include <vector>

#include "output_options.h"
#include "run_entry.h"

// For `bases` (TOP; or each period's --out, in order), in SEPARATE mode
// (`separate`) or TOGETHER, with what `outputs` asks for.
std::vector<Run_Entry> Run_List(const std::vector<std::string>& bases, bool separate,
                                const Output_Options& outputs);
