/*
 * Runs a console against a scratch file and compares the exact bytes that reach it, as a terminal
 * and as redirected output. Captured opens the console on the file's descriptor, and Text()
 * flushes it before reading the file back. Redirected_Phase takes its steps one by one and is the
 * reference for the bulk call.
 */
#include "console.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// A console whose output lands in a scratch file.
struct Captured {
  // Must stay ahead of console, whose initializer needs the open file: members are initialized in
  // declaration order.
  std::FILE* file = std::tmpfile();
  Console console;
  explicit Captured(bool terminal) : console(Open_Console(File_Handle{fileno(file)}, terminal)) {}
  ~Captured() { std::fclose(file); }
  std::string Text() {
    Flush_Console(console);
    std::string text;
    char buffer[4096];
    std::rewind(file);
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
    return text;
  }
};

std::string Redirected_Phase(int64_t divisor) {
  Captured c(false);
  Progress_Phase phase = Start_Phase(divisor);
  for (int64_t k = 0; k <= divisor; ++k) Show_Progress(c.console, phase, k);
  return c.Text();
}

TEST(Console, RedirectedIndicatorWritesEachTextOnceAPhase) {
  EXPECT_EQ(Redirected_Phase(1), "000%100%");
  // Percentages round down: step 5 of 24 is 20.8 and shows 020%, while steps 2 and 3 give 8 and
  // 12, so 010% does not appear.
  EXPECT_EQ(Redirected_Phase(24), "000%020%050%070%100%");
  EXPECT_EQ(Redirected_Phase(0), "100%");  // a phase of one step
  EXPECT_EQ(Redirected_Phase(999), "000%010%020%030%040%050%060%070%080%090%100%");
  // A lead-in starts a new phase, which shows its texts again.
  Captured c(false);
  Progress_Phase phase = Start_Phase(99);
  Show_Progress_Steps(c.console, phase, 0, 100);
  Console_Write(c.console, "\nnext   ");
  Show_Progress_Steps(c.console, phase, 0, 100);
  std::string all = "000%010%020%030%040%050%060%070%080%090%100%";
  EXPECT_EQ(c.Text(), all + "\nnext   " + all);
}

TEST(Console, StepsInBulkEqualStepsOneByOne) {
  for (int64_t divisor : {0, 1, 7, 24, 99, 1000, 12345}) {
    Captured c(false);
    Progress_Phase phase = Start_Phase(divisor);
    // For divisors 0 and 1 this range is empty, as divisor / 3 is 0.
    Show_Progress_Steps(c.console, phase, 0, divisor / 3);
    Show_Progress_Steps(c.console, phase, divisor / 3, divisor + 1);
    EXPECT_EQ(c.Text(), Redirected_Phase(divisor)) << divisor;
  }
}

TEST(Console, RedirectedOutputHasNoControlSequences) {
  Captured c(false);
  Clear_Screen(c.console);
  Console_Printf(c.console, "Top %2d\n", 5);
  EXPECT_EQ(c.Text(), "Top  5\n");
}

TEST(Console, TerminalStepsBackFourColumnsAndSkipsRepeats) {
  Captured c(true);
  Clear_Screen(c.console);
  Console_Write(c.console, "\nLead-in...   ");
  Progress_Phase phase = Start_Phase(999);
  Show_Progress_Steps(c.console, phase, 0, 1000);
  // The lead-in is 13 characters, so the cursor goes from column 14 back to 10, and 000% covers
  // the last dot and the three blanks.
  std::string expected = "\x1b[H\x1b[2J\nLead-in...   \x1b[4D000%";
  for (int t = 1; t <= 10; ++t) {
    char text[8];
    std::snprintf(text, sizeof text, "%.3d%%", 10 * t);
    expected += std::string("\x1b[4D") + text;
  }
  EXPECT_EQ(c.Text(), expected);
}

TEST(Console, TerminalIndicatorNearTheLeftEdgePrintsAtTheCursor) {
  Captured c(true);
  // Leaves the cursor at column 3, too near the edge to go back four; after 000% it is at column 7
  // and can.
  Console_Write(c.console, "\rab");
  Progress_Phase phase = Start_Phase(1);
  Show_Progress_Steps(c.console, phase, 0, 2);
  EXPECT_EQ(c.Text(), "\rab000%\x1b[4D100%");
}

}  // namespace
