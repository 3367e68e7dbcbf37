#include "table_texts.h"

#include <cstdio>

#include "cp437.h"

std::string Table_Title(const Table_Rows& table) {
  if (!table.title.empty()) return table.title;
  // The frame's title line between its sides, without the blanks around it.
  std::string line = table.Def().frame.title;
  const std::string side = "║%s";
  size_t from = line.find(side) + side.size();
  size_t to = line.find("%s║", from);
  std::string format = line.substr(from, to - from);
  format = format.substr(format.find_first_not_of(' '));
  format.erase(format.find_last_not_of(' ') + 1);
  char text[128];
  std::snprintf(text, sizeof text, format.c_str(), table.size);
  return text;
}

std::string Iso_Date(const Bulletin_Date& date) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.da_year, date.da_mon, date.da_day);
  return text;
}
