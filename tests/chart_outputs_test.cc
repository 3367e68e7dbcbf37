// The charts of a period's nights in the JSON document and on the web
// page, drawn from tables built by hand (tests/chart_tops.h): every night
// as the history has it, a missing night told from the history's first,
// and nothing of them without the nights.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "chart_tops.h"
#include "json_documents.h"
#include "render_html.h"
#include "render_json.h"
#include "test_dir.h"

namespace {

using Json = nlohmann::json;

const Color_Codes Colors = {"@X1F", "@X02", "@X03", "@X04"};

Json Document(bool nights) {
  Local_Time at{};
  at.date = {12, 19, 2026};
  at.hour = 4;
  return Checked_Json(Render_Json(Charted_Week(nights), "The Keep", at));
}

TEST(ChartJson, EachNightAndEachRowsActivityByNight) {
  const Json doc = Document(true);
  const Json& week = doc["periods"][0];
  const Json none = nullptr;
  auto night = [&](const char* iso, bool recorded, Json calls, Json callers, Json up, Json down) {
    return Json{{"night", iso},       {"recorded", recorded}, {"calls", calls},
                {"callers", callers}, {"uploads", up},        {"downloads", down}};
  };
  EXPECT_EQ(week["nights"], Json::array({night("2026-12-14", false, none, none, none, none),
                                         night("2026-12-15", true, none, none, none, none),
                                         night("2026-12-16", true, 302, 41, 3, 7),
                                         night("2026-12-17", false, none, none, none, none),
                                         night("2026-12-18", true, 0, 0, 0, 0),
                                         night("2026-12-19", true, 1, 1, 0, 2)}));
  const struct {
    int table;
    int row;
    Json by_night;
  } rows[] = {
      {0, 0, {none, none, 302, none, 0, 1}},
      {2, 0, {none, none, 7, none, 0, 2}},
      {3, 0, {none, none, 289, none, 0, 1}},
      {3, 1, {none, none, 13, none, 0, 0}},
  };
  for (const auto& r : rows)
    EXPECT_EQ(week["tables"][r.table]["rows"][r.row]["by_night"], r.by_night)
        << r.table << " " << r.row;
  EXPECT_TRUE(week["tables"][1]["rows"].empty());
}

// The nights add their keys and change nothing else.
TEST(ChartJson, WithoutNightsNothingOfThem) {
  Json with = Document(true);
  const Json without = Document(false);
  ASSERT_FALSE(without["periods"][0].contains("nights"));
  with["periods"][0].erase("nights");
  for (Json& table : with["periods"][0]["tables"])
    for (Json& row : table["rows"]) {
      EXPECT_TRUE(row.contains("by_night"));
      row.erase("by_night");
    }
  EXPECT_EQ(with, without);
}

// Each of a regex's matches in the page, its groups.
std::vector<std::smatch> All(const std::string& page, const std::string& pattern) {
  std::regex re(pattern);
  return {std::sregex_iterator(page.begin(), page.end(), re), std::sregex_iterator()};
}

TEST(ChartHtml, ABarForEachNightOnTheScale) {
  const std::string page = Render_Html(Charted_Week(true), Colors, "The Keep");
  // One chart, named with its period, before the week's tables; the
  // highest value, 302, on a scale to 500 drawn 104 units high.
  std::vector<std::smatch> charts = All(page, "<svg id=\"week-chart\"[^>]*>");
  ASSERT_EQ(charts.size(), 1u);
  EXPECT_NE(charts[0].str().find("role=\"group\" aria-labelledby=\"week-chart-title\""),
            std::string::npos);
  EXPECT_NE(charts[0].str().find("data-top=\"500\" data-height=\"104\""), std::string::npos);
  EXPECT_NE(page.find("<title id=\"week-chart-title\">Calls and callers by night, This Week, "
                      "since 12/15/2026</title>"),
            std::string::npos);
  EXPECT_LT(page.find("week-chart"), page.find("<table id=\"week-cities\""));
  std::vector<std::smatch> nights =
      All(page,
          "<g class=\"night([a-z ]*)\" data-night=\"([0-9-]+)\"((?: data-[a-z]+=\"[0-9]+\")*)"
          " role=\"img\"><title>([^<]*)</title>(.*?)</g>");
  const struct {
    const char* night;
    const char* kind;
    const char* data;
    const char* title;
    const char* marks;  // the marks' classes, and their heights
  } expected[] = {
      {"2026-12-14", " missing", "", "12/14/2026: no record", "missing 104"},
      {"2026-12-15", " first", "", "12/15/2026: nothing to compare", "first"},
      {"2026-12-16", "", " data-calls=\"302\" data-callers=\"41\"",
       "12/16/2026: 302 calls, 41 callers", "calls 62.82 callers 8.53"},
      {"2026-12-17", " missing", "", "12/17/2026: no record", "missing 104"},
      {"2026-12-18", "", " data-calls=\"0\" data-callers=\"0\"", "12/18/2026: 0 calls, 0 callers",
       "calls 0 callers 0"},
      {"2026-12-19", "", " data-calls=\"1\" data-callers=\"1\"", "12/19/2026: 1 call, 1 caller",
       "calls 0.21 callers 0.21"},
  };
  ASSERT_EQ(nights.size(), std::size(expected));
  for (size_t k = 0; k < nights.size(); ++k) {
    const auto& e = expected[k];
    EXPECT_EQ(nights[k][2], e.night);
    EXPECT_EQ(nights[k][1], e.kind) << e.night;
    EXPECT_EQ(nights[k][3], e.data) << e.night;
    EXPECT_EQ(nights[k][4], e.title) << e.night;
    std::string marks, drawn = nights[k][5];
    for (const std::smatch& m :
         All(drawn, "<(?:rect|line) class=\"([a-z]+)\"[^>]*?(?: height=\"([0-9.]+)\")?/>"))
      // Appended: GCC 12 warns falsely of a string put before a temporary.
      for (const std::string& part : {m[1].str(), m[2].str()})
        if (!part.empty()) marks.append(marks.empty() ? "" : " ").append(part);
    EXPECT_EQ(marks, e.marks) << e.night;
  }
  // The scale's numbers where its lines are drawn, and a key that names
  // the marks the chart has.
  auto texts = [&](const std::string& pattern) {
    std::string all;
    for (const std::smatch& m : All(page, pattern)) all.append(all.empty() ? "" : "|").append(m[1]);
    return all;
  };
  EXPECT_EQ(texts("<span style=\"(top:[0-9.]+%\">[0-9]+)</span>"),
            "top:1.85%\">500|top:50%\">250|top:98.15%\">0");
  EXPECT_EQ(texts("<span class=\"sample\"><svg .*?</svg><span>([^<]+)</span></span>"),
            "Calls|Callers|No record|First night, nothing to compare");
}

TEST(ChartHtml, ASparklineBesideEachRowsCount) {
  const std::string page = Render_Html(Charted_Week(true), Colors, "The Keep");
  std::vector<std::smatch> sparks =
      All(page,
          "<td class=\"n\" data-label=\"[^\"]+\">([0-9]+)</td><td class=\"spark\" "
          "data-label=\"By Night\"><svg [^>]*aria-label=\"([^\"]*)\">(.*?)</svg></td>");
  const struct {
    const char* count;
    const char* label;
    const char* bars;  // each night drawn: its value
  } expected[] = {
      {"303", "Calls by night from 12/14/2026: no record, nothing to compare, 302, no record, 0, 1",
       "302 0 1"},
      {"9", "Files by night from 12/14/2026: no record, nothing to compare, 7, no record, 0, 2",
       "7 0 2"},
      {"290", "Calls by night from 12/14/2026: no record, nothing to compare, 289, no record, 0, 1",
       "289 0 1"},
      {"13", "Calls by night from 12/14/2026: no record, nothing to compare, 13, no record, 0, 0",
       "13 0 0"},
  };
  ASSERT_EQ(sparks.size(), std::size(expected));
  for (size_t k = 0; k < sparks.size(); ++k) {
    EXPECT_EQ(sparks[k][1], expected[k].count);
    EXPECT_EQ(sparks[k][2], expected[k].label);
    std::string bars, drawn = sparks[k][3];
    for (const std::smatch& m : All(drawn, "data-value=\"([0-9]+)\""))
      bars.append(bars.empty() ? "" : " ").append(m[1].str());
    EXPECT_EQ(bars, expected[k].bars) << k;
  }
  // The table without rows says so across every column, the sparklines'
  // too.
  EXPECT_NE(page.find("<th class=\"spark\">By Night</th>"), std::string::npos);
  EXPECT_NE(page.find("<td class=\"none\" colspan=\"6\">No uploads in this period</td>"),
            std::string::npos);
}

// Without the nights the page is the one the program wrote before there
// were charts.
TEST(ChartHtml, WithoutNightsThePageAsBefore) {
  EXPECT_EQ(Render_Html(Charted_Week(false), Colors, "The Keep"),
            Read_File(GOLDEN_DIR "/charts/week.html"));
}

}  // namespace
