#include "render_json.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string_view>
#include <utility>

#include "table_texts.h"
#include "version.h"

namespace {

using Json = nlohmann::ordered_json;

// The last call's date, MMDDYY, as YYYY-MM-DD; null for a text that is no
// date (a blank field, letters, the 13th month, February 30th). No call is
// after the tables' date, so its two-digit year is the last one with those
// digits up to `year`, the tables': "75" is 1975 and "26" 2026 in 2026.
Json Last_On_Date(std::string_view field, int year) {
  std::string_view text = Field_Text(field);
  if (text.size() != 6) return nullptr;
  for (char c : text)
    if (c < '0' || c > '9') return nullptr;
  auto number = [text](size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); };
  int month = number(0), day = number(2);
  year -= (year % 100 - number(4) + 100) % 100;
  bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  constexpr int Days_In[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1 || day > Days_In[month - 1] + (month == 2 && leap ? 1 : 0))
    return nullptr;
  char iso[16];
  std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", year, month, day);
  return iso;
}

// "2026-12-25T04:00:12+01:00": ISO 8601 with the offset from UTC, which a
// bot needs to place the moment.
std::string Time_Text(const Local_Time& t) {
  int away = t.utc_offset < 0 ? -t.utc_offset : t.utc_offset;
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", t.date.year,
                t.date.month, t.date.day, t.hour, t.minute, t.second, t.utc_offset < 0 ? '-' : '+',
                away / 60, away % 60);
  return text;
}

// A period table's row's movement: null where there is no previous table,
// and a previous position of null for a row new to it.
void Movement(const Table_Rows& t, size_t row, Json& out) {
  if (!t.movement) return;
  if (!t.compared) {
    out["movement"] = nullptr;
    out["previous_position"] = nullptr;
    return;
  }
  out["movement"] = Movement_Text(t, row);
  if (t.previous[row] == 0)
    out["previous_position"] = nullptr;
  else
    out["previous_position"] = t.previous[row];
}

// A row's activity by night, null for a night not measured.
Json By_Night(const Table_Rows& t, size_t row) {
  Json values = Json::array();
  for (int64_t v : t.by_night[row]) {
    if (v == Not_Measured)
      values.push_back(nullptr);
    else
      values.push_back(v);
  }
  return values;
}

// With the period's nights, each row has its activity by night.
Json Table(const Table_Rows& t, int year, bool nights) {
  const Ranking_Def& def = t.Def();
  Json rows = Json::array();
  for (const City_Row& c : t.cities) {
    Json row = {{"position", rows.size() + 1},
                {"city", Shown_Text(c.city.CityState)},
                {"callers", c.city.Callers},
                {"calls", c.city.Calls},
                {"percent", std::stod(Percent_Text(c))}};
    Movement(t, rows.size(), row);
    if (nights) row["by_night"] = By_Night(t, rows.size());
    rows.push_back(row);
  }
  for (const SysRecord& u : t.users) {
    Json row = {{"position", rows.size() + 1},
                {"name", Shown_Text(u.UserName)},
                {"security", u.SecLevel},
                {"city", Shown_Text(u.CityState)},
                {"count", u.Count}};
    if (def.last_on) {
      row["last_on"] = Shown_Text(u.LastOnDate);
      row["last_on_date"] = Last_On_Date(u.LastOnDate, year);
    }
    Movement(t, rows.size(), row);
    if (nights) row["by_night"] = By_Night(t, rows.size());
    rows.push_back(row);
  }
  return {{"kind", def.key}, {"title", Table_Title(t)}, {"rows", rows}};
}

Json Tables(const Tops& tops) {
  Json tables = Json::array();
  for (const Table_Rows& t : tops.tables)
    tables.push_back(Table(t, tops.date.da_year, !tops.facts.nights.empty()));
  return tables;
}

// Each night's activity; a night not measured has none, and whether the
// history has a record of it tells a missing night from its first.
Json Nights(const std::vector<Night_Activity>& nights) {
  Json out = Json::array();
  for (const Night_Activity& n : nights) {
    Json night = {{"night", n.night}, {"recorded", n.recorded}};
    const std::pair<const char*, int64_t> counts[] = {{"calls", n.calls},
                                                      {"callers", n.callers},
                                                      {"uploads", n.uploads},
                                                      {"downloads", n.downloads}};
    for (auto [key, value] : counts) {
      if (n.measured)
        night[key] = value;
      else
        night[key] = nullptr;
    }
    out.push_back(night);
  }
  return out;
}

}  // namespace

const bool Json_Built = true;

std::string Render_Json(const std::vector<Tops>& sets, const std::string& board,
                        const Local_Time& generated) {
  Json doc;
  if (sets.empty()) return "{}\n";
  const Tops& first = sets.front();
  // Only quintaro-period writes a period's tables.
  doc["generator"] = {{"program", first.period ? "quintaro-period" : "quintaro"},
                      {"version", Version_Text}};
  doc["generated"] = Time_Text(generated);
  if (board.empty())
    doc["board"] = nullptr;
  else
    doc["board"] = board;
  doc["date"] = Iso_Date(first.date);
  doc["records"] = first.records;
  if (!first.period) {
    doc["tables"] = Tables(first);
  } else {
    Json periods = Json::array();
    for (const Tops& tops : sets) {
      const Period_Facts& p = tops.facts;
      Json period = {{"period", p.kind}};
      // Only a period of N days has a length of its own.
      if (p.days > 0) period["days"] = p.days;
      period["first_day"] = p.first_day;
      period["tonight"] = p.tonight;
      if (!p.since.empty()) period["since"] = p.since;
      period["label"] = p.label;
      if (!p.nights.empty()) period["nights"] = Nights(p.nights);
      period["tables"] = Tables(tops);
      periods.push_back(period);
    }
    doc["periods"] = periods;
  }
  // The texts were made UTF-8 from the code page, so none can be invalid.
  return doc.dump(2) + "\n";
}
