// The options, and the warnings a run gives about its configuration: none of
// them touches a bulletin, and warnings change neither standard output nor
// any bulletin.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "board.h"
#include "reference.h"
#include "test_board.h"
#include "test_dir.h"
#include "test_text.h"

namespace {

// GoogleTest makes a new fixture for each TEST_F, so every test has a directory to itself, and the
// destructor removes it even when an ASSERT ends the test early.
struct Options : ::testing::Test {
  Test_Dir dir = Make_Test_Dir();
  ~Options() override { Remove_Test_Dir(dir); }
  // An ASSERT returns from the function it stands in, so this helper has to return void; on
  // failure it marks the test failed, but the caller goes on.
  void Sample_Board() { ASSERT_TRUE(Put_Board(dir, {}, 250)); }
  // Every file's name, bytes and modification time.
  std::vector<std::string> Snapshot() {
    std::vector<std::string> all;
    for (const std::string& name : Directory_Listing(dir)) {
      struct stat st {};
      stat(In(dir, name).c_str(), &st);
      // The time is kept down to the nanosecond so that a file written again with the same bytes
      // is noticed too. Names are part of each entry, so a file added or removed also makes two
      // snapshots differ.
      all.push_back(name + " " + std::to_string(st.st_mtim.tv_sec) + "." +
                    std::to_string(st.st_mtim.tv_nsec) + " " + Read_File(In(dir, name)));
    }
    return all;
  }
};

TEST_F(Options, HelpAndVersionTouchNothing) {
  Sample_Board();
  const std::vector<std::string> before = Snapshot();
  for (const char* option : {"--help", "-h"}) {
    Program_Result r = Run_With(dir, {option});
    EXPECT_EQ(r.status, 0);
    // Only the start is fixed, and the reference to the manual page is looked for separately, so
    // the rest of the help can change without touching this test.
    EXPECT_TRUE(r.output.starts_with(
        "usage: quintaro [--check | --strict] [--ansi] [--json FILE] [--html FILE]\n"));
    EXPECT_NE(r.output.find("man quintaro"), std::string::npos);
  }
  for (const char* option : {"--version", "-V"}) {
    Program_Result r = Run_With(dir, {option});
    EXPECT_EQ(r.status, 0);
    // Compared whole: the version line is all that is printed. The version is a string literal
    // from the build, joined to its neighbours when compiled.
    EXPECT_EQ(r.output, "quintaro " QUINTARO_VERSION "\n");
  }
  EXPECT_EQ(Snapshot(), before);
}

// A mistyped option, a word, or options that do not go together: named,
// with the usage line, status 2, and no file touched.
TEST_F(Options, UnknownArgumentsTouchNoFile) {
  Sample_Board();
  const std::vector<std::string> before = Snapshot();
  struct Case {
    std::vector<std::string> arguments;
    std::string wrong;
  };
  // The message names the argument that is wrong where it stands: "--help" is accepted alone but
  // is unknown after "--check", and what follows "--help" is itself refused. Two options that
  // exclude each other are named in the order given, even with another between them, as the last
  // case shows.
  const Case cases[] = {
      {{"--chek"}, "unknown argument '--chek'"},
      {{"check"}, "unknown argument 'check'"},
      {{"--help", "x"}, "unknown argument 'x'"},
      {{"--check", "--help"}, "unknown argument '--help'"},
      {{"--check", "--check"}, "--check given twice"},
      {{"--strict", "--strict"}, "--strict given twice"},
      {{"--strict", "-s"}, "unknown argument '-s'"},
      // A strict check would say a run completes that a strict run would not.
      {{"--check", "--strict"}, "--check and --strict do not go together"},
      {{"--strict", "--ansi", "--check"}, "--strict and --check do not go together"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wrong);
    Program_Result r = Run_With(dir, c.arguments);
    // Status 2 sets a wrong command line apart from a run that stops, which gives 1. The message
    // and usage go to standard error, leaving standard output empty.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(r.errors,
              "quintaro: " + c.wrong +
                  "\nusage: quintaro [--check | --strict] [--ansi] [--json FILE] [--html FILE]\n");
  }
  // One comparison after the loop covers all the cases, since none of them is meant to write and
  // nothing is put back in between.
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(Options, CheckSaysWhatARunWouldDoAndWritesNothing) {
  Sample_Board();
  const std::vector<std::string> before = Snapshot();
  Program_Result r = Run_With(dir, {"--check"});
  EXPECT_EQ(r.status, 0);
  // The report is compared whole, so any change to its wording or spacing has to be made here too.
  // The default mode puts the four tables in one bulletin, which is why only TOP1 is listed.
  EXPECT_EQ(r.output,
            "Users file:  USERS, 250 records\n"
            "Mode:        together (all four tables in TOP1)\n"
            "Sizes:       20 cities, 10 users per table\n"
            "Colours:     screen @X1F (white on blue), frame @X17 (grey on blue),\n"
            "             titles @X15 (magenta on blue), data @X1C (bright red on blue)\n"
            "Left out:    USER1, 0 records\n"
            "             USER2, 0 records\n"
            "             USER3, 0 records\n"
            "             USER4, 0 records\n"
            "             USER5, 0 records\n"
            "Bulletins:   TOP1\n"
            "A run would complete.\n");
  // The default configuration gives no warnings.
  EXPECT_EQ(r.errors, "");
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(Options, CheckOfWhatWouldStop) {
  struct Case {
    const char* what;
    std::vector<std::string> config;  // empty: no QUINTARO.CFG
    // Each text must appear somewhere in the report. The last one also decides the status
    // expected, so the closing verdict has to stay last.
    std::vector<std::string> says;
  };
  // Two mistakes at once: the colour is only a warning, the absent users file stops the run. Both
  // must be reported, and the status is that of the stop, 1, not the 3 of a run that completes
  // with warnings.
  std::vector<std::string> misspelt = Default_Config_Lines();
  misspelt[Data_Line] = "BLUE BREDD";
  misspelt[Path_Line] = "GONE";
  // The run would read its users from the very file it is to write as a bulletin.
  std::vector<std::string> users_named_top1 = Default_Config_Lines();
  users_named_top1[Path_Line] = "TOP1";
  const Case cases[] = {
      {"no configuration",
       {},
       {"There is no QUINTARO.CFG: a run would write the default one; checked with it.\n",
        "Users file:  USERS, 250 records\n", "A run would complete.\n"}},
      {"a misspelt colour and no users file",
       misspelt,
       {"QUINTARO.CFG:13: \"BREDD\" as the data foreground: no such colour",
        "A run would stop: Cannot open GONE or GONE not found!\n"}},
      {"the users file named as a bulletin",
       users_named_top1,
       {"A run would stop: Cannot create TOP1!\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A directory for each case, because the cases differ in which files exist; the fixture's own
    // stays empty here.
    Test_Dir d = Make_Test_Dir();
    Board_Options board;
    board.records = 250;
    ASSERT_TRUE(Write_Board(In(d, "USERS"), board));
    // TOP1 is a proper users file in every case, so when the configuration names it, it can be
    // opened and read, and what stops the run is its name.
    ASSERT_TRUE(Write_Board(In(d, "TOP1"), board));
    // With no configuration the file is left out, and the comparison of listings below then shows
    // that the check did not create the default one.
    if (!c.config.empty()) Write_File(In(d, "QUINTARO.CFG"), Config_Text(c.config));
    std::vector<std::string> listing = Directory_Listing(d);
    std::string top1 = Read_File(In(d, "TOP1"));
    Program_Result r = Run_With(d, {"--check"});
    // The first case ends with "A run would complete.", so it expects 0 although there is no
    // configuration.
    EXPECT_EQ(r.status, c.says.back().starts_with("A run would stop") ? 1 : 0);
    for (const std::string& s : c.says) EXPECT_NE(r.output.find(s), std::string::npos) << r.output;
    EXPECT_EQ(Directory_Listing(d), listing);
    EXPECT_EQ(Read_File(In(d, "TOP1")), top1);
    Remove_Test_Dir(d);
  }
}

// A strict run with any warning stops before it writes anything; the check
// gives 3 for a run that would complete with warnings. A byte-order mark is
// skipped (the run reads the path after it) but warned about.
TEST_F(Options, StrictRunsStopAndTheCheckTellsWarningsApart) {
  Sample_Board();
  // Bulletins from before, so that a strict run that wrote any of them would show in the snapshot.
  for (const char* name : {"TOP1", "TOP2", "TOP3", "TOP4"}) Write_File(In(dir, name), "old");
  const std::string clean = Config_Text(Default_Config_Lines());
  std::vector<std::string> blanks = Default_Config_Lines();
  for (int k = Excluded_Line; k < Excluded_Line + 5; ++k) blanks[k] = "";
  // The copy is made here, before either is changed, so each of the two has only its own mistake.
  std::vector<std::string> on_itself = Default_Config_Lines(), misspelt = on_itself;
  on_itself[Data_Line] = "BLUE BLUE";
  misspelt[Titles_Line] = "BLUE YELOW";
  struct Case {
    const char* what;
    std::string config;
    std::string warning;  // none: a clean configuration
  };
  const Case cases[] = {
      {"a clean configuration", clean, ""},
      {"a byte-order mark", "\xEF\xBB\xBF" + clean,
       "QUINTARO.CFG:1: a UTF-8 byte-order mark: skipped: save the file as plain text to remove "
       "it\n"},
      {"lines 2 to 6 left blank", Config_Text(blanks),
       "QUINTARO.CFG:6: a blank line after the users file path"},
      {"a colour on itself", Config_Text(on_itself),
       "QUINTARO.CFG:13: \"BLUE BLUE\" as the data colours: the same colour on itself"},
      {"a misspelt colour", Config_Text(misspelt), "QUINTARO.CFG:12: \"YELOW\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write_File(In(dir, "QUINTARO.CFG"), c.config);
    Program_Result check = Run_With(dir, {"--check"});
    EXPECT_EQ(check.status, c.warning.empty() ? 0 : 3) << check.output;
    // The check gives its warnings in its report on standard output; the strict run below gives
    // the same ones on standard error.
    EXPECT_NE(check.output.find(c.warning), std::string::npos) << check.output;
    // Taken anew for each case, after the configuration is written and before the strict run, so
    // that only what the strict run does can make a difference.
    const std::vector<std::string> before = Snapshot();
    Program_Result strict = Run_With(dir, {"--strict"});
    // A strict run without warnings completes and writes its bulletins, so the checks for an
    // untouched directory do not apply to it.
    if (c.warning.empty()) {
      EXPECT_EQ(strict.status, 0);
      continue;
    }
    EXPECT_EQ(strict.status, 1);
    EXPECT_NE(strict.errors.find(c.warning), std::string::npos) << strict.errors;
    EXPECT_TRUE(strict.output.ends_with("QUINTARO.CFG has mistakes: nothing written.\n"))
        << strict.output;
    EXPECT_EQ(Snapshot(), before);
  }
  // A users file with part of a record: a warning too, so a strict run stops.
  Write_File(In(dir, "QUINTARO.CFG"), clean);
  // The configuration was made clean first, so the four bytes of "part" are the only cause for a
  // warning. The closing message still speaks of QUINTARO.CFG, though the mistake is in the users
  // file.
  Write_File(In(dir, "USERS"), Read_File(In(dir, "USERS")) + "part");
  const std::vector<std::string> before = Snapshot();
  Program_Result strict = Run_With(dir, {"--strict"});
  EXPECT_EQ(strict.status, 1);
  EXPECT_NE(strict.errors.find("its last 4 bytes are no whole record"), std::string::npos);
  EXPECT_TRUE(strict.output.ends_with("QUINTARO.CFG has mistakes: nothing written.\n"));
  EXPECT_EQ(Snapshot(), before);
  // Puts back a users file of whole records. This has to come before the configuration is written,
  // because setting up the board writes a QUINTARO.CFG too and would replace the one with the
  // mark.
  Sample_Board();
  // Past the mark, the path is read as the sysop wrote it.
  Write_File(In(dir, "QUINTARO.CFG"), "\xEF\xBB\xBF" + clean);
  Program_Result r = Run_Program(dir);
  EXPECT_EQ(r.status, 0);
  // Finding the 250 users shows that the mark was not taken as part of the path: with it, the name
  // would match no file.
  EXPECT_NE(r.output.find("250 users found."), std::string::npos) << r.output;
}

// Each mistake gives its warning on standard error, and standard output and
// the bulletins are what they were before there were warnings: the same as
// the step-by-step reference run's.
TEST(Warnings, GoToStandardErrorAndChangeNothingElse) {
  struct Case {
    // An index into the default lines, by the named constants; the number in the warning is the
    // line's place in the file, counted from 1.
    int line;
    std::string text, warning;
  };
  // Several texts are chosen by the width of their field: "100" fills all 3 characters, the
  // letters A to X all 24, and "SEPARATELY" has 10, of which the first 8 are read as the mode. The
  // blank lines are passed over, and the one among the excluded names moves every later line one
  // place early.
  const Case cases[] = {
      {Data_Line, "BLUE BREDD",
       "QUINTARO.CFG:13: \"BREDD\" as the data foreground: no such colour"},
      {Cities_Line, "100",
       "QUINTARO.CFG:7: \"100\" takes all 3 characters of the cities table size"},
      {Mode_Line, "SEPARATELY",
       "QUINTARO.CFG:9: \"SEPARATE\" is the first 8 characters of the mode"},
      {Users_Line, "abc", "QUINTARO.CFG:8: \"abc\" as the users table size: not a number"},
      {Excluded_Line, "ABCDEFGHIJKLMNOPQRSTUVWX",
       "QUINTARO.CFG:2: \"ABCDEFGHIJKLMNOPQRSTUVWX\" takes all 24"},
      {Excluded_Line, "",
       "QUINTARO.CFG:2: a blank line after the users file path: passed over, so every later "
       "line is read one place early: write a name that no user has, such as NOBODY, on each "
       "of lines 2 to 6\n"},
      {Border_Line, "  ", "QUINTARO.CFG:11: a blank line among the colours: passed over"},
      {Titles_Line, "RED RED",
       "QUINTARO.CFG:12: \"RED RED\" as the titles colours: the same colour on itself"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Each case starts again from the defaults and changes one line, so the warning can only come
    // from that line.
    std::vector<std::string> lines = Default_Config_Lines();
    lines[c.line] = c.text;
    Test_Dir fast = Make_Test_Dir(), reference = Make_Test_Dir();
    // The set-up takes the directory as its argument, so the program and the reference start from
    // the same configuration and the same 300 records.
    Both_Runs both = Run_Both(fast, reference, [&lines](const Test_Dir& d) {
      Write_File(In(d, "QUINTARO.CFG"), Config_Text(lines));
      Board_Options board;
      board.records = 300;
      // An ASSERT would only leave the lambda, so a board that cannot be written ends the whole
      // test program instead.
      if (!Write_Board(In(d, "USERS"), board)) std::abort();
    });
    const Program_Result& r = both.program;
    const Reference_Result& ref = both.reference;
    EXPECT_NE(r.errors.find(c.warning), std::string::npos) << r.errors;
    // The reference's console text has no warnings in it, so a warning that strayed to standard
    // output would fail here.
    EXPECT_EQ(r.output, ref.console);
    // All four names are compared, because the number of bulletins depends on the case: the
    // default mode writes TOP1 alone, while the "SEPARATELY" case is read as the mode with a
    // bulletin for each table.
    for (const char* name : {"TOP1", "TOP2", "TOP3", "TOP4"})
      EXPECT_EQ(Read_File(In(fast, name)), Read_File(In(reference, name))) << name;
    Remove_Test_Dir(fast);
    Remove_Test_Dir(reference);
  }
}

}  // namespace
