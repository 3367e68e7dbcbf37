/*
 * Turns table values into display text without colour codes or padding. Shown_Text trims through
 * Field_Text before converting to UTF-8, and Table_Title uses it for period titles.
 */
#include "table_texts.h"

#include <cstdio>

#include "cp437.h"

std::string_view Field_Text(std::string_view field) {
  field = field.substr(0, field.find('\0'));
  size_t end = field.find_last_not_of(' ');
  // A field of blanks alone gives an empty view.
  return field.substr(0, end == std::string_view::npos ? 0 : end + 1);
}

std::string Terminal_Text(std::string_view text) {
  std::string out(text);
  // The unsigned cast keeps bytes from 0x80 up, negative where char is signed, from turning into
  // '?'.
  for (char& c : out)
    if ((static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == '\x7f') c = '?';
  return out;
}

std::string Shown_Text(std::string_view cp437) {
  std::string out;
  for (char c : Field_Text(cp437))
    Append_Utf8(out, Cp437_To_Unicode[static_cast<unsigned char>(c)]);
  return out;
}

std::string Percent_Text(const City_Row& city) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(city.percent));
  return text;
}

std::string Table_Title(const Table_Rows& table) {
  if (!table.title.empty()) return Shown_Text(table.title);
  // The frame's title line between its sides, without the blanks around it.
  std::string line = table.Def().frame.title;
  // The frame's title is already UTF-8, so it skips Shown_Text.
  const std::string side = "║%s";
  size_t from = line.find(side) + side.size();
  size_t to = line.find("%s║", from);
  std::string format = line.substr(from, to - from);
  format = format.substr(format.find_first_not_of(' '));
  format.erase(format.find_last_not_of(' ') + 1);
  char text[128];
  // The frame's text is itself the format: its one conversion must take an int, the table's size.
  std::snprintf(text, sizeof text, format.c_str(), table.size);
  return text;
}

std::string Movement_Text(const Table_Rows& table, size_t row) {
  if (!table.compared) return "";
  int32_t was = table.previous[row];
  if (was == 0) return "NEW";
  // `row` counts from 0 and `was` from 1: fifth before and now at row 1 gives 5 - 2, "+3".
  int64_t up = static_cast<int64_t>(was) - static_cast<int64_t>(row + 1);
  if (up == 0) return "=";
  char text[24];
  std::snprintf(text, sizeof text, "%+lld", static_cast<long long>(up));
  return text;
}

std::string Iso_Date(const Bulletin_Date& date) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.da_year, date.da_mon, date.da_day);
  return text;
}
