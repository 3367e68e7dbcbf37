/*
 * Codes a sorted sample of names with their states to bytes, reads them back and compares, then
 * does the same for a walk that copies some entries and codes others anew. Further tests hand the
 * reader bytes or limits that do not agree and expect its damaged flag, and change the checksum's
 * inputs one at a time. Entries gives the sample, Written codes it, and Reader with Read_All
 * decodes it. A reader points into the vector it was given, so that vector must outlive it and
 * stay unresized.
 */
#include "history_states.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "civil_date.h"

namespace {

// Pads short text with the fill up to the key's width and cuts longer text there: Key("ANNA") is
// four letters and 21 spaces.
Name_Key Key(const std::string& bytes, char fill = ' ') {
  Name_Key k;
  std::fill(std::begin(k.bytes), std::end(k.bytes), fill);
  std::copy_n(bytes.begin(), std::min(bytes.size(), sizeof k.bytes), k.bytes);
  return k;
}

// The words start as zeros, so bytes past the text compare equal. The text must fit in them; the
// longest one used here has 24 bytes.
City_Key City(const std::string& text) {
  City_Key c{};
  c.length = static_cast<uint32_t>(text.size());
  std::copy(text.begin(), text.end(), reinterpret_cast<char*>(c.words));
  return c;
}

// The sample's nights and the readers' own night are set from this one, so a state of Night + 1
// lies after the snapshot.
const int64_t Night = Day_Number(Civil_Date{2026, 12, 2});

struct Entry {
  Name_Key name;
  Stored_State state;
};

// Names in order with states that reach each coding's limits: nights
// before 2000 and on the snapshot's night, the last city, negative and
// extreme counts.
std::vector<Entry> Entries() {
  auto state = [](int64_t night, uint32_t city, int16_t a, int16_t b, int16_t c) {
    Stored_State s;
    s.night = night;
    s.city = city;
    s.counts.count[0] = a;
    s.counts.count[1] = b;
    s.counts.count[2] = c;
    return s;
  };
  return {
      {Key("", '\0'), state(Night, 0, 0, 0, 0)},
      {Key("ANNA"), state(Night - 1, 2, 1, -1, 32767)},
      {Key("ANNA SMITH"), state(Day_Number(Civil_Date{1999, 12, 31}), 1, -32768, 300, 7)},
      {Key("ANNA SMITHSON"), state(Night - 400, 2, 12, 0, 0)},
      {Key("ZED", '\xFF'), state(Night, 0, 5, 5, 5)},
  };
}

// Codes the entries in the order given, without sorting, which lets the damage test produce names
// out of order.
std::vector<uint8_t> Written(const std::vector<Entry>& entries) {
  State_Writer w;
  for (const Entry& e : entries) Add_State(w, e.name, e.state);
  return w.names.bytes;
}

// The count of names is passed apart from the bytes so that a test can make the two disagree.
// Three cities is the default because the sample uses indexes 0 to 2.
State_Reader Reader(const std::vector<uint8_t>& data, size_t names, size_t cities = 3) {
  State_Reader r;
  r.p = data.data();
  r.end = data.data() + data.size();
  r.night = Night;
  r.cities = cities;
  r.left = names;
  return r;
}

// Stops at the first false, whether the names ran out or the bytes were refused, so callers look
// at r.damaged to tell the two apart.
std::vector<Entry> Read_All(State_Reader& r) {
  std::vector<Entry> out;
  while (Read_State(r)) out.push_back(Entry{r.name, r.state});
  return out;
}

bool Same(const std::vector<Entry>& a, const std::vector<Entry>& b) {
  // The sizes are compared first because this form of std::equal takes no end for b and would read
  // past a shorter one.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](auto& x, auto& y) {
           return x.name == y.name && x.state == y.state;
         });
}

TEST(History_States, EntriesComeBackAsWrittenAndCopyAsTheyAre) {
  std::vector<Entry> entries = Entries();
  std::vector<uint8_t> data = Written(entries);
  State_Reader r = Reader(data, entries.size());
  EXPECT_TRUE(Same(Read_All(r), entries));
  EXPECT_FALSE(r.damaged);

  // A night's walk: every other entry copied, a new name between two, the
  // entry after it coded again.
  State_Reader walk = Reader(data, entries.size());
  State_Writer w;
  std::vector<Entry> expected;
  bool in_step = true;
  for (size_t k = 0; Read_State(walk); ++k) {
    // At k == 2 the walk has just read ANNA SMITH, and ANNA S sorts between it and ANNA. Stored
    // after ANNA it shares five bytes with the name before; after ANNA S it shares six, so its old
    // bytes no longer fit and it is coded again.
    if (k == 2) {
      Entry added{Key("ANNA S"), Entries()[1].state};
      Add_State(w, added.name, added.state);
      expected.push_back(added);
      in_step = false;
    }
    if (in_step)
      Copy_State(w, walk);
    else
      Add_State(w, walk.name, walk.state);
    // One recoded entry is enough: the next one follows the same name in both lists again, so
    // copying can resume.
    in_step = true;
    expected.push_back(Entry{walk.name, walk.state});
  }
  State_Reader again = Reader(w.names.bytes, expected.size());
  EXPECT_TRUE(Same(Read_All(again), expected));
  EXPECT_FALSE(again.damaged);
}

TEST(History_States, CitiesComeBackAsWritten) {
  // The empty city and one of 24 bytes are the two ends of the range of lengths.
  std::vector<City_Key> cities = {City(""), City("SPRINGFIELD"), City(std::string(24, 'X'))}, back;
  std::vector<uint8_t> bytes = Encode_Cities(cities);
  ASSERT_TRUE(Decode_Cities(bytes.data(), bytes.size(), back));
  ASSERT_EQ(back.size(), cities.size());
  for (size_t k = 0; k < cities.size(); ++k) {
    EXPECT_EQ(back[k].length, cities[k].length);
    // The cast compares the City_Words part alone, which is why the length has a check of its own.
    EXPECT_TRUE(static_cast<City_Words&>(back[k]) == cities[k]);
  }
  // A length past the end, or longer than any city.
  for (std::vector<uint8_t> bad : {std::vector<uint8_t>{5, 'A'}, std::vector<uint8_t>(26, 25)})
    EXPECT_FALSE(Decode_Cities(bad.data(), bad.size(), back));
}

// Bytes that are no snapshot of the names it says are refused, never read
// as other names or states.
TEST(History_States, DamagedBytesAreRefused) {
  const std::vector<uint8_t> good = Written(Entries());
  const size_t names = Entries().size();
  // Names and cities are what the reader is told, not what the data holds. With cities at 2, the
  // good bytes fail because two entries use city 2.
  struct Case {
    const char* name;
    std::vector<uint8_t> data;
    size_t names;
    size_t cities;
  };
  std::vector<uint8_t> cut(good.begin(), good.end() - 1),
      extra = good, shared = good, order = Written({Entries()[1], Entries()[0]});
  extra.push_back(0);
  shared[0] = 3;  // the first name shares bytes with none
  std::vector<uint8_t> long_name = good;
  // Byte 1 of an entry counts the name's bytes stored after the shared ones; 26 is more than the
  // 25 a name has.
  long_name[1] = 26;
  const Case cases[] = {
      {"cut short", cut, names, 3},
      {"bytes after the last name", extra, names, 3},
      {"fewer names than it says", good, names + 1, 3},
      {"more names than it says", good, names - 1, 3},
      {"a first name that shares bytes", shared, names, 3},
      {"a name longer than a name", long_name, names, 3},
      {"names out of order", order, 2, 3},
      {"a city it does not have", good, names, 2},
      {"a night after its own", Written({{Key("A"), Stored_State{Night + 1, 0, {}}}}), 1, 3},
      {"a varint without end", std::vector<uint8_t>{0, 1, ' ', 'A', 0x80, 0x80}, 1, 3},
      {"a count past 16 bits",
       [] {
         // The last count, a zero in one byte, is replaced by a varint of seven bits a byte, low
         // bits first: 0x80 0x80 0x04 is 4 << 14 = 65536, one more than 16 bits hold.
         std::vector<uint8_t> d = Written({{Key("A"), Stored_State{Night, 0, {}}}});
         d.pop_back();
         for (uint8_t b : {0x80, 0x80, 0x04}) d.push_back(b);
         return d;
       }(),
       1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    State_Reader r = Reader(c.data, c.names, c.cities);
    // The entries read before the damage are dropped; the flag is what counts.
    Read_All(r);
    EXPECT_TRUE(r.damaged);
  }
}

// A change anywhere in a night's states, however small, changes their
// checksum: every bit of a BLOB's bytes flipped in turn, at every length
// around the word and lane sizes, and in the cities and the night too.
TEST(History_States, EveryFlippedBitChangesTheChecksum) {
  // Both sizes leave five bytes after the last whole word of eight (37 = 32 + 5, 301 = 296 + 5),
  // so the tails are tested too.
  std::vector<uint8_t> cities(37), data(301);
  for (size_t k = 0; k < data.size(); ++k) data[k] = static_cast<uint8_t>(k * 7 + 3);
  for (size_t k = 0; k < cities.size(); ++k) cities[k] = static_cast<uint8_t>(k * 11 + 5);
  for (size_t length : {0, 1, 7, 8, 9, 31, 32, 33, 64, 301}) {
    SCOPED_TRACE(length);
    uint64_t sum = States_Checksum(Night, 5, cities.data(), cities.size(), data.data(), length);
    for (size_t bit = 0; bit < length * 8; ++bit) {
      std::vector<uint8_t> flipped = data;
      // Bit 13, for instance, is byte 1 with mask 1 << 5. The copy is made anew each turn, so
      // exactly one bit differs from the original.
      flipped[bit / 8] ^= static_cast<uint8_t>(1 << bit % 8);
      EXPECT_NE(States_Checksum(Night, 5, cities.data(), cities.size(), flipped.data(), length),
                sum)
          << bit;
    }
    for (size_t bit = 0; bit < cities.size() * 8; ++bit) {
      std::vector<uint8_t> flipped = cities;
      flipped[bit / 8] ^= static_cast<uint8_t>(1 << bit % 8);
      EXPECT_NE(States_Checksum(Night, 5, flipped.data(), cities.size(), data.data(), length), sum)
          << bit;
    }
    // A byte more or less, the night, the count of names.
    if (length > 0) {
      // Kept to lengths above 0, since 0 - 1 would wrap to a huge size.
      EXPECT_NE(States_Checksum(Night, 5, cities.data(), cities.size(), data.data(), length - 1),
                sum);
    }
    EXPECT_NE(States_Checksum(Night + 1, 5, cities.data(), cities.size(), data.data(), length),
              sum);
    EXPECT_NE(States_Checksum(Night, 6, cities.data(), cities.size(), data.data(), length), sum);
  }
}

}  // namespace
