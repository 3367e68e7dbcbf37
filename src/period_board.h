// Tonight's users file, read once for a period's run: each record's counts
// and city, kept for the tables, and each name, kept in name order. A
// ranked record's displayed fields are read again from the file, as
// quintaro reads them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board_scan.h"
#include "history_db.h"
#include "name_list.h"
#include "rankings.h"
#include "users_file.h"

struct Period_Board {
  int32_t records = 0;
  std::vector<User_Counts> counts;  // a record's own, as the history stores them
  std::vector<uint32_t> city;       // a record's city among `cities`
  std::vector<City_Key> cities;     // each city text once
  File_Handle file;                 // the users file, open until the board goes
  Period_Board() = default;
  Period_Board(const Period_Board&) = delete;
  Period_Board& operator=(const Period_Board&) = delete;
  ~Period_Board() { Close_File(file); }
};

Name_Key Entry_Name(const Name_Entry& e);
inline int32_t Entry_Record(const Name_Entry& e) {
  return static_cast<int32_t>(e.words[3] & 0xFFFFFFFF);
}

// False with the stop's message in `error` when the reading of `name`
// failed or memory ran out. The board takes over the file's handle;
// `names` gets every record's name, in record order.
bool Read_Period_Board(Users_File& file, const std::string& name, Period_Board& board,
                       std::vector<Name_Entry>& names, std::string& error);

inline const City_Key& Board_City(const Period_Board& board, int32_t r) {
  return board.cities[board.city[static_cast<size_t>(r)]];
}

// Record r's displayed fields from the file as it is now, read into
// `bytes`: false when the reading failed.
bool Board_Record(const Period_Board& board, int32_t r, uint8_t (&bytes)[Fetched_Bytes],
                  RecordBytes& record);

// The names in name order, each once into `list`, and its first record
// into `order`. A name on several records gives one line in `repeated` for
// each later record, the first ten of them, then one line that counts the
// rest.
// `names` is sorted in place.
void Order_Names(std::vector<Name_Entry>& names, Name_List& list, std::vector<int32_t>& order,
                 std::vector<std::string>& repeated);
