/*
 * Pins down which command lines Parse_Period_Arguments takes and what it makes of them. One test
 * reads the fields of accepted lines, the other runs a table of refused ones; both go through
 * Parse, which supplies the program name.
 */
#include "period_options.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

Period_Options Parse(std::vector<const char*> args) {
  // The parser starts at argv[1], so a program name must fill the first place. `args` is a copy:
  // the caller's row stays as it was.
  args.insert(args.begin(), "quintaro-period");
  return Parse_Period_Arguments(static_cast<int>(args.size()), args.data());
}

TEST(PeriodOptions, PeriodsNamesAndDates) {
  Period_Options o = Parse({"week"});
  EXPECT_EQ(o.action, Period_Options::Run);
  // ASSERT, not EXPECT: periods[0] below must exist.
  ASSERT_EQ(o.periods.size(), 1u);
  EXPECT_EQ(o.periods[0].out, "WEEK");
  EXPECT_EQ(o.keep, 400);
  EXPECT_FALSE(o.dated);
  EXPECT_EQ(Parse({"month"}).periods[0].out, "MONTH");
  // 366 is the largest count, and its default name fills all 7 characters. A --keep below the
  // period's days is accepted.
  o = Parse({"days", "366", "--date", "2026-02-03", "--keep", "30"});
  EXPECT_EQ(o.action, Period_Options::Run);
  EXPECT_EQ(o.periods[0].kind, Period_Kind::Days);
  EXPECT_EQ(o.periods[0].days, 366);
  EXPECT_EQ(o.periods[0].out, "DAYS366");
  EXPECT_TRUE(o.dated);
  EXPECT_EQ(o.date.month, 2);
  EXPECT_EQ(o.keep, 30);
  // An --out before any period is held for the first one; this name also has the full 7
  // characters.
  EXPECT_EQ(Parse({"--out", "Hot_7-d", "days", "7"}).periods[0].out, "Hot_7-d");
  // The --out belongs to month, the period just before it; the periods on either side keep their
  // defaults.
  o = Parse({"week", "month", "--out", "MON", "days", "30"});
  ASSERT_EQ(o.periods.size(), 3u);
  EXPECT_EQ(o.periods[0].out, "WEEK");
  EXPECT_EQ(o.periods[1].out, "MON");
  EXPECT_EQ(o.periods[2].out, "DAYS30");
  o = Parse({"week", "--users", "backup/USERS.2026-11-02", "--week-start", "sunday"});
  EXPECT_EQ(o.users, "backup/USERS.2026-11-02");
  EXPECT_TRUE(o.periods[0].week_from_sunday);
  EXPECT_FALSE(Parse({"week", "--week-start", "monday"}).periods[0].week_from_sunday);
  EXPECT_EQ(Parse({"week", "--help"}).action, Period_Options::Help);
  EXPECT_EQ(Parse({"-V"}).action, Period_Options::Version);
  EXPECT_EQ(Parse({"week", "--check"}).action, Period_Options::Check);
  EXPECT_EQ(Parse({"week", "--out", "TOPS"}).periods[0].out, "TOPS");
  EXPECT_EQ(Parse({"week", "--json", "TOP5", "--html", "TOP1.HTML"}).action, Period_Options::Run);
  // A board's name may look like an option.
  EXPECT_EQ(Parse({"week", "--board", "-=Night Owl=-"}).outputs.board, "-=Night Owl=-");
  // The temporary string lives until the end of the whole expression, so its c_str() outlasts the
  // parse. 60 characters pass, 61 do not.
  EXPECT_EQ(Parse({"week", "--board", std::string(60, 'x').c_str()}).outputs.board.size(), 60u);
  EXPECT_EQ(Parse({"week", "--board", std::string(61, 'x').c_str()}).action,
            Period_Options::Usage_Error);
}

TEST(PeriodOptions, WrongCommandLinesAreRefused) {
  // Keep each row to one mistake: the loop checks that a row is refused, not why, so a second
  // mistake would hide the first being accepted.
  std::vector<std::vector<const char*>> wrong = {
      {},
      {"year"},
      {"week", "week"},                               // both WEEK1
      {"week", "--out", "A", "month", "--out", "a"},  // one name on a DOS disk
      {"week", "--out", "A", "--out", "B"},
      {"week", "month", "days", "7", "days", "30", "days", "1"},  // five
      {"days"},
      {"days", "0"},
      {"days", "367"},
      {"days", "7x"},
      {"week", "--out"},
      {"week", "--out", "TOOLONG8"},  // with its digit no DOS name
      {"week", "--out", "A.B"},
      {"week", "--out", "../X"},
      {"week", "--out", "COM"},  // COM1 is the serial port
      {"week", "--out", "lpt"},
      {"week", "--date", "2026-02-30"},
      {"week", "--date", "yesterday"},
      {"week", "--keep", "0"},
      {"week", "--keep", "-3"},
      {"week", "--verbose"},
      {"week", "--users"},
      {"week", "--week-start", "friday"},
      {"week", "--json", "top1"},         // quintaro's
      {"week", "--html", "../bbs/TOP4"},  // another board's
      {"week", "--json", "Top2.ans"},
      {"week", "--strict", "--strict"},
      {"week", "--check", "--check"},
      {"week", "--board"},
      {"week", "--board", ""},
      {"week", "--board", " Padded"},
      {"week", "--board", "Tab\tBoard"},
      {"week", "--board", "Caf\xc3\xa9"},  // not ASCII: not the same bytes in CP437
      {"week", "--board", "A", "--board", "B"},
      {"week", "--out", "TOP"},  // quintaro's own TOP1 to TOP4, any case
      {"--out", "tOp", "month"},
      {"week", "--check", "--strict"},
  };
  for (const auto& args : wrong) {
    Period_Options o = Parse(args);
    // back() on the empty row would be undefined, so that row gets a label of its own.
    EXPECT_EQ(o.action, Period_Options::Usage_Error) << (args.empty() ? "(none)" : args.back());
    EXPECT_FALSE(o.error.empty());
  }
}

}  // namespace
