// A table drawn the sysop's own way: a template file as an ANSI or "@X"
// editor saves it, in three sections. The head is everything before a line
// that is @ROWS@ (blanks after it are warned about, an editor's), the row
// the lines from there to a line that is @END@ (written once per row), the
// foot everything after it; a file without either line is a row alone. Bytes pass as they stand,
// but every line ends CR LF, as the bulletins' lines do.
// The charts' template, CHART.TPL, has no row: its head is everything
// before a line that is @CHART@, where the charts are drawn, its foot
// everything after it; a file without that line is a head alone.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "rankings.h"

// What a placeholder shows. The row's apply only between @ROWS@ and @END@;
// some only to the cities table, only to the users tables or also to the
// charts.
enum class Placeholder {
  Title,
  Date,
  Size,
  Period,
  Pos,
  Name,
  City,
  Count,
  Callers,
  Calls,
  Percent,
  Move,
  Board
};

struct Placeholder_Def {
  const char* name;  // between the @s
  bool row;          // a row's value
  bool number;       // padded on the left; a text is padded on the right or cut
  bool cities, users, chart;
};

// clang-format off
inline constexpr Placeholder_Def Placeholders[] = {
    {"TITLE",   false, false, true,  true,  true},
    {"DATE",    false, false, true,  true,  true},
    {"SIZE",    false, true,  true,  true,  false},
    {"PERIOD",  false, false, true,  true,  true},
    {"POS",     true,  true,  true,  true,  false},
    {"NAME",    true,  false, false, true,  false},
    {"CITY",    true,  false, true,  true,  false},
    {"COUNT",   true,  true,  true,  true,  false},
    {"CALLERS", true,  true,  true,  false, false},
    {"CALLS",   true,  true,  true,  false, false},
    {"PERCENT", true,  true,  true,  false, false},
    {"MOVE",    true,  true,  true,  true,  false},
    {"BOARD",   false, false, true,  true,  true},
};
// clang-format on

// Bytes as they stand, or a placeholder with its width (0: as long as its
// value), from line `line` of the file.
struct Template_Piece {
  std::string text;
  int placeholder = -1;  // into Placeholders
  int width = 0;
  bool left = false;  // "@COUNT:-6@": a number padded on the right
  int line = 0;
};

struct Sysop_Template {
  bool found = false;
  std::string file;  // as messages name it
  std::vector<Template_Piece> head, row, foot;
};

// The bytes with a CR before every line feed that has none: a template's
// lines, and a user's text drawn into them, end as the bulletins' do.
std::string Crlf_Line_Ends(std::string_view bytes);

// "Cannot read the template T/CITIES.TPL: it belongs to another
// account!": a template refused, and why.
std::string Cannot_Read_Template(const std::string& file, const std::string& why);

constexpr size_t Template_Limit = 64 * 1024;
// The most bytes a table drawn from a template may take: a row is drawn
// once for each of up to 999 rows, and a bulletin of many megabytes would
// be no bulletin.
constexpr size_t Table_Bytes_Limit = 1024 * 1024;
// The widest a row's line may be drawn, in shown columns.
constexpr int Row_Columns_Limit = 255;

// Splits a template of the table `ranking` into its sections. A placeholder
// the table has no value for, an unknown one (any "@WORD@" that is not a
// colour code, lower case too, or "@WORD:25" without its closing @), is
// kept as bytes and named in `warnings` in the order of its lines
// ("T/CITIES.TPL:3: ..."). False, with `error`, for a
// file whose sections cannot be told (@END@ without @ROWS@, either twice).
bool Parse_Template(std::string_view bytes, const std::string& file, int ranking, Sysop_Template& t,
                    std::vector<std::string>& warnings, std::string& error);

// Reads each table's template from `dir` (Ranking_Def::template_file, or
// the same name in other letter case), and CHART.TPL into `chart` when it
// is given; a missing one leaves its `found` false, and a directory with
// none of them is warned of. False, with `error`, for a directory that is not there,
// a template that cannot be read (reached through a link not this
// account's own, no regular file, another account's, or with another
// name as well), is over Template_Limit or cannot be parsed: then nothing
// is to be written.
bool Read_Templates(const std::string& dir, std::vector<Sysop_Template>& templates,
                    Sysop_Template* chart, std::vector<std::string>& warnings, std::string& error);

constexpr const char* Chart_Template_File = "CHART.TPL";

// Splits the charts' template into its head and foot, warning as
// Parse_Template does of a placeholder the charts have no value for
// ("T/CHART.TPL:3: @NAME@: the chart has no such value: ..."). False, with
// `error`, for a second @CHART@.
bool Parse_Chart_Template(std::string_view bytes, const std::string& file, Sysop_Template& t,
                          std::vector<std::string>& warnings, std::string& error);
