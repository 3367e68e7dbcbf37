// The tables of the bulletins, one definition each: what a table ranks, how
// it is titled and announced, its frame and its bulletin. The scan, the
// reports, the renderers, the period program and the check take their
// loops and sizes from here.
#pragma once

#include <iterator>
#include <string>

#include "users_file.h"

enum class Table_Kind { Cities, Users };

// A frame's seven kinds of line, in UTF-8 for the reader of the source; the
// bulletins get code page 437. Widths count shown characters; colour codes
// take no columns. Texts from the users file are printed with a precision
// and no width: they line up only when full.
struct Table_Templates {
  const char* top_border;
  const char* title;
  const char* upper_rule;
  const char* heading;
  const char* lower_rule;
  const char* row;
  const char* bottom_border;
};

struct Ranking_Def {
  Table_Kind kind;
  const char* key;      // its kind in the JSON document
  const char* title;    // in a period table's title: "Top 10 Uploaders - This Week"
  const char* lead_in;  // the console's line while it is ranked; %2d is its size
  const char* none;     // the line of a period table without rows
  // The record's two-byte count it ranks (for the cities: the calls summed),
  // and its column in the period history (one for each offset).
  int count_offset;
  const char* column;
  // A row shows the count read again with the user's other fields, not the
  // ranked one (the file may have changed since).
  bool count_read_again;
  bool last_on;               // a row shows the date of the user's last call
  const char* count_name;     // the count's heading where a format names it
  int bulletin;               // TOPn in SEPARATE mode
  const char* template_file;  // the sysop's own drawing of it, in --templates DIR
  Table_Templates frame;
  // A period table's frame with each row's movement since the previous
  // period in a column of its own, first: the same columns, narrower
  // margins, no line over 79 columns. Its title line is blank inside: a
  // period table's title is centred there. A city's share of 100.00 fits.
  Table_Templates moved;
};

// clang-format off
// The uploaders' and downloaders' frame with the movement column.
inline constexpr Table_Templates Moved_Files_Frame = {
    "%s    %s╔═════════════════════════════════════════════════════════════════════╗%s    \n",
    "%s    %s║%s                                                                     %s║%s    \n",
    "%s    %s╟────┬─────────────────────────┬──────┬────────────────────────┬──────╢%s    \n",
    "%s    %s║%sMove%s│%s        UserName         %s│%sSecLvl%s│%s      City, State       %s│%s#Files%s║%s    \n",
    "%s    %s╟────┼─────────────────────────┼──────┼────────────────────────┼──────╢%s    \n",
    "%s    %s║%s%4s%s│%s%-.25s%s│%s %3d  %s│%s%-.24s%s│%s%06d%s║%s    \n",
    "%s    %s╚════╧═════════════════════════╧══════╧════════════════════════╧══════╝%s    \n\n"};

inline constexpr Ranking_Def Rankings[] = {
  {Table_Kind::Cities, "cities", "Cities", "Calculating the Top %2d Cities............",
   "No calls in this period", TimesOnOffset, "times_on", false, false, "Calls", 1, "CITIES.TPL", {
    // Callers and calls are printed in six columns or as wide as they need.
    "%s           %s╔═════════════════════════════════════════════════════╗%s             \n",
    "%s           %s║%s           Top %2d Cities - Sorted by Calls           %s║%s             \n",
    "%s           %s╟─────────────────────────┬─────────┬─────────┬───────╢%s             \n",
    "%s           %s║%s       City, State       %s│%s# Callers%s│%s # Calls %s│%sPercent%s║%s             \n",
    "%s           %s╟─────────────────────────┼─────────┼─────────┼───────╢%s             \n",
    "%s           %s║%s%-.25s %s│%s %6lld  %s│%s %6lld  %s│%s %5.2f %s║%s             \n",
    "%s           %s╚═════════════════════════╧═════════╧═════════╧═══════╝%s             \n\n"}, {
    "%s         %s╔══════════════════════════════════════════════════════════╗%s          \n",
    "%s         %s║%s                                                          %s║%s          \n",
    "%s         %s╟────┬─────────────────────────┬─────────┬─────────┬───────╢%s          \n",
    "%s         %s║%sMove%s│%s       City, State       %s│%s# Callers%s│%s # Calls %s│%sPercent%s║%s          \n",
    "%s         %s╟────┼─────────────────────────┼─────────┼─────────┼───────╢%s          \n",
    "%s         %s║%s%4s%s│%s%-.25s %s│%s %6lld  %s│%s %6lld  %s│%s%6.2f %s║%s          \n",
    "%s         %s╚════╧═════════════════════════╧═════════╧═════════╧═══════╝%s          \n\n"}},
  {Table_Kind::Users, "uploaders", "Uploaders", "Calculating the Top %2d Uploaders.........",
   "No uploads in this period", UploadsOffset, "uploads", false, false, "Files", 2, "UPLOADS.TPL", {
    "%s       %s╔════════════════════════════════════════════════════════════════╗%s      \n",
    "%s       %s║%s               Top %2d Uploaders - Sorted by Files               %s║%s      \n",
    "%s       %s╟─────────────────────────┬──────┬────────────────────────┬──────╢%s      \n",
    "%s       %s║%s        UserName         %s│%sSecLvl%s│%s      City, State       %s│%s#Files%s║%s      \n",
    "%s       %s╟─────────────────────────┼──────┼────────────────────────┼──────╢%s      \n",
    "%s       %s║%s%-.25s%s│%s %3d  %s│%s%-.24s%s│%s%06d%s║%s      \n",
    "%s       %s╚═════════════════════════╧══════╧════════════════════════╧══════╝%s      \n\n"}, Moved_Files_Frame},
  {Table_Kind::Users, "downloaders", "Downloaders", "Calculating the Top %2d Downloaders.......",
   "No downloads in this period", DownloadsOffset, "downloads", true, false, "Files", 3, "DOWNLOAD.TPL", {
    "%s       %s╔════════════════════════════════════════════════════════════════╗%s      \n",
    "%s       %s║%s              Top %2d Downloaders - Sorted by Files              %s║%s      \n",
    "%s       %s╟─────────────────────────┬──────┬────────────────────────┬──────╢%s      \n",
    "%s       %s║%s        UserName         %s│%sSecLvl%s│%s      City, State       %s│%s#Files%s║%s      \n",
    "%s       %s╟─────────────────────────┼──────┼────────────────────────┼──────╢%s      \n",
    "%s       %s║%s%-.25s%s│%s %3d  %s│%s%-.24s%s│%s%06d%s║%s      \n",
    "%s       %s╚═════════════════════════╧══════╧════════════════════════╧══════╝%s      \n\n"}, Moved_Files_Frame},
  // The one table without an empty line after it.
  {Table_Kind::Users, "callers", "Callers", "Calculating Top %2d Callers...............",
   "No calls in this period", TimesOnOffset, "times_on", false, true, "Calls", 4, "CALLERS.TPL", {
    "%s %s╔═══════════════════════════════════════════════════════════════════════════╗%s \n",
    "%s %s║%s                               Top %2d Callers                              %s║%s \n",
    "%s %s╟─────────────────────────┬──────┬────────────────────────┬──────┬──────────╢%s \n",
    "%s %s║%s        UserName         %s│%sSecLvl%s│%s      City, State       %s│%s#Calls%s│%s  LastOn  %s║%s \n",
    "%s %s╟─────────────────────────┼──────┼────────────────────────┼──────┼──────────╢%s \n",
    "%s %s║%s%-.25s%s│%s %3d  %s│%s%-.24s%s│%s%05d %s│%s  %-.7s  %s║%s \n",
    "%s %s╚═════════════════════════╧══════╧════════════════════════╧══════╧══════════╝%s \n"}, {
    "%s%s╔═════════════════════════════════════════════════════════════════════════════╗%s\n",
    "%s%s║%s                                                                             %s║%s\n",
    "%s%s╟────┬─────────────────────────┬──────┬────────────────────────┬──────┬───────╢%s\n",
    "%s%s║%sMove%s│%s        UserName         %s│%sSecLvl%s│%s      City, State       %s│%s#Calls%s│%s LastOn%s║%s\n",
    "%s%s╟────┼─────────────────────────┼──────┼────────────────────────┼──────┼───────╢%s\n",
    "%s%s║%s%4s%s│%s%-.25s%s│%s %3d  %s│%s%-.24s%s│%s%05d %s│%s %-.6s%s║%s\n",
    "%s%s╚════╧═════════════════════════╧══════╧════════════════════════╧══════╧═══════╝%s\n"}},
// A test build's tables beside these (tests/five).
#ifdef QUINTARO_EXTRA_RANKINGS
#include "extra_rankings.h"
#endif
};
// clang-format on

constexpr int Ranking_Count = static_cast<int>(std::size(Rankings));
static_assert(Rankings[0].kind == Table_Kind::Cities, "the cities come first: one scan sums them");

// Whether the table is the first to rank its count.
constexpr bool First_Of_Its_Count(int ranking) {
  for (int j = 0; j < ranking; ++j)
    if (Rankings[j].count_offset == Rankings[ranking].count_offset) return false;
  return true;
}
// The counts a period needs, one for each offset the tables rank, in the
// order they first come: the history's columns.
constexpr int Count_Columns = [] {
  int n = 0;
  for (int k = 0; k < Ranking_Count; ++k) n += First_Of_Its_Count(k) ? 1 : 0;
  return n;
}();
// Each table's count among them.
constexpr int Count_Column(int ranking) {
  int n = 0;
  for (int k = 0; k < Ranking_Count; ++k) {
    if (Rankings[k].count_offset == Rankings[ranking].count_offset) return n;
    n += First_Of_Its_Count(k) ? 1 : 0;
  }
  return -1;
}
// The first table of each count, which names its column.
constexpr int Column_Ranking(int column) {
  for (int k = 0; k < Ranking_Count; ++k)
    if (First_Of_Its_Count(k) && Count_Column(k) == column) return k;
  return -1;
}

// The bytes of a record a ranked user's row is read from: the displayed
// fields and every count a table reads again.
constexpr int Fetched_Bytes = [] {
  int end = DisplayedBytes;
  for (const Ranking_Def& r : Rankings) end = end > r.count_offset + 2 ? end : r.count_offset + 2;
  return end;
}();
static_assert(Fetched_Bytes <= UserRecordSize);

// The console's line while a table is ranked: a lifetime run overwrites it
// with the progress, a period run ends it.
inline std::string Lead_In(const Ranking_Def& r, bool period) {
  std::string before = r.kind == Table_Kind::Cities ? "\n" : period ? "" : "\r";
  return before + r.lead_in + (period ? "\n" : "    ");
}
