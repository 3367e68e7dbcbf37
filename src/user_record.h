// A ranked user's row: the displayed fields read from the record, with the
// count its table shows.
#pragma once

#include <cstdint>

#include "rankings.h"
#include "users_file.h"

// Fills `d` from record bytes as `table` shows it. The city continues where
// the name stopped, so a line feed inside the name shifts the city. The
// count is the ranked `Value`, or read again where the table says so.
void Decode_User_Record(RecordBytes record, int32_t Value, const Ranking_Def& table, SysRecord& d);

// Reads the displayed fields of record `Place` from the file as it is now;
// false when the reading failed.
bool Read_User_Record(const Users_File& file, int32_t Place, int32_t Value,
                      const Ranking_Def& table, SysRecord& d);
