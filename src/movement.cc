#include "movement.h"

#include <unordered_map>

void Mark_Movement(Tops& tonight, const Tops* previous) {
  for (size_t k = 0; k < tonight.tables.size(); ++k) {
    Table_Rows& table = tonight.tables[k];
    table.movement = true;
    if (!previous) continue;
    table.compared = true;
    // The first row of a key is its place: a name on several records has
    // a row only for its first there.
    std::unordered_map<std::string, int32_t> place;
    const std::vector<std::string>& before = previous->tables[k].keys;
    for (size_t j = 0; j < before.size(); ++j)
      place.try_emplace(before[j], static_cast<int32_t>(j + 1));
    table.previous.clear();
    for (const std::string& key : table.keys) {
      auto was = place.find(key);
      table.previous.push_back(was == place.end() ? 0 : was->second);
    }
  }
}
