#include "users_file.h"

#include <gtest/gtest.h>

#include <string>

#include "rankings.h"
#include "user_record.h"
#include "users_writer.h"

namespace {

RecordBytes Bytes(const std::string& s) {
  return RecordBytes{reinterpret_cast<const uint8_t*>(s.data()), static_cast<int>(s.size())};
}

TEST(UsersFile, RecordCountIgnoresAPartRecord) {
  const std::pair<int64_t, int32_t> cases[] = {{0, 0},   {399, 0},  {400, 1},
                                               {800, 2}, {1000, 2}, {400LL * 40000, 40000}};
  for (auto [length, count] : cases) EXPECT_EQ(Record_Count(length), count) << length;
}

TEST(UsersFile, CountsAreSignedLittleEndianWords) {
  const std::pair<std::string, int16_t> cases[] = {
      {std::string("\xff\xff", 2), -1},   {std::string("\x00\x80", 2), -32768},
      {std::string("\x0a\x1a", 2), 6666}, {std::string("\xff\x7f", 2), 32767},
      {std::string("\x01", 1), 1},  // the high byte is past the end
  };
  for (auto& [bytes, value] : cases) EXPECT_EQ(Read_Count(Bytes(bytes), 0), value);
  EXPECT_EQ(Read_Byte(Bytes("\xff"), 0), 255);
  EXPECT_EQ(Read_Byte(Bytes("\xff"), 1), 0);
}

TEST(UsersFile, TextReadStopsAfterALineFeed) {
  char text[26];
  std::string record = "ABCDEFGHIJ\nLMNOPQRSTUVWXYZ0123456789";
  EXPECT_EQ(Read_Text(Bytes(record), 0, 25, text), 11);
  EXPECT_STREQ(text, "ABCDEFGHIJ\n");
  EXPECT_EQ(Read_Text(Bytes(record), 11, 24, text), 35);
  EXPECT_STREQ(text, "LMNOPQRSTUVWXYZ012345678");
  // A NUL is copied like any byte; at the end of the bytes the text stops.
  EXPECT_EQ(Read_Text(Bytes(std::string("A\0B", 3)), 0, 25, text), 3);
  EXPECT_EQ(Read_Text(Bytes("AB"), 5, 25, text), 5);
  EXPECT_STREQ(text, "");
}

TEST(UsersFile, UserRecordFieldsAndTheShiftedCity) {
  Fixture_User u{"JOHN SMITH", "Austin, TX", "091590", 255, 10, 20, 30};
  std::string record = User_Record(u);
  SysRecord d{};
  Decode_User_Record(Bytes(record), -7, Rankings[1], d);
  EXPECT_STREQ(d.UserName, "JOHN SMITH               ");
  EXPECT_STREQ(d.CityState, "Austin, TX              ");
  EXPECT_STREQ(d.LastOnDate, "091590");
  EXPECT_EQ(d.SecLevel, 255);
  EXPECT_EQ(d.Count, -7);  // from the ranking entry, not the record

  Decode_User_Record(Bytes(record), -7, Rankings[2], d);
  EXPECT_EQ(d.Count, 30);  // read again from the record
  Decode_User_Record(Bytes(record), 99, Rankings[3], d);
  EXPECT_EQ(d.Count, 99);

  // A line feed at offset 10 ends the name there and starts the city after it.
  record[10] = '\n';
  Decode_User_Record(Bytes(record), 0, Rankings[3], d);
  EXPECT_EQ(std::string(d.UserName), record.substr(0, 11));
  EXPECT_EQ(std::string(d.CityState), record.substr(11, 24));
}

TEST(UsersFile, CityTextAsTheCitiesReportComparesIt) {
  const std::pair<std::string, std::string> cases[] = {
      {"Austin, TX              ", "Austin, TX              "},
      {std::string("Aus\0tin", 8), "Aus"},  // a NUL ends it
      {"Aus\ntin", "Aus\n"},                // a line feed ends it and stays
      {std::string("\0Junk", 5), ""},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOPQRSTUVWX"},  // 24 at most
      {"ABCDEFG\nIJ", "ABCDEFG\n"},  // the line feed at a word's last byte
  };
  for (auto& [field, text] : cases) {
    std::string record = User_Record(Fixture_User{"N", ""});
    Put_Bytes(record, 25, std::string(24, '\0'));
    Put_Bytes(record, 25, field.substr(0, 24));
    City_Key key = City_Text(Bytes(record));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(key.words), key.length), text);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(key.words), 24)
                  .find_first_not_of('\0', key.length),
              std::string::npos);
  }
  // Only what is there: a record cut off inside the city.
  std::string record = User_Record(Fixture_User{"N", "Springfield"});
  City_Key key = City_Text(Bytes(record.substr(0, 30)));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(key.words), key.length), "Sprin");
}

TEST(UsersFile, ARecordCutShortReadsOnlyWhatIsThere) {
  std::string record = User_Record(Fixture_User{"ANN", "Bree", "010101", 50, 1, 2, 300});
  SysRecord d{};
  Decode_User_Record(Bytes(record.substr(0, 30)), 0, Rankings[2], d);
  EXPECT_STREQ(d.UserName, "ANN                      ");
  EXPECT_STREQ(d.CityState, "Bree ");
  EXPECT_STREQ(d.LastOnDate, "");
  EXPECT_EQ(d.SecLevel, 0);
  EXPECT_EQ(d.Count, 0);
}

}  // namespace
