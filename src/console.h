// The operator's console: standard output only, never the keyboard.
//
// On a terminal every text goes out at once; the screen is cleared and the
// progress indicator steps back four columns through the system layer, by a
// column count the program keeps itself. Redirected, output is
// fully buffered, carries no control sequence and holds each indicator text
// of a phase once, in run order: 000%010%...100%.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform.h"

struct Console {
  File_Handle out;
  bool terminal = false;
  std::string pending;  // buffered output when not a terminal
  int column = 1;       // where the next character goes, from 1
  // The indicator text last sent in this phase and the column it starts at,
  // so that it is not sent again.
  int indicator_column = 0;
  int indicator_percent = -1;
};

Console Open_Console(File_Handle out, bool terminal);
void Console_Write(Console& console, std::string_view text);
// Formats with one of the program's own templates; never outside text.
void Console_Printf(Console& console, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
void Clear_Screen(Console& console);
void Flush_Console(Console& console);

// One phase of a report: steps 0 .. divisor, each announced before its work.
// The percentage only takes a multiple of ten on a few runs of steps, so
// those runs are found once and a step costs nothing outside them.
struct Progress_Phase {
  int64_t first[11];  // the first step whose percentage is 10 * t
  int64_t end[11];    // one past the last
};

Progress_Phase Start_Phase(int64_t divisor);
// The indicator for step `counter`: "ddd%" over the four columns before the
// cursor when the percentage is a multiple of ten, nothing otherwise.
void Show_Progress(Console& console, const Progress_Phase& phase, int64_t counter);
// The same for every step in [from, to), in order.
void Show_Progress_Steps(Console& console, const Progress_Phase& phase, int64_t from, int64_t to);
