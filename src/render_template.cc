#include "render_template.h"

#include <cstdio>
#include <string_view>

#include "cp437.h"
#include "table_texts.h"

namespace {

// A user's text, with no control byte to reach the caller's terminal.
std::string Field(const char* field, size_t size) {
  return Terminal_Text(Field_Text(std::string_view(field, size)));
}

// What the whole table, or the charts, are drawn for. The charts have no
// table: their template is parsed with none of a table's values.
struct Drawn_For {
  const Tops& tops;
  const Table_Rows* table;
  const std::string& title;
  const std::string& board;
};

// A table's values are asked for only of a table's template: the charts'
// is parsed with none of them.
std::string Value(Placeholder p, const Drawn_For& f, size_t row) {
  const Tops& tops = f.tops;
  const Table_Rows* table = f.table;
  const City_Row* city = table && row < table->cities.size() ? &table->cities[row] : nullptr;
  const SysRecord* user =
      table && !city && row < table->Rows() ? &table->users[row - table->cities.size()] : nullptr;
  char text[32];
  switch (p) {
    case Placeholder::Title:
      return f.title;
    case Placeholder::Date:
      std::snprintf(text, sizeof text, "%02d/%02d/%04d", tops.date.da_mon, tops.date.da_day,
                    tops.date.da_year);
      return text;
    case Placeholder::Size:
      return std::to_string(table->size);
    case Placeholder::Period:
      return tops.period ? tops.facts.label : "";
    case Placeholder::Pos:
      return std::to_string(row + 1);
    case Placeholder::Name:
      return Field(user->UserName, sizeof user->UserName);
    case Placeholder::City:
      return city ? Field(city->city.CityState, sizeof city->city.CityState)
                  : Field(user->CityState, sizeof user->CityState);
    case Placeholder::Count:
      return city ? std::to_string(city->city.Calls) : std::to_string(user->Count);
    case Placeholder::Callers:
      return std::to_string(city->city.Callers);
    case Placeholder::Calls:
      return std::to_string(city->city.Calls);
    case Placeholder::Percent:
      return Percent_Text(*city);
    case Placeholder::Move:
      return table->movement ? Movement_Text(*table, row) : "";
    case Placeholder::Board:
      return f.board;
  }
  return "";
}

// A value in its width: a text padded on the right or cut, a number padded
// on the left (on the right with '-'), never cut.
std::string Fitted(const Template_Piece& piece, std::string value) {
  size_t width = static_cast<size_t>(piece.width);
  if (piece.width == 0 || value.size() == width) return value;
  bool number = Placeholders[piece.placeholder].number;
  if (value.size() > width) return number ? value : value.substr(0, width);
  std::string pad(width - value.size(), ' ');
  return number && !piece.left ? pad + value : value + pad;
}

struct Drawing {
  std::string& out;
  std::vector<Byte_Span>& drawn;
  int columns = 0;  // of the line being drawn
  int widest_line = 0, widest = 0;
};

// Counts the columns a line's bytes take on screen: colour codes, ESC
// sequences and line ends take none.
void Count_Columns(Drawing& d, std::string_view bytes, bool own, int line) {
  for (size_t k = 0; k < bytes.size(); ++k) {
    char c = bytes[k];
    if (c == '\n') {
      d.columns = 0;
      line += own;
    } else if (own && Color_Code_At(bytes, k)) {
      k += 3;
    } else if (own && c == '\x1b' && k + 1 < bytes.size() && bytes[k + 1] == '[') {
      for (k += 2; k < bytes.size() && !(bytes[k] >= 0x40 && bytes[k] <= 0x7e); ++k) {
      }
    } else if (c != '\r' && ++d.columns > d.widest) {
      d.widest = d.columns;
      d.widest_line = line;
    }
  }
}

// The template's own bytes end their lines already; a user's text's line
// feed ends its line as they do.
void Put(Drawing& d, std::string_view bytes, bool own, int line) {
  size_t from = d.out.size();
  d.out += own ? std::string(bytes) : Crlf_Line_Ends(bytes);
  if (own && d.out.size() > from) {
    if (!d.drawn.empty() && d.drawn.back().to == from)
      d.drawn.back().to = d.out.size();
    else
      d.drawn.push_back(Byte_Span{from, d.out.size()});
  }
  Count_Columns(d, std::string_view(d.out).substr(from), own, line);
}

void Put_Section(Drawing& d, const std::vector<Template_Piece>& section, const Drawn_For& f,
                 size_t row) {
  for (const Template_Piece& piece : section) {
    if (piece.placeholder < 0)
      Put(d, piece.text, true, piece.line);
    else
      Put(d, Fitted(piece, Value(static_cast<Placeholder>(piece.placeholder), f, row)), false,
          piece.line);
  }
}

}  // namespace

bool Template_Table(const Sysop_Template& t, const Tops& tops, const Table_Rows& table,
                    const std::string& board, std::string& out, std::vector<Byte_Span>& drawn,
                    std::string& error) {
  Drawing d{out, drawn};
  // A period table's own title, as the bulletin's frame has it.
  const std::string title = table.title.empty() ? Table_Title(table) : table.title;
  Drawn_For f{tops, &table, title, board};
  // Looked at as it grows, so that no more than a row past the limit is
  // ever drawn.
  size_t start = out.size();
  auto too_large = [&] {
    if (out.size() - start <= Table_Bytes_Limit) return false;
    error = Cannot_Read_Template(t.file, "a table of more than 1 MiB");
    return true;
  };
  Put_Section(d, t.head, f, 0);
  if (too_large()) return false;
  for (size_t row = 0; row < table.Rows(); ++row) {
    d.columns = 0;
    d.widest = 0;
    Put_Section(d, t.row, f, row);
    if (too_large()) return false;
    if (d.widest > Row_Columns_Limit) {
      error = t.file + ":" + std::to_string(d.widest_line) + ": row " + std::to_string(row + 1) +
              " of the table would be " + std::to_string(d.widest) + " columns wide, over " +
              std::to_string(Row_Columns_Limit) + ": nothing written.\n";
      return false;
    }
  }
  if (table.Rows() == 0 && !table.title.empty())
    Put(d, std::string(table.Def().none) + "\r\n", false, 0);
  d.columns = 0;
  Put_Section(d, t.foot, f, 0);
  return !too_large();
}

bool Template_Around(const Sysop_Template& t, const Tops& tops, const std::string& title,
                     const std::string& between, const std::string& board, std::string& out,
                     std::vector<Byte_Span>& drawn, std::string& error) {
  Drawing d{out, drawn};
  Drawn_For f{tops, nullptr, title, board};
  size_t start = out.size();
  Put_Section(d, t.head, f, 0);
  out += between;
  Put_Section(d, t.foot, f, 0);
  if (out.size() - start <= Table_Bytes_Limit) return true;
  error = Cannot_Read_Template(t.file, "a chart of more than 1 MiB");
  return false;
}
