/*
 * Builds one fixed week of tables for the chart tests, without a users file or a history. User and
 * Night fill single records, and Charted_Week puts them into four tables, adding the nights and
 * each row's values by night only when asked. Everything else is the same both ways, so the two
 * results can be compared.
 */
#include "chart_tops.h"

#include <cstring>

namespace {

SysRecord User(const char* name, const char* city, int16_t count) {
  SysRecord u{};
  // The record starts zeroed and its last byte is left out of the copy, so a name cut to fit still
  // ends in a NUL.
  std::strncpy(u.UserName, name, sizeof u.UserName - 1);
  std::strncpy(u.CityState, city, sizeof u.CityState - 1);
  std::memcpy(u.LastOnDate, "121926", sizeof u.LastOnDate);
  u.SecLevel = 20;
  u.Count = count;
  return u;
}

Night_Activity Night(const char* iso, bool recorded, bool measured, int64_t calls, int64_t callers,
                     int64_t uploads, int64_t downloads) {
  return {iso, 0, recorded, measured, calls, callers, uploads, downloads};
}

}  // namespace

std::vector<Tops> Charted_Week(bool nights) {
  constexpr int64_t N = Not_Measured;
  Tops week;
  week.date = {12, 19, 2026};
  week.records = 40;
  week.period = true;
  week.facts = {"week", 0, "2026-12-14", "2026-12-19", "2026-12-15", "This Week, since 12/15/2026"};
  Table_Rows cities{0, 5, "Top  5 Cities - This Week, since 12/15/2026"};
  HomeTown town{"Fairbanks, AK", 3, 303};
  cities.cities.push_back({town, 100.0f});
  Table_Rows uploaders{1, 5, "Top  5 Uploaders - This Week, since 12/15/2026"};
  Table_Rows downloaders{2, 5, "Top  5 Downloaders - This Week, since 12/15/2026"};
  downloaders.users = {User("Ada <Byte> & Co", "Fairbanks, AK", 9)};
  Table_Rows callers{3, 5, "Top  5 Callers - This Week, since 12/15/2026"};
  callers.users = {User("Ada <Byte> & Co", "Fairbanks, AK", 290),
                   User("Bo Reyes", "Fairbanks, AK", 13)};
  if (nights) {
    week.facts.nights = {
        Night("2026-12-14", false, false, 0, 0, 0, 0),
        Night("2026-12-15", true, false, 0, 0, 0, 0),
        Night("2026-12-16", true, true, 302, 41, 3, 7),
        Night("2026-12-17", false, false, 0, 0, 0, 0),
        Night("2026-12-18", true, true, 0, 0, 0, 0),
        Night("2026-12-19", true, true, 1, 1, 0, 2),
    };
    // Each row has one value per night, in the order of the nights above, with N where nothing was
    // measured. They add up to the row's count: 302 + 0 + 1 = 303 calls for the city, 7 + 0 + 2 =
    // 9 downloads. A change to one needs the other changed too.
    cities.by_night = {{N, N, 302, N, 0, 1}};
    downloaders.by_night = {{N, N, 7, N, 0, 2}};
    callers.by_night = {{N, N, 289, N, 0, 1}, {N, N, 13, N, 0, 0}};
  }
  week.tables = {cities, uploaders, downloaders, callers};
  return {week};
}
