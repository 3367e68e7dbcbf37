// The schema the package ships refuses what the programs never write: a
// check that took anything would take the programs' faults too.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "json_documents.h"
#include "period_helpers.h"
#include "test_dir.h"

namespace {

using Json = nlohmann::json;

// Takes three documents from real runs, confirms that the schema accepts them, then breaks a copy
// in one way per case and looks for the fault at the path where the break was made.
TEST(JsonSchema, RefusesWhatTheProgramsNeverWrite) {
  if (!Schema_Check_Built()) GTEST_SKIP() << "this build has no jsonschema";
  Test_Dir dir = Make_Test_Dir();
  Write_Period_Config(dir, 5, 5);
  // Nine nights, the 14th to the 22nd (14 + 8). Each run writes p.json again, so the document read
  // below is that of the last night.
  for (int n = 0; n < 9; ++n) {
    Write_Board(dir, Small_Board(n));
    std::string date = "2026-12-" + std::to_string(14 + n);
    ASSERT_EQ(Run_Period(dir, {"week", "days", "3", "--date", date, "--json", "p.json"}).status, 0)
        << date;
  }
  // The last night once more, with --charts: this document carries the period's "nights" and the
  // rows' "by_night", which the cases below remove, or add to the documents that have none.
  ASSERT_EQ(
      Run_Period(dir, {"week", "days", "3", "--date", "2026-12-22", "--charts", "--json", "c.json"})
          .status,
      0);
  ASSERT_EQ(Run_With(dir, QUINTARO_BINARY, {"--json", "t.json", "--board", "Keep"}).status, 0);
  const Json lifetime = Json::parse(Read_File(In(dir, "t.json")));
  const Json period = Json::parse(Read_File(In(dir, "p.json")));
  const Json charted = Json::parse(Read_File(In(dir, "c.json")));
  // The three documents are in memory by now, so the directory can go before the first check, and
  // a failed ASSERT further down leaves nothing behind.
  Remove_Test_Dir(dir);
  // The documents must be valid as written: otherwise a fault found below might not come from the
  // edit.
  ASSERT_EQ(Schema_Faults(lifetime.dump()), "");
  ASSERT_EQ(Schema_Faults(period.dump()), "");
  ASSERT_EQ(Schema_Faults(charted.dump()), "");
  // The case of a missing night's calls only sets "recorded" to false, so it needs a first night
  // that has a number of calls for the two to contradict each other.
  ASSERT_TRUE(charted["periods"][0]["nights"][0]["calls"].is_number());
  // A week's callers row that moved, and where it is.
  const Json& callers = period["periods"][0]["tables"][3]["rows"];
  // Stops at the first row whose previous position is a number. The bound is tested first, so the
  // index never goes past the last row.
  size_t moved = 0;
  while (moved < callers.size() && !callers[moved]["previous_position"].is_number()) ++moved;
  // Without such a row the cases about moves would have nothing to break, and the path below would
  // point past the end.
  ASSERT_LT(moved, callers.size());
  // Serves twice: as the JSON pointer by which an edit reaches the row, and as the start of the
  // path expected in the fault.
  const std::string row = "/periods/0/tables/3/rows/" + std::to_string(moved);

  // "of" points at one of the three documents, which stay const; "edit" is given a copy. The path
  // in "where" is sometimes the parent of what was changed: a key that is absent or not allowed is
  // reported at the object that holds it, so erasing "generated" is a fault at "/".
  const struct {
    const char* what;
    const Json* of;
    std::function<void(Json&)> edit;
    std::string where;  // the path the fault is found at
  } cases[] = {
      {"a key of its own", &lifetime, [](Json& d) { d["extra"] = 1; }, "/"},
      {"no time", &lifetime, [](Json& d) { d.erase("generated"); }, "/"},
      {"a time without its offset", &lifetime,
       [](Json& d) { d["generated"] = "2026-12-22T04:00:12"; }, "/generated"},
      {"a time of day 24", &lifetime, [](Json& d) { d["generated"] = "2026-12-22T24:00:00+01:00"; },
       "/generated"},
      {"an empty name", &lifetime, [](Json& d) { d["board"] = ""; }, "/board"},
      {"a name of 61", &lifetime, [](Json& d) { d["board"] = std::string(61, 'K'); }, "/board"},
      {"the other program", &lifetime,
       [](Json& d) { d["generator"]["program"] = "quintaro-period"; }, "/"},
      {"a version as a number", &lifetime, [](Json& d) { d["generator"]["version"] = 1.4; },
       "/generator/version"},
      {"February 30th", &lifetime,
       [](Json& d) { d["tables"][3]["rows"][0]["last_on_date"] = "2026-02-30"; },
       "/tables/3/rows/0/last_on_date"},
      {"a date as MM/DD/YYYY", &lifetime,
       [](Json& d) { d["tables"][3]["rows"][0]["last_on_date"] = "02/28/2026"; },
       "/tables/3/rows/0/last_on_date"},
      {"a caller without the date", &lifetime,
       [](Json& d) { d["tables"][3]["rows"][0].erase("last_on_date"); }, "/tables/3/rows/0"},
      {"an uploader's last call", &lifetime,
       [](Json& d) { d["tables"][1]["rows"][0]["last_on"] = "010126"; }, "/tables/1/rows/0"},
      {"a lifetime row's movement", &lifetime,
       [](Json& d) {
         // Both keys go in together, as a period's row has them, so that the row is refused for
         // having a movement and not for having half of one.
         d["tables"][1]["rows"][0]["movement"] = nullptr;
         d["tables"][1]["rows"][0]["previous_position"] = nullptr;
       },
       "/tables/1/rows/0"},
      {"the tables out of order", &lifetime,
       [](Json& d) { std::swap(d["tables"][1], d["tables"][2]); }, "/tables/1/kind"},
      {"a fifth table", &lifetime, [](Json& d) { d["tables"].push_back(d["tables"][1]); },
       "/tables"},
      {"a week's length", &period, [](Json& d) { d["periods"][0]["days"] = 7; }, "/periods/0"},
      {"days without one", &period, [](Json& d) { d["periods"][1].erase("days"); }, "/periods/1"},
      {"a move without where from", &period,
       [&](Json& d) { d[Json::json_pointer(row)]["previous_position"] = nullptr; },
       row + "/previous_position"},
      {"a move alone", &period,
       [&](Json& d) { d[Json::json_pointer(row)].erase("previous_position"); }, row},
      {"December 32nd", &period, [](Json& d) { d["periods"][0]["first_day"] = "2026-12-32"; },
       "/periods/0/first_day"},
      {"a lifetime row's nights", &lifetime,
       [](Json& d) { d["tables"][1]["rows"][0]["by_night"] = Json::array({1}); },
       "/tables/1/rows/0"},
      {"a row's nights without the period's", &period,
       [](Json& d) { d["periods"][0]["tables"][3]["rows"][0]["by_night"] = Json::array({1}); },
       "/periods/0/tables/3/rows/0"},
      {"the period's nights without a row's", &charted,
       [](Json& d) { d["periods"][0]["tables"][3]["rows"][0].erase("by_night"); },
       "/periods/0/tables/3/rows/0"},
      {"a row's night as text", &charted,
       [](Json& d) { d["periods"][0]["tables"][3]["rows"][0]["by_night"][0] = "3"; },
       "/periods/0/tables/3/rows/0/by_night/0"},
      {"a missing night's calls", &charted,
       [](Json& d) { d["periods"][0]["nights"][0]["recorded"] = false; }, "/periods/0/nights/0"},
      {"a night half measured", &charted,
       [](Json& d) { d["periods"][0]["nights"][0]["uploads"] = nullptr; }, "/periods/0/nights/0"},
      {"a night without its record", &charted,
       [](Json& d) { d["periods"][0]["nights"][0].erase("recorded"); }, "/periods/0/nights/0"},
      {"fewer calls than none", &charted,
       [](Json& d) { d["periods"][0]["nights"][0]["calls"] = -1; }, "/periods/0/nights/0/calls"},
      {"a period without a night", &charted,
       [](Json& d) { d["periods"][0]["nights"] = Json::array(); }, "/periods/0/nights"},
  };
  for (const auto& c : cases) {
    // A fresh copy for each case, so no edit carries over into the next.
    Json document = *c.of;
    c.edit(document);
    std::string faults = Schema_Faults(document.dump());
    // The text on both sides of the path makes it match whole: "/tables" is not found in a fault
    // at "/tables/1/kind", because a colon has to follow. Other faults may be listed beside the
    // expected one.
    EXPECT_NE(faults.find(": at " + c.where + ": "), std::string::npos) << c.what << "\n" << faults;
  }
}

}  // namespace
