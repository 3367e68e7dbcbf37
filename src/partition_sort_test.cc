#include "partition_sort.h"

#include <cstdint>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "board.h"
#include "city_tally.h"
#include "ranking.h"

namespace {

template <typename T, typename Before>
void Sort_All(T* a, int32_t count, Before before) {
  Lazy_Sort s = Start_Lazy_Sort(count);
  Sort_Prefix(a, s, count, before);
}

std::vector<int32_t> Places_After_Sort(const std::vector<int32_t>& values) {
  std::vector<IntArray> number;
  for (size_t k = 0; k < values.size(); ++k)
    number.push_back(IntArray{values[k], static_cast<int32_t>(k)});
  Sort_All(number.data(), static_cast<int32_t>(number.size()), Value_Before{});
  std::vector<int32_t> places;
  for (const IntArray& e : number) places.push_back(e.Place);
  return places;
}

TEST(PartitionSort, EqualKeysEndInTheSchemesOrder) {
  struct Case {
    std::vector<int32_t> values, places;
  };
  const Case cases[] = {
      {{7}, {0}},
      {{5, 3, 5, 3}, {2, 0, 3, 1}},
      {{4, 4, 4, 4, 4}, {3, 4, 2, 0, 1}},
      {{10, 20, 10, 20, 10}, {3, 1, 4, 0, 2}},
      {std::vector<int32_t>(15, 9), {10, 9, 8, 11, 14, 13, 12, 7, 2, 1, 0, 3, 6, 5, 4}},
      {{1, 2, 3, 4, 5, 6}, {5, 4, 3, 2, 1, 0}},
      {{-1, 0, -32768, 3}, {3, 1, 0, 2}},
  };
  for (const Case& c : cases) EXPECT_EQ(Places_After_Sort(c.values), c.places);
}

HomeTown Town(const char* city, int64_t calls) {
  HomeTown h{};
  std::strncpy(h.CityState, city, 24);
  h.Calls = calls;
  return h;
}

std::string Cities_Order(std::vector<HomeTown> towns) {
  Sort_All(towns.data(), static_cast<int32_t>(towns.size()), Calls_Before{});
  std::string order;
  for (const HomeTown& t : towns) order += std::string(t.CityState) + " ";
  return order;
}

TEST(PartitionSort, CallsSortsLikeTheCounts) {
  std::vector<HomeTown> towns;
  for (int k = 0; k < 5; ++k) towns.push_back(Town(std::to_string(k).c_str(), 7));
  EXPECT_EQ(Cities_Order(towns), "3 4 2 0 1 ");
  EXPECT_EQ(Cities_Order({Town("neg", -1), Town("zero", 0), Town("big", 70000)}), "big zero neg ");
}

// The order the cities table starts from: the grouped cities' byte order,
// as the records' texts give it.
TEST(PartitionSort, CityTextsComeInByteOrder) {
  for (bool filled : {false, true}) {
    auto text = [filled](std::string s) {
      return filled ? s + std::string(24 - s.size(), ' ') : s;
    };
    std::vector<City_Tally> tallies;
    tallies.push_back(Start_City_Tally(City_Hash_Key{{1, 2, 3, 4}}));
    for (const std::string& city : {text("Austin, TX"), text("AUSTIN, TX"), text("Austin"),
                                    std::string("\xe9vora"), std::string("Zz")}) {
      std::string record(400, '\0');
      record.replace(25, city.size(), city);
      Tally_City(tallies[0],
                 City_Text(RecordBytes{reinterpret_cast<const uint8_t*>(record.data()), 400}), 1,
                 1);
    }
    Record_Array<HomeTown> towns = Distinct_Cities(tallies, 1);
    ASSERT_EQ(towns.size, 5u);
    EXPECT_EQ(towns[0].CityState, text("AUSTIN, TX"));
    EXPECT_EQ(towns[1].CityState, text("Austin"));
    EXPECT_EQ(towns[2].CityState, text("Austin, TX"));
    EXPECT_STREQ(towns[3].CityState, "Zz");
    EXPECT_STREQ(towns[4].CityState, "\xe9vora");  // bytes compare unsigned
  }
}

// A prefix sorted on demand, extended step by step, must hold exactly what
// the whole sort puts there, ties included.
TEST(PartitionSort, PrefixOnDemandMatchesTheWholeSort) {
  std::mt19937 random(42);
  for (int round = 0; round < 200; ++round) {
    int n = 1 + static_cast<int>(random() % 400);
    int spread = 1 + static_cast<int>(random() % 20);
    std::vector<IntArray> whole(n);
    for (int k = 0; k < n; ++k) whole[k] = IntArray{static_cast<int32_t>(random() % spread), k};
    std::vector<IntArray> lazy = whole;
    Sort_All(whole.data(), n, Value_Before{});
    Lazy_Sort s = Start_Lazy_Sort(n);
    int need = static_cast<int>(random() % (n + 1));
    Sort_Prefix(lazy.data(), s, need, Value_Before{});
    for (int more = need; more <= n; more += 1 + static_cast<int>(random() % 7)) {
      Sort_Prefix(lazy.data(), s, more, Value_Before{});
      for (int k = 0; k < more; ++k) ASSERT_EQ(lazy[k].Place, whole[k].Place) << n << " " << k;
    }
  }
}

// Partitions whose scans' stops come from the stop index exchange exactly
// what stepping exchanges, on the adversary it is there for and on inputs
// with many ties, by the counts and by the cities' calls, asked for more
// step by step.
TEST(PartitionSort, IndexedScansStopWhereSteppingStops) {
  std::mt19937 random(7);
  // The adversary makes the scan from the left step far; turned upside
  // down, the scan from the right.
  std::vector<std::vector<int32_t>> inputs(2);
  for (int16_t c : Middle_Pivot_Adversary(5000)) {
    inputs[0].push_back(c);
    inputs[1].push_back(-c);
  }
  for (int spread : {1, 3, 40, 70000}) {
    std::vector<int32_t> values(1 + random() % 9000);
    for (int32_t& v : values) v = static_cast<int32_t>(random() % spread) - spread / 3;
    inputs.push_back(values);
  }
  for (const std::vector<int32_t>& values : inputs) {
    int n = static_cast<int>(values.size());
    std::vector<IntArray> stepped, indexed;
    std::vector<HomeTown> stepped_towns, indexed_towns;
    for (int k = 0; k < n; ++k) {
      stepped.push_back(IntArray{values[k], k});
      stepped_towns.push_back(HomeTown{{}, k, values[k]});
    }
    indexed = stepped;
    indexed_towns = stepped_towns;
    Lazy_Sort_Of<int32_t> a = Start_Lazy_Sort<int32_t>(n), b = a;
    Lazy_Sort c = Start_Lazy_Sort(n), d = c;
    a.index_after = c.index_after = INT64_MAX;
    b.index_after = d.index_after = -1;
    for (int need : {1, 25, 26, 300, n}) {
      Sort_Prefix(stepped.data(), a, need, Value_Before{});
      Sort_Prefix(indexed.data(), b, need, Value_Before{});
      Sort_Prefix(stepped_towns.data(), c, need, Calls_Before{});
      Sort_Prefix(indexed_towns.data(), d, need, Calls_Before{});
      for (int k = 0; k < n; ++k) {
        ASSERT_EQ(stepped[k].Place, indexed[k].Place) << n << " " << need << " " << k;
        ASSERT_EQ(stepped_towns[k].Callers, indexed_towns[k].Callers) << n << " " << need;
      }
    }
    EXPECT_TRUE(b.indexed && d.indexed && !a.indexed && !c.indexed);
  }
}

// Left to itself, the sort turns to the index on the adversary (where
// stepping takes some 200 million steps for 20,000 records) and not on an
// ordinary board's counts, not even when they are sorted to the end one
// more at a time (as when every user is excluded), where the index's upkeep
// would make the sort several times slower.
TEST(PartitionSort, AdversaryIsRankedThroughTheIndex) {
  std::vector<int16_t> counts = Middle_Pivot_Adversary(20000);
  std::vector<IntArray> number;
  for (int k = 0; k < 20000; ++k) number.push_back(IntArray{counts[k], k});
  Lazy_Sort_Of<int32_t> s = Start_Lazy_Sort<int32_t>(20000);
  Sort_Prefix(number.data(), s, 25, Value_Before{});
  EXPECT_TRUE(s.indexed);
  EXPECT_EQ(number[0].Value, 32767);  // the one record no pivot was made of
  for (int k = 1; k < 25; ++k) EXPECT_EQ(number[k].Value, -12770 - (k - 1)) << k;

  Board_Options board;
  board.records = 20000;
  for (int k = 0; k < 20000; ++k) number[k] = IntArray{Board_User(board, k).times_on, k};
  Lazy_Sort_Of<int32_t> ordinary = Start_Lazy_Sort<int32_t>(20000);
  for (int need = 25; need <= 20000; ++need)
    Sort_Prefix(number.data(), ordinary, need, Value_Before{});
  EXPECT_FALSE(ordinary.indexed);
}

// Patterns that defeat a middle pivot in other schemes: they must finish
// without exhausting the stack (the sort itself is not timed here).
TEST(PartitionSort, LargePatternsFinish) {
  const int n = 1 << 20;
  std::vector<std::vector<int32_t>> patterns(4, std::vector<int32_t>(n));
  for (int k = 0; k < n; ++k) {
    patterns[0][k] = k % 32768;
    patterns[1][k] = (n - k) % 32768;
    patterns[2][k] = 5;
    patterns[3][k] = (k < n / 2 ? k : n - 1 - k) % 32768;
  }
  for (auto& values : patterns) {
    std::vector<IntArray> a(n);
    for (int k = 0; k < n; ++k) a[k] = IntArray{values[k], k};
    Lazy_Sort s = Start_Lazy_Sort(n);
    Sort_Prefix(a.data(), s, 20, Value_Before{});
    for (int k = 1; k < 20; ++k) ASSERT_GE(a[k - 1].Value, a[k].Value);
    for (int k = 20; k < n; ++k) ASSERT_LE(a[k].Value, a[19].Value);
  }
}

}  // namespace
