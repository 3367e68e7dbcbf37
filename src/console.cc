#include "console.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <new>

#include "percent.h"

namespace {

constexpr size_t Console_Buffer_Limit = 1 << 16;

// A console that cannot take output loses it; the run goes on.
void Send(Console& console, std::string_view bytes) {
  Write_File(console.out, bytes.data(), bytes.size());
}

void Emit(Console& console, std::string_view bytes) {
  if (console.terminal) {
    Send(console, bytes);
    return;
  }
  try {
    console.pending.append(bytes);
  } catch (const std::bad_alloc&) {
    // No room to buffer it: the console's text is not lost for that, and
    // a run is never stopped by its console.
    Flush_Console(console);
    Send(console, bytes);
    return;
  }
  if (console.pending.size() >= Console_Buffer_Limit) Flush_Console(console);
}

void Track_Columns(Console& console, std::string_view text) {
  for (char c : text) {
    if (c == '\n' || c == '\r')
      console.column = 1;
    else
      ++console.column;
  }
}

// Shows `percent` over the four columns before the cursor. A terminal is
// not sent the same text at the same place again; a redirected console gets
// a text only when it differs from the one before it in this phase, since a
// repeat there only adds bytes to a log.
void Indicator(Console& console, int percent) {
  char text[8];
  std::snprintf(text, sizeof text, "%.3d%%", percent);
  int at = console.column > 4 ? console.column - 4 : console.column;
  if (console.terminal) {
    if (at == console.indicator_column && percent == console.indicator_percent) return;
    if (at != console.column) Cursor_Left(console.out, 4);
    Send(console, text);
  } else {
    if (percent == console.indicator_percent) return;
    console.pending.append(text, 4);
    if (console.pending.size() >= Console_Buffer_Limit) Flush_Console(console);
  }
  console.indicator_column = at;
  console.indicator_percent = percent;
  console.column = at + 4;
}

}  // namespace

Console Open_Console(File_Handle out, bool terminal) {
  Console console;
  console.out = out;
  console.terminal = terminal;
  return console;
}

void Console_Write(Console& console, std::string_view text) {
  Emit(console, text);
  Track_Columns(console, text);
  console.indicator_percent = -1;
}

void Console_Printf(Console& console, const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (n < 0) return;
  if (static_cast<size_t>(n) < sizeof text) {
    Console_Write(console, std::string_view(text, n));
    return;
  }
  std::string big(static_cast<size_t>(n) + 1, '\0');
  va_start(args, format);
  std::vsnprintf(big.data(), big.size(), format, args);
  va_end(args);
  big.pop_back();
  Console_Write(console, big);
}

void Clear_Screen(Console& console) {
  if (console.terminal) Clear_Terminal(console.out);
  console.column = 1;
}

void Flush_Console(Console& console) {
  Send(console, console.pending);
  console.pending.clear();
}

Progress_Phase Start_Phase(int64_t divisor) {
  Progress_Phase phase;
  // The percentage never falls as the step rises, so each multiple of ten
  // holds on one run of steps, found by bisection with the exact formula.
  auto first_reaching = [divisor](int64_t percent) {
    int64_t low = 0, high = divisor + 1;
    while (low < high) {
      int64_t mid = low + (high - low) / 2;
      if (Progress_Percent(mid, divisor) >= percent)
        high = mid;
      else
        low = mid + 1;
    }
    return low;
  };
  for (int t = 0; t <= 10; ++t) {
    phase.first[t] = first_reaching(10 * t);
    phase.end[t] = first_reaching(10 * t + 1);
  }
  return phase;
}

void Show_Progress(Console& console, const Progress_Phase& phase, int64_t counter) {
  Show_Progress_Steps(console, phase, counter, counter + 1);
}

void Show_Progress_Steps(Console& console, const Progress_Phase& phase, int64_t from, int64_t to) {
  for (int t = 0; t <= 10; ++t) {
    int64_t lo = std::max(from, phase.first[t]);
    int64_t hi = std::min(to, phase.end[t]);
    if (lo < hi) Indicator(console, 10 * t);
  }
}
