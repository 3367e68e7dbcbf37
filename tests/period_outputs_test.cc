// quintaro-period's tables in the other formats: the same rows as its
// bulletins, each period's with what it covers.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "json_documents.h"
#include "period_helpers.h"
#include "test_dir.h"
#include "test_text.h"

namespace {

// Runs the period program on fixture boards in temporary directories and compares the tables it
// leaves as bulletins, JSON, HTML and template-drawn text. Each test first writes a config and a
// board, and where earlier nights matter it records them in date order, because a period's figures
// and movement depend on what the history already holds. File snapshots taken by name then serve
// as evidence, either between two directories with the same past or before and after a refused
// run. Movement_Cell reads the movement out of a framed row so that it can be set against the
// other formats.
TEST(PeriodOutputs, EachPeriodsTablesInEveryFormat) {
  Test_Dir with = Make_Test_Dir(), without = Make_Test_Dir();
  for (const Test_Dir* d : {&with, &without}) {
    Write_Period_Config(*d, 5, 5);
    Write_Board(*d, Small_Board(0));
    ASSERT_EQ(Run_Period(*d, {"week", "month", "--date", "2026-12-21"}).status, 0);
    // The second night's board goes in only after the first night is recorded, so both directories
    // enter the compared run with the same history and the same new counts.
    Write_Board(*d, Small_Board(1));
  }
  Program_Result r = Run_Period(with, {"week", "month", "--date", "2026-12-22", "--ansi", "--json",
                                       "p.json", "--html", "p.html", "--board", "The Keep"});
  ASSERT_EQ(r.status, 0) << r.output << r.errors;
  ASSERT_EQ(Run_Period(without, {"week", "month", "--date", "2026-12-22"}).status, 0);
  std::map<std::string, std::string> a = Files(with), b = Files(without);
  // The first and last table of each period must be identical with and without the extra formats,
  // so asking for them cannot alter the plain bulletins.
  for (const char* name : {"WEEK1", "WEEK4", "MONTH1", "MONTH4"}) {
    EXPECT_EQ(a[name], b[name]) << name;
    EXPECT_TRUE(a.count(std::string(name) + ".ANS")) << name;
  }
  nlohmann::json doc = Checked_Json(a["p.json"]);
  EXPECT_EQ(doc["generator"],
            (nlohmann::json{{"program", "quintaro-period"}, {"version", QUINTARO_VERSION}}));
  EXPECT_EQ(doc["board"], "The Keep");
  EXPECT_EQ(doc["date"], "2026-12-22");
  ASSERT_EQ(doc["periods"].size(), 2u);
  const nlohmann::json &week = doc["periods"][0], &month = doc["periods"][1];
  EXPECT_EQ(week["period"], "week");
  EXPECT_EQ(week["first_day"], "2026-12-21");
  EXPECT_EQ(week["tonight"], "2026-12-22");
  // The history starts on the first night: both periods count from it, as
  // the bulletins' titles say.
  EXPECT_EQ(week["since"], "2026-12-21");
  EXPECT_EQ(month["period"], "month");
  // The month's first day stays the calendar's 1st although nothing was recorded before the 21st;
  // only "since" moves to the first recorded night. For the week both fall on Monday the 21st.
  EXPECT_EQ(month["first_day"], "2026-12-01");
  EXPECT_EQ(month["since"], "2026-12-21");
  EXPECT_NE(Table_Title(a["MONTH2"]).find("since 12/21/2026"), std::string::npos);
  for (int t = 0; t < 4; ++t) {
    std::string bulletin = a["WEEK" + std::to_string(t + 1)];
    size_t rows = Table_Rows(bulletin).size();
    size_t listed = week["tables"][t]["rows"].size();
    // A table without rows has one line saying so.
    EXPECT_EQ(listed == 0 ? 1u : listed, rows) << t;
    EXPECT_NE(a["p.html"].find(week["tables"][t]["title"].get<std::string>()), std::string::npos);
  }
  Remove_Test_Dir(with);
  Remove_Test_Dir(without);
}

// The text between the frame's sides before a row's first column: its
// movement.
std::string Movement_Cell(const std::string& row) {
  std::string plain;
  // A colour code is four characters, "@X" and two more: k moves on by 3 here and by 1 in the
  // loop. One cut short at the row's end is kept as text.
  for (size_t k = 0; k < row.size(); ++k) {
    if (row[k] == '@' && k + 3 < row.size() && row[k + 1] == 'X')
      k += 3;
    else
      plain += row[k];
  }
  // Without a left side, find gives npos and adding 1 wraps to 0, so the cell starts at the row's
  // beginning.
  size_t from = plain.find('\xBA') + 1, to = plain.find('\xB3');
  std::string cell = plain.substr(from, to - from);
  // For a cell of blanks find_first_not_of gives npos, which substr would reject by throwing;
  // capped at the cell's size it gives "". Only leading blanks go, so trailing ones would show up
  // in the comparisons.
  return cell.substr(std::min(cell.find_first_not_of(' '), cell.size()));
}

// The week's rows against the week before's, the month's against none (the
// history began inside it): the same in the bulletins, the JSON document
// and the page, and none of it with --no-movement.
TEST(PeriodOutputs, TheMovementInEveryFormat) {
  Test_Dir dir = Make_Test_Dir();
  Write_Period_Config(dir, 5, 5);
  // Nine nights, Monday the 14th to Tuesday the 22nd, give the last week a whole earlier week to
  // be compared with. Each run names the same p.json and p.html, and the checks read them after
  // the last night.
  for (int n = 0; n < 9; ++n) {
    Write_Board(dir, Small_Board(n));
    std::string date = "2026-12-" + std::to_string(14 + n);
    ASSERT_EQ(
        Run_Period(dir, {"week", "month", "--date", date, "--json", "p.json", "--html", "p.html"})
            .status,
        0)
        << date;
  }
  std::map<std::string, std::string> files = Files(dir);
  nlohmann::json doc = Checked_Json(files["p.json"]);
  const std::string& page = files["p.html"];
  int compared = 0, rows = 0;
  for (int p = 0; p < 2; ++p) {
    const nlohmann::json& period = doc["periods"][p];
    for (int t = 0; t < 4; ++t) {
      std::string name = (p == 0 ? "WEEK" : "MONTH") + std::to_string(t + 1);
      std::vector<std::string> lines = Table_Rows(files[name]);
      const nlohmann::json& listed = period["tables"][t]["rows"];
      // The loop follows the JSON rows, not the bulletin's lines, so the line that stands in for
      // an empty table is never taken for a row.
      for (size_t j = 0; j < listed.size(); ++j) {
        const nlohmann::json& row = listed[j];
        // This has to stop the test: reading a missing key from a const JSON object is undefined
        // in nlohmann::json, and the lines below read both keys.
        ASSERT_TRUE(row.contains("movement") && row.contains("previous_position")) << name;
        std::string shown = Movement_Cell(lines[j]);
        if (p == 1) {
          EXPECT_TRUE(row["movement"].is_null() && row["previous_position"].is_null()) << name;
          EXPECT_EQ(shown, "") << name;
          // Month rows end here, so the page check and both counters below concern the week alone.
          continue;
        }
        std::string movement = row["movement"];
        EXPECT_EQ(shown, movement) << name << " " << j;
        if (movement == "NEW") {
          EXPECT_TRUE(row["previous_position"].is_null());
        } else {
          // Smaller positions are better, so a climb is positive: from 5 to 3 gives 2 and "+2",
          // from 2 to 4 gives -2. to_string writes the minus itself, so only the plus has to be
          // added.
          int was = row["previous_position"], up = was - row["position"].get<int>();
          // Appended, not prepended: GCC 12 warns falsely about a string
          // put before a temporary one.
          std::string expected = up > 0 ? "+" : "";
          expected += up == 0 ? "=" : std::to_string(up);
          EXPECT_EQ(movement, expected);
          ++compared;
        }
        std::string way = movement == "NEW"    ? "new"
                          : movement == "="    ? "same"
                          : movement[0] == '+' ? "up"
                                               : "down";
        // The search covers the whole page, so it shows that a cell with this class and text
        // exists, not that it stands in this row.
        EXPECT_NE(page.find("<td class=\"move " + way + "\">" + movement + "</td>"),
                  std::string::npos)
            << movement;
        ++rows;
      }
    }
  }
  // Without these two counts the test would pass on empty tables, or on a week where every row is
  // "NEW" and no difference was ever worked out.
  EXPECT_GT(compared, 0);
  EXPECT_GT(rows, 0);
  size_t headings = 0;
  for (size_t at = 0; (at = page.find("<th class=\"move\">Move</th>", at)) != std::string::npos;
       ++at)
    ++headings;
  // Two periods of four tables each: the month's tables keep the heading although their cells are
  // blank.
  EXPECT_EQ(headings, 8u);

  // The same night is run again over the same output names, so the searches below read fresh
  // files. They look for the bare words anywhere in the text, which covers keys, class names and
  // headings alike.
  ASSERT_EQ(Run_Period(dir, {"week", "month", "--date", "2026-12-22", "--no-movement", "--json",
                             "p.json", "--html", "p.html"})
                .status,
            0);
  files = Files(dir);
  Checked_Json(files["p.json"]);
  EXPECT_EQ(files["p.json"].find("movement"), std::string::npos);
  EXPECT_EQ(files["p.html"].find("move"), std::string::npos);
  EXPECT_EQ(files["WEEK4"].find("Move"), std::string::npos);
  Remove_Test_Dir(dir);
}

// The period tables drawn from templates: each row's movement and name as
// the frame shows them, the period's text; a refused template records no
// night and replaces no bulletin.
TEST(PeriodOutputs, TemplatesDrawThePeriodTables) {
  Test_Dir drawn = Make_Test_Dir(), framed = Make_Test_Dir();
  for (const Test_Dir* d : {&drawn, &framed}) {
    Write_Period_Config(*d, 5, 5);
    for (int n = 0; n < 9; ++n) {
      Write_Board(*d, Small_Board(n));
      std::string date = "2026-12-" + std::to_string(14 + n);
      // The ninth board is written but its night is not run, which leaves the 22nd for the
      // template runs below.
      if (n < 8) {
        ASSERT_EQ(Run_Period(*d, {"week", "month", "--date", date}).status, 0) << date;
      }
    }
  }
  std::filesystem::create_directory(drawn.path + "/t");
  // 250 dashes and a 6-wide movement field make 256 columns, one more than the limit of 255. The
  // row is the template's second line, hence the ":2:" in the message.
  Write_File(drawn.path + "/t/CALLERS.TPL",
             "@ROWS@\n" + std::string(250, '-') + "@MOVE:6@\n@END@\n");
  std::map<std::string, std::string> before = Files(drawn);
  Program_Result r =
      Run_Period(drawn, {"week", "month", "--date", "2026-12-22", "--templates", "t"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(
      r.output.ends_with("t/CALLERS.TPL:2: row 1 of the table would be 256 columns wide, "
                         "over 255: nothing written.\n"))
      << r.output;
  // Equal snapshots mean the refused run left the history alone too, so the drawn directory still
  // has the same past as the framed one when the 22nd is run in both.
  EXPECT_TRUE(Files(drawn) == before);

  Write_File(drawn.path + "/t/CALLERS.TPL", "@TITLE@|@PERIOD@\n@ROWS@\n@MOVE@|@NAME@\n@END@\n");
  r = Run_Period(drawn, {"week", "month", "--date", "2026-12-22", "--templates", "t"});
  ASSERT_EQ(r.status, 0) << r.output << r.errors;
  ASSERT_EQ(Run_Period(framed, {"week", "month", "--date", "2026-12-22"}).status, 0);
  std::map<std::string, std::string> a = Files(drawn), b = Files(framed);
  // Only the callers table has a template, so the first table must still come out framed, exactly
  // as in the other directory.
  EXPECT_EQ(a["WEEK1"], b["WEEK1"]);
  int moved = 0;
  for (const char* name : {"WEEK4", "MONTH4"}) {
    std::vector<std::string> lines = Crlf_Lines(a[name]), rows = Table_Rows(b[name]);
    // Three lines come before the template's own title line at index 3, and the rows start at
    // index 4 with nothing after the last.
    ASSERT_EQ(lines.size(), 4 + rows.size()) << name;
    EXPECT_EQ(lines[3], name[0] == 'W' ? "Top  5 Callers - This Week|This Week"
                                       : "Top  5 Callers - This Month, since 12/14/2026|This "
                                         "Month, since 12/14/2026");
    for (size_t j = 0; j < rows.size(); ++j) {
      std::string movement = Movement_Cell(rows[j]);
      // The month began without an earlier period to compare with, so its cells are blank and the
      // final check on this count rests on the week's rows.
      moved += !movement.empty();
      // The name: after the movement's cell and a colour code, its blanks
      // gone.
      const std::string& row = rows[j];
      // One character for the frame's side and four for the colour code: with the side at index
      // 10, the name starts at 15 and runs to the next "@X".
      size_t from = row.find('\xB3') + 5;
      std::string user = row.substr(from, row.find("@X", from) - from);
      while (user.ends_with(' ')) user.pop_back();
      EXPECT_EQ(lines[4 + j], movement + "|" + user) << name << " " << j;
    }
  }
  EXPECT_GT(moved, 0);
  Remove_Test_Dir(drawn);
  Remove_Test_Dir(framed);
}

// With a backup read (--users), the board's own users file is as safe as
// the backup; on the first night the history is kept by its name alone.
TEST(PeriodOutputs, TheBoardsOwnFilesAreNeverTaken) {
  Test_Dir dir = Make_Test_Dir();
  Write_Period_Config(dir, 5, 5);
  Write_Board(dir, Small_Board(0));
  std::filesystem::create_directory(In(dir, "bk"));
  std::filesystem::copy_file(In(dir, "USERS"), In(dir, "bk/USERS"));
  std::map<std::string, std::string> before = Files(dir);
  // In turn: the board's users file while a backup is read, the backup itself, the history, its
  // journal and the config. No night has been recorded, so neither history file exists yet and
  // both names must still be refused.
  const std::vector<std::vector<std::string>> cases = {
      {"--users", "bk/USERS", "--json", "USERS"},
      {"--users", "bk/USERS", "--html", "bk/USERS"},
      {"--json", "QUINTARO.DB"},
      {"--html", "QUINTARO.DB-journal"},
      {"--json", "QUINTARO.CFG"},
  };
  // Each case is taken by copy because the common arguments are inserted in front of it. The
  // refused path is its last argument, as the message must repeat it.
  for (std::vector<std::string> arguments : cases) {
    std::string name = arguments.back();
    arguments.insert(arguments.begin(), {"week", "--date", "2026-12-21"});
    Program_Result r = Run_Period(dir, arguments);
    EXPECT_EQ(r.status, 1) << name;
    EXPECT_NE(r.output.find("Cannot create " + name + "!"), std::string::npos) << r.output;
    // Comparing after each case also means that every case starts from the same untouched first
    // night.
    EXPECT_EQ(Files(dir), before) << name;
  }
  Remove_Test_Dir(dir);
}

}  // namespace
