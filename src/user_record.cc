/*
 * Turns a ranked record's place into a displayable row: a positioned read fetches the front of the
 * record, then the decoder copies its fields out.
 */
#include "user_record.h"

void Decode_User_Record(RecordBytes record, int32_t Value, const Ranking_Def& table, SysRecord& d) {
  int after_name = Read_Text(record, NameOffset, NameLimit, d.UserName);
  Read_Text(record, after_name, CityLimit, d.CityState);
  Read_Text(record, LastOnOffset, LastOnLimit, d.LastOnDate);
  d.SecLevel = Read_Byte(record, SecLevelOffset);
  d.Count =
      table.count_read_again ? Read_Count(record, table.count_offset) : static_cast<int16_t>(Value);
}

bool Read_User_Record(const Users_File& file, int32_t Place, int32_t Value,
                      const Ranking_Def& table, SysRecord& d) {
  uint8_t bytes[Fetched_Bytes];
  // Widened before multiplying: place 5,368,710 times 400 is 2,147,484,000, more than an int32_t
  // holds.
  int64_t position = static_cast<int64_t>(Place) * UserRecordSize;
  int length = Read_At(file, position, bytes, Fetched_Bytes);
  // A short read still decodes; a failed one leaves `d` untouched.
  if (length < 0) return false;
  Decode_User_Record(RecordBytes{bytes, length}, Value, table, d);
  return true;
}
