/*
 * Indexes the previous period's rows by key, with places from 1, then looks up each of tonight's
 * rows there; 0 means it had no place.
 */
#include "movement.h"

#include <string>
#include <unordered_map>

namespace {

// A row's key: a city's bytes, or a user's record.
std::string Key(const Table_Rows& table, size_t row) {
  // City rows come first: with 3 cities, row 4 is records[1].
  if (row < table.cities.size()) {
    const HomeTown& city = table.cities[row].city;
    return std::string(city.CityState, sizeof city.CityState);
  }
  return std::to_string(table.records[row - table.cities.size()]);
}

}  // namespace

void Mark_Movement(Tops& tonight, const Tops* previous) {
  for (size_t k = 0; k < tonight.tables.size(); ++k) {
    Table_Rows& table = tonight.tables[k];
    table.movement = true;
    if (!previous) continue;
    table.compared = true;
    // Tables are paired by index, so both periods must hold them in the same order.
    const Table_Rows& before = previous->tables[k];
    std::unordered_map<std::string, int32_t> place;
    for (size_t j = 0; j < before.Rows(); ++j)
      place.emplace(Key(before, j), static_cast<int32_t>(j + 1));
    table.previous.clear();
    for (size_t j = 0; j < table.Rows(); ++j) {
      auto was = place.find(Key(table, j));
      table.previous.push_back(was == place.end() ? 0 : was->second);
    }
  }
}
