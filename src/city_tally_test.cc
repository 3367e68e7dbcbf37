#include "city_tally.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

namespace {

City_Key Key(const std::string& text) {
  City_Key k{};
  std::memcpy(k.words, text.data(), text.size());
  k.length = static_cast<uint32_t>(text.size());
  return k;
}

// Sums over one tally and over two, as the threads' tallies are, on one core
// and on several: every city keeps its callers and calls, and they come out
// in byte order. The empty text, a text ending in a line feed and texts that
// differ only in their last bytes are among them.
struct Tally_Case {
  const char* name;
  int records;
  // City k of the first half is one of `early`, of the second of `late`.
  unsigned early, late;
  bool closes;
  // Cities start with three letters, the first two of this many, not all
  // with "City": most then fall in a range found from their first two
  // bytes alone; a range of more than a piece is split again as it is
  // sorted.
  int spread = 0;
  // First bytes of 0xC0 and above, as code page 437 texts have: they sort
  // after the letters.
  bool high = false;
};

TEST(CityTally, SumsSurviveGrowthClosingAndMerging) {
  const Tally_Case cases[] = {
      // Grows more than once, many cities repeated.
      {"repeated", 60000, 50, 20000, false},
      // Most records bring a new city: the table closes, and later
      // records bring its cities again as well as new ones. Enough cities
      // for threads; all start "City", so the ranges all start alike.
      {"mostly new", 240000, 1000000, 60000, true},
      {"mostly new, high bytes", 240000, 1000000, 60000, true, 0, true},
      {"mostly new, spread", 320000, 1000000, 60000, true, 26},
      {"mostly new, few first bytes", 320000, 1000000, 60000, true, 3},
      // Too few cities for threads, too many to sort as one piece.
      {"one large range, high bytes", 50000, 1000000, 1000000, false, 26, true},
  };
  for (const Tally_Case& c : cases) {
    std::mt19937 random(3);
    std::vector<std::pair<City_Key, int16_t>> records;
    std::map<std::string, std::pair<int64_t, int64_t>> expected;
    for (int k = 0; k < c.records; ++k) {
      unsigned n = random() % (k < c.records / 2 ? c.early : c.late);
      std::string city = "City " + std::to_string(n);
      if (c.spread) {
        unsigned s = static_cast<unsigned>(c.spread);
        city = std::string{static_cast<char>('A' + n % s), static_cast<char>('a' + n / s % s),
                           static_cast<char>('a' + n / s / s % 26)} +
               city;
      }
      if (c.high && n % 3 == 0) city[0] = static_cast<char>(0xC0 + n % 50);
      if (k % 7 == 0) city = "";
      // Texts that differ only in their last bytes; but spread texts stay
      // spread, each first two bytes a small share of them all.
      if (k % 11 == 0 && !c.spread) city = std::string(23, 'x') + static_cast<char>(1 + k % 3);
      if (k % 13 == 0 && !c.spread) city = "Wend\n";
      auto calls = static_cast<int16_t>(random());
      records.emplace_back(Key(city), calls);
      expected[city].first += 1;
      expected[city].second += calls;
    }
    for (int cores : {1, 2, 8}) {
      SCOPED_TRACE(std::string(c.name) + " on " + std::to_string(cores) + " cores");
      City_Tally whole = Start_City_Tally({{1, 2, 3, 4}}), first = Start_City_Tally({{5, 6, 7, 8}}),
                 second = Start_City_Tally({{9, 10, 11, 12}});
      for (size_t k = 0; k < records.size(); ++k) {
        Tally_City(whole, records[k].first, 1, records[k].second);
        Tally_City(k % 2 ? first : second, records[k].first, 1, records[k].second);
      }
      EXPECT_EQ(whole.closed, c.closes);
      std::vector<City_Tally> one, two;
      one.push_back(std::move(whole));
      two.push_back(std::move(first));
      two.push_back(std::move(second));
      for (std::vector<City_Tally>* t : {&one, &two}) {
        Record_Array<HomeTown> cities = Distinct_Cities(*t, cores);
        ASSERT_EQ(cities.size, expected.size());
        int64_t calls = 0;
        for (size_t k = 0; k < cities.size; ++k) calls += cities[k].Calls;
        EXPECT_EQ(Tallied_Calls(*t), calls);
        size_t k = 0;
        for (const auto& [text, sums] : expected) {  // std::map orders by bytes too
          const HomeTown& got = cities[k++];
          if (got.CityState != text || got.Callers != sums.first || got.Calls != sums.second) {
            ADD_FAILURE() << "city " << k - 1 << ": \"" << got.CityState << "\" " << got.Callers
                          << " " << got.Calls << ", not \"" << text << "\" " << sums.first << " "
                          << sums.second;
            break;
          }
        }
      }
    }
  }
}

}  // namespace
