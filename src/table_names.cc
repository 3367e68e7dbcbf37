/*
 * Turns the table definitions into wording: Bulletin_Names walks Rankings in order, the range and
 * the single name take its first and last entries, and Mode_Tables joins them into a phrase.
 */
#include "table_names.h"

#include <iterator>
#include <vector>

#include "rankings.h"

std::vector<std::string> Bulletin_Names(const std::string& base, bool separate) {
  std::vector<std::string> names;
  for (const Ranking_Def& r : Rankings) {
    // Checked before the push, so the first name is still added when not separate.
    if (!separate && !names.empty()) break;
    names.push_back(base + std::to_string(r.bulletin));
  }
  return names;
}

std::string Table_Count_Word() {
  static const char* const Words[] = {"one",   "two",   "three", "four", "five",   "six",
                                      "seven", "eight", "nine",  "ten",  "eleven", "twelve"};
  // Words starts at one: a count of 4 reads Words[3], "four". Past twelve, digits.
  if (Ranking_Count <= static_cast<int>(std::size(Words))) return Words[Ranking_Count - 1];
  return std::to_string(Ranking_Count);
}

std::string Bulletin_Range(const std::string& base) {
  std::vector<std::string> names = Bulletin_Names(base, true);
  return names.front() + " to " + names.back();
}

std::string Together_Bulletin(const std::string& base) {
  return Bulletin_Names(base, false).front();
}

std::string Mode_Tables(bool separate) {
  if (separate) return "one table in each of " + Bulletin_Range("TOP");
  return "all " + Table_Count_Word() + " tables in " + Together_Bulletin("TOP");
}
