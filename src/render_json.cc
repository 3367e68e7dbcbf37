#include "render_json.h"

#include <nlohmann/json.hpp>

#include "table_texts.h"

namespace {

using Json = nlohmann::ordered_json;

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

Json Table(const Table_Rows& t) {
  const Ranking_Def& def = t.Def();
  Json rows = Json::array();
  for (const City_Row& c : t.cities) {
    Json row = {{"position", rows.size() + 1},
                {"city", Shown_Text(c.city.CityState)},
                {"callers", c.city.Callers},
                {"calls", c.city.Calls},
                {"percent", std::stod(Percent_Text(c))}};
    Movement(t, rows.size(), row);
    rows.push_back(row);
  }
  for (const SysRecord& u : t.users) {
    Json row = {{"position", rows.size() + 1},
                {"name", Shown_Text(u.UserName)},
                {"security", u.SecLevel},
                {"city", Shown_Text(u.CityState)},
                {"count", u.Count}};
    if (def.last_on) row["last_on"] = Shown_Text(u.LastOnDate);
    Movement(t, rows.size(), row);
    rows.push_back(row);
  }
  return {{"kind", def.key}, {"title", Table_Title(t)}, {"rows", rows}};
}

Json Tables(const Tops& tops) {
  Json tables = Json::array();
  for (const Table_Rows& t : tops.tables) tables.push_back(Table(t));
  return tables;
}

}  // namespace

const bool Json_Built = true;

std::string Render_Json(const std::vector<Tops>& sets) {
  Json doc;
  if (sets.empty()) return "{}\n";
  const Tops& first = sets.front();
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
      period["tables"] = Tables(tops);
      periods.push_back(period);
    }
    doc["periods"] = periods;
  }
  // The texts were made UTF-8 from the code page, so none can be invalid.
  return doc.dump(2) + "\n";
}
