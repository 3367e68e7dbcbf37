// A fifth table in the test build only (tests/five/extra_rankings.h, the
// users with the most posts, a count at the spare offset 115): the run, the
// tracking of its new files and the period program take it from its one
// definition, and the four tables stay byte for byte as they were.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "board.h"
#include "civil_date.h"
#include "period_helpers.h"
#include "platform.h"
#include "test_board.h"
#include "test_dir.h"
#include "test_text.h"
#include "users_writer.h"

namespace {

constexpr int Posts_Offset = 115;

// Gives every record of the users file `posts(r)` posts.
void Put_Posts(const Test_Dir& dir, int16_t (*posts)(int64_t, int), int night = 0) {
  std::string bytes = Read_File(In(dir, "USERS"));
  for (size_t r = 0; r * 400 < bytes.size(); ++r) {
    std::string record = bytes.substr(r * 400, 400);
    Put_Count(record, Posts_Offset, posts(static_cast<int64_t>(r), night));
    bytes.replace(r * 400, 400, record);
  }
  Write_File(In(dir, "USERS"), bytes);
}

int16_t Posts(int64_t r, int night) {
  return static_cast<int16_t>(r * 37 % 500 + (r % 4 == 0 ? night * (r % 9) : 0));
}

Test_Dir Board_Dir(int64_t records, const std::string& mode) {
  Test_Dir dir = Make_Test_Dir();
  if (!Put_Board(dir, {{Mode_Line, mode}}, records)) std::abort();
  Put_Posts(dir, Posts);
  return dir;
}

// The counts of the rows of a document's table.
std::vector<int> Counts(const nlohmann::json& table) {
  std::vector<int> counts;
  for (const nlohmann::json& row : table["rows"]) counts.push_back(row["count"]);
  return counts;
}

TEST(FiveRankings, TheRunTakesAFifthTableFromItsDefinition) {
  Test_Dir four = Board_Dir(300, "SEPARATE"), five = Board_Dir(300, "SEPARATE");
  ASSERT_EQ(Run_Program(four).status, 0);
  Program_Result r = Run_With(five, QUINTARO_FIVE_BINARY, {"--json", "t.json"});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("Calculating the Top 10 Posters"), std::string::npos);
  std::map<std::string, std::string> a = Files(four), b = Files(five);
  for (const char* name : {"TOP1", "TOP2", "TOP3", "TOP4"}) EXPECT_EQ(a[name], b[name]) << name;
  EXPECT_EQ(a.count("TOP5"), 0u);
  EXPECT_NE(Table_Title(b["TOP5"]).find("Top 10 Posters - Sorted by Posts"), std::string::npos);
  // Parsed only: the schema is the shipped programs', with four tables.
  nlohmann::json doc = nlohmann::json::parse(b["t.json"]);
  ASSERT_EQ(doc["tables"].size(), 5u);
  EXPECT_EQ(doc["tables"][4]["kind"], "posters");
  // The most posts first: 499 is the most that Posts gives.
  std::vector<int> counts = Counts(doc["tables"][4]);
  ASSERT_EQ(counts.size(), 10u);
  EXPECT_EQ(counts[0], 499);
  for (size_t k = 1; k < counts.size(); ++k) EXPECT_GE(counts[k - 1], counts[k]);
  EXPECT_NE(b["TOP5"].find("000499"), std::string::npos);
  // All in one bulletin, after the callers.
  Test_Dir together = Board_Dir(300, "TOGETHER");
  ASSERT_EQ(Run_With(together, QUINTARO_FIVE_BINARY, {}).status, 0);
  EXPECT_EQ(Files(together).count("TOP2"), 0u);
  EXPECT_NE(Read_File(In(together, "TOP1")).find("Top 10 Posters"), std::string::npos);
  for (const Test_Dir* d : {&four, &five, &together}) Remove_Test_Dir(*d);
}

// Interrupted with every format asked for, twelve new files a run, each
// tracked in a slot of its own: as the first, the seventh and the last
// file's name is resolved (the ones before it made), and while the threads
// read and rank; none is left behind. Once the files are complete the
// interrupt is ignored and the run completes.
TEST(FiveRankings, AnInterruptedRunLeavesNoneOfItsNewFiles) {
  Test_Dir dir = Board_Dir(140000, "SEPARATE");
  const std::vector<std::string> arguments = {"--ansi", "--json", "t.json", "--html", "t.html"};
  ASSERT_EQ(Run_With(dir, QUINTARO_FIVE_BINARY, arguments).status, 0);
  const std::vector<std::string> listing = Directory_Listing(dir);
  EXPECT_EQ(listing.size(), 2u + 10u + 2u);
  for (const char* point : {"after_resolving:0", "after_resolving:6", "after_resolving:11",
                            "workers_started:0", "workers_started:1", "before_replacing:0"}) {
    SCOPED_TRACE(point);
    // On one core the run starts no thread.
    if (std::string_view(point).starts_with("workers") && Available_Cores() < 2) continue;
    Signalled_Run run = Signal_At(dir, QUINTARO_FIVE_BINARY, arguments, point, SIGINT);
    ASSERT_TRUE(run.stopped) << run.result.output;
    bool complete = std::string_view(point).starts_with("before_replacing");
    EXPECT_EQ(run.result.status, complete ? 0 : 128 + SIGINT);
    EXPECT_EQ(Directory_Listing(dir), listing);
  }
  Remove_Test_Dir(dir);
}

TEST(FiveRankings, ThePeriodProgramKeepsAndRanksTheFifthCount) {
  Test_Dir four = Make_Test_Dir(), five = Make_Test_Dir();
  for (int night = 0; night < 2; ++night) {
    std::vector<std::string> arguments = {"week", "--date", night ? "2026-12-22" : "2026-12-21"};
    for (const Test_Dir* d : {&four, &five}) {
      Write_Period_Config(*d, 5, 5);
      Write_Board(*d, Small_Board(night));
      Put_Posts(*d, Posts, night);
    }
    ASSERT_EQ(Run_Period(four, arguments).status, 0);
    arguments.insert(arguments.end(), {"--json", "p.json"});
    Program_Result r = Run_With(five, QUINTARO_PERIOD_FIVE_BINARY, arguments);
    ASSERT_EQ(r.status, 0) << r.output;
  }
  std::map<std::string, std::string> a = Files(four), b = Files(five);
  for (const char* name : {"WEEK1", "WEEK2", "WEEK3", "WEEK4"}) EXPECT_EQ(a[name], b[name]) << name;
  // The night's new posts: records 0, 4, 8, ... gained r % 9 each, the most
  // (8) on records 8 and 26 (excluded names aside).
  EXPECT_NE(Table_Title(b["WEEK5"]).find("Posters - This Week"), std::string::npos);
  nlohmann::json doc = nlohmann::json::parse(b["p.json"]);
  std::vector<int> counts = Counts(doc["periods"][0]["tables"][4]);
  ASSERT_FALSE(counts.empty());
  EXPECT_EQ(counts[0], 8);
  // Kept in the history as a column of its own.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(In(five, "QUINTARO.DB").c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, "SELECT posts, was_posts FROM changes", nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  Remove_Test_Dir(four);
  Remove_Test_Dir(five);
}

// A history kept by the four-table build gets the fifth count from the
// night the five-table build first records: its period starts then, so
// the week's posts before it are none, and the next night's are what was
// posted. The four-table build then refuses the history it cannot keep
// whole.
TEST(FiveRankings, AnOlderHistoryTakesTheFifthCountFromTonight) {
  Test_Dir dir = Make_Test_Dir(), alone = Make_Test_Dir();
  auto night_of = [](int night) { return Iso_Text(Day_Number(Civil_Date{2026, 12, 21}) + night); };
  for (int night = 0; night < 4; ++night) {
    SCOPED_TRACE(night);
    for (const Test_Dir* d : {&dir, &alone}) {
      Write_Period_Config(*d, 5, 5);
      Write_Board(*d, Small_Board(night));
      Put_Posts(*d, Posts, night);
    }
    std::vector<std::string> arguments = {"week", "--date", night_of(night), "--json", "p.json"};
    Program_Result r = night < 2 ? Run_With(dir, QUINTARO_PERIOD_BINARY, arguments)
                                 : Run_With(dir, QUINTARO_PERIOD_FIVE_BINARY, arguments);
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_EQ(Run_With(alone, QUINTARO_PERIOD_BINARY, arguments).status, 0);
    if (night < 2) continue;
    // The four tables are as the four-table build writes them.
    std::map<std::string, std::string> a = Files(dir), b = Files(alone);
    for (const char* name : {"WEEK1", "WEEK2", "WEEK3", "WEEK4"})
      EXPECT_EQ(a[name], b[name]) << name;
    std::vector<int> counts = Counts(nlohmann::json::parse(a["p.json"])["periods"][0]["tables"][4]);
    if (night == 2) {
      EXPECT_TRUE(counts.empty());
      EXPECT_NE(a["WEEK5"].find("No posts in this period"), std::string::npos);
    } else {
      ASSERT_FALSE(counts.empty());
      EXPECT_EQ(counts[0], 8);
    }
  }
  Write_Board(dir, Small_Board(4));
  std::map<std::string, std::string> before = Files(dir);
  for (std::vector<std::string> arguments :
       {std::vector<std::string>{"week", "--date", night_of(4)},
        std::vector<std::string>{"forget", night_of(3)}}) {
    Program_Result r = Run_With(dir, QUINTARO_PERIOD_BINARY, arguments);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("Cannot use the history QUINTARO.DB: it keeps counts this program "
                            "does not know (posts)!"),
              std::string::npos)
        << r.output;
  }
  before.erase(".stdout");
  before.erase(".stderr");
  std::map<std::string, std::string> after = Files(dir);
  after.erase(".stdout");
  after.erase(".stderr");
  EXPECT_EQ(after, before);
  Remove_Test_Dir(dir);
  Remove_Test_Dir(alone);
}

// What a sysop reads names the build's own tables: the four-table build's
// texts with its four for five and its fifth template named (the lines
// wrapped again), and nothing of four left.
TEST(FiveRankings, TheUsageAndTheChecksNameTheFiveTables) {
  auto as_five = [](std::string text) {
    for (const auto& [four, five] :
         {std::pair{"all four tables", "all five tables"},
          std::pair{"TOP1 to TOP4", "TOP1 to TOP5"}, std::pair{"NAME1 to NAME4", "NAME1 to NAME5"},
          std::pair{"CALLERS.TPL); one without keeps its frame",
                    "CALLERS.TPL, POSTS.TPL); one without\n             keeps its frame"},
          std::pair{
              "CALLERS.TPL, CHART.TPL); one without\n             keeps its frame",
              "CALLERS.TPL, POSTS.TPL, CHART.TPL); one\n             without keeps its frame"}}) {
      for (size_t at = text.find(four); at != std::string::npos; at = text.find(four, at))
        text.replace(at, std::string(four).size(), five);
    }
    return text;
  };
  auto no_four = [](const Program_Result& r) {
    for (const char* four : {"four", "TOP4)", "TOP4:", "NAME4"}) {
      EXPECT_EQ(r.output.find(four), std::string::npos) << four << " in\n" << r.output;
      EXPECT_EQ(r.errors.find(four), std::string::npos) << four << " in\n" << r.errors;
    }
  };
  Test_Dir dir = Board_Dir(300, "SEPARATE");
  for (const auto& [program, five_program] :
       {std::pair{QUINTARO_BINARY, QUINTARO_FIVE_BINARY},
        std::pair{QUINTARO_PERIOD_BINARY, QUINTARO_PERIOD_FIVE_BINARY}}) {
    Program_Result four = Run_With(dir, program, {"--help"});
    Program_Result five = Run_With(dir, five_program, {"--help"});
    ASSERT_EQ(five.status, 0) << five_program;
    EXPECT_NE(five.output, four.output);
    EXPECT_EQ(five.output, as_five(four.output));
    no_four(five);
  }
  // Each check in each mode, and the warning of a mode word neither.
  struct Case {
    const char* mode;
    std::string program;
    std::vector<std::string> arguments;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"SEPARATE",
       QUINTARO_FIVE_BINARY,
       {"--check"},
       {"Mode:        separate (one table in each of TOP1 to TOP5)\n",
        "Bulletins:   TOP1 TOP2 TOP3 TOP4 TOP5\n"}},
      {"TOGETHER",
       QUINTARO_FIVE_BINARY,
       {"--check"},
       {"Mode:        together (all five tables in TOP1)\n"}},
      {"BOTH",
       QUINTARO_FIVE_BINARY,
       {"--check"},
       {"QUINTARO.CFG:9: \"BOTH\" is neither SEPARATE nor TOGETHER: it gives the together mode "
        "(all five tables in TOP1): write SEPARATE or TOGETHER\n"}},
      {"SEPARATE",
       QUINTARO_PERIOD_FIVE_BINARY,
       {"week", "--check"},
       {"Mode:        separate (one table in each of a period's five bulletins)\n",
        "Bulletins:   WEEK1 WEEK2 WEEK3 WEEK4 WEEK5\n"}},
      {"TOGETHER",
       QUINTARO_PERIOD_FIVE_BINARY,
       {"week", "--check"},
       {"Mode:        together (all five tables in a period's first bulletin)\n"}},
      {"SEPARATE",
       QUINTARO_PERIOD_FIVE_BINARY,
       {"week", "--out", "Top"},
       {"--out Top would write Top1 to Top5, quintaro's own bulletins\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode + (" " + c.program) + " " + c.arguments.back());
    std::vector<std::string> lines = Default_Config_Lines();
    lines[Mode_Line] = c.mode;
    Write_File(In(dir, "QUINTARO.CFG"), Config_Text(lines));
    Program_Result r = Run_With(dir, c.program, c.arguments);
    for (const std::string& line : c.lines)
      EXPECT_NE((r.errors + r.output).find(line), std::string::npos) << line << "in\n"
                                                                     << r.errors << r.output;
    no_four(r);
  }
  Remove_Test_Dir(dir);
}

}  // namespace
