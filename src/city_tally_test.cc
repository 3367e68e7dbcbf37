#include "city_tally.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

City_Key Key(const std::string& text) {
  City_Key k{{0, 0, 0}, static_cast<uint32_t>(text.size())};
  std::memcpy(k.words, text.data(), text.size());
  return k;
}

// Batches of cities, many repeated, many new, enough to grow the table more
// than once: the batched tally must sum exactly what one city at a time does.
TEST(CityTally, BatchesSumLikeOneAtATime) {
  std::mt19937 random(3);
  City_Tally one = Start_City_Tally(), batched = Start_City_Tally();
  std::vector<City_Key> keys;
  std::vector<int16_t> calls;
  for (int k = 0; k < 60000; ++k) {
    int city = static_cast<int>(random() % (k < 30000 ? 50 : 20000));
    keys.push_back(Key("City " + std::to_string(city)));
    calls.push_back(static_cast<int16_t>(random()));
    Tally_City(one, keys.back(), 1, calls.back());
  }
  for (size_t at = 0; at < keys.size(); at += 320)
    Tally_Cities(batched, keys.data() + at, calls.data() + at,
                 static_cast<int>(std::min<size_t>(320, keys.size() - at)));
  std::vector<HomeTown> a = Distinct_Cities(one), b = Distinct_Cities(batched);
  ASSERT_EQ(a.size(), b.size());
  for (size_t k = 0; k < a.size(); ++k) {
    EXPECT_STREQ(a[k].CityState, b[k].CityState);
    EXPECT_EQ(a[k].Callers, b[k].Callers);
    EXPECT_EQ(a[k].Calls, b[k].Calls);
  }
  EXPECT_STREQ(a[0].CityState, "City 0");  // byte order: "City 0" < "City 1" < "City 10"
  EXPECT_STREQ(a[2].CityState, "City 10");
}

}  // namespace
