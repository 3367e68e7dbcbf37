#include "template_file.h"

#include <algorithm>

#include "ascii.h"
#include "cp437.h"
#include "platform.h"

namespace {

// An editor's end-of-file byte and the SAUCE record an ANSI editor appends
// (title, author, sizes, and its comment block) are not drawn.
std::string_view Without_Trailer(std::string_view b) {
  constexpr size_t Record = 128, Comment_Line = 64;
  if (b.size() >= Record && b.substr(b.size() - Record, 7) == "SAUCE00") {
    size_t end = b.size() - Record;
    size_t block = 5 + Comment_Line * static_cast<unsigned char>(b[end + 104]);
    if (block > 5 && end >= block && b.substr(end - block, 5) == "COMNT") end -= block;
    b = b.substr(0, end);
  }
  if (!b.empty() && b.back() == '\x1a') b.remove_suffix(1);
  return b;
}

// A section's line ends; one that ends inside a line is ended.
std::string Cr_Lf(std::string_view section, bool end) {
  std::string out = Crlf_Line_Ends(section);
  if (end && !out.empty() && out.back() != '\n') out += "\r\n";
  return out;
}

enum class Section { Head, Row, Foot };

// The charts' template is no table's.
constexpr int Charts = -1;

struct Parse_State {
  const std::string& file;
  int ranking;  // or Charts
  // With their lines, to be given in the order of the lines: the markers'
  // are found before the sections'.
  std::vector<std::pair<int, std::string>> warnings;
};

bool Has_Value(const Parse_State& s, const Placeholder_Def& p) {
  if (s.ranking == Charts) return p.chart;
  return Rankings[s.ranking].kind == Table_Kind::Cities ? p.cities : p.users;
}

std::string No_Value(const Parse_State& s) {
  if (s.ranking == Charts) return "the chart has no such value";
  return std::string("the ") + Rankings[s.ranking].key + " table has no such value";
}

// The names of a kind of template's markers, in the order they come.
std::vector<std::string> Markers(const Parse_State& s) {
  if (s.ranking == Charts) return {"CHART"};
  return {"ROWS", "END"};
}

void Warn(Parse_State& s, int line, std::string_view token, const std::string& why,
          const char* outcome = "written as it stands") {
  s.warnings.emplace_back(line, s.file + ":" + std::to_string(line) + ": " + std::string(token) +
                                    ": " + why + ": " + outcome + "\n");
}

void Add_Bytes(std::vector<Template_Piece>& out, std::string_view bytes, int line) {
  if (out.empty() || out.back().placeholder >= 0)
    out.push_back(Template_Piece{"", -1, 0, false, line});
  out.back().text += bytes;
}

bool Is_Letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool Is_Digit(char c) {
  return c >= '0' && c <= '9';
}

// What looks like a placeholder at '@': a name ("NAME", a sysop's "name"
// or "NMAE" too), a width (":25", ":-6"), and its closing '@'.
struct Token {
  std::string_view name;
  size_t length = 0;  // through the closing '@', or of the name and width without one
  bool closed = false;
  bool has_width = false, left = false;
  bool digits = false;  // after the ':'
  int width = 0;
};

Token Token_At(std::string_view s, size_t k) {
  Token t;
  size_t j = k + 1;
  if (j == s.size() || !Is_Letter(s[j])) return t;
  while (j < s.size() && (Is_Letter(s[j]) || Is_Digit(s[j]) || s[j] == '_')) ++j;
  t.name = s.substr(k + 1, j - k - 1);
  if (j < s.size() && s[j] == ':') {
    t.has_width = true;
    ++j;
    if (j < s.size() && s[j] == '-') t.left = true, ++j;
    // Any run of digits, or none: a width out of range is warned about.
    for (; j < s.size() && Is_Digit(s[j]); ++j) {
      t.width = std::min(t.width * 10 + (s[j] - '0'), Row_Columns_Limit + 1);
      t.digits = true;
    }
  }
  t.closed = j < s.size() && s[j] == '@';
  t.length = j - k + t.closed;
  return t;
}

// The placeholder a name is in any letter case, or none.
const Placeholder_Def* Placeholder_Blind(std::string_view name) {
  for (const Placeholder_Def& p : Placeholders)
    if (Same_Ascii_Blind(name, p.name)) return &p;
  return nullptr;
}

// Why a name is none of the placeholders; a name in other letter case
// says which it would be.
std::string Unknown(std::string_view name) {
  const Placeholder_Def* p = Placeholder_Blind(name);
  return p ? std::string("no such placeholder (in capitals: @") + p->name + "@)"
           : "no such placeholder";
}

void Add_Section(Parse_State& s, std::string_view bytes, int line, Section section,
                 std::vector<Template_Piece>& out) {
  for (size_t k = 0; k < bytes.size();) {
    if (bytes[k] != '@') {
      size_t next = std::min(bytes.find('@', k), bytes.size());
      std::string_view run = bytes.substr(k, next - k);
      Add_Bytes(out, run, line);
      line += static_cast<int>(std::count(run.begin(), run.end(), '\n'));
      k = next;
      continue;
    }
    // A colour code ("@X1F") is no placeholder, whatever follows it.
    bool code = Color_Code_At(bytes, k);
    Token token = code ? Token{} : Token_At(bytes, k);
    std::string_view text = bytes.substr(k, token.length);
    if (!token.closed) {
      // A width says a placeholder was meant: without its '@' it would be
      // published as it stands. An e-mail address (SYSOP@BOARD.ORG) has none.
      size_t n = code ? 4 : 1;
      if (token.digits) {
        Warn(s, line, text, "no @ after its width");
        n = token.length;
      } else if (token.has_width && Placeholder_Blind(token.name)) {
        // "@TITLE:abc@", "@DATE: 10@": a few bytes of a width, then the
        // '@' meant to close it ("SYSOP@BOARD: 555-0100" has none).
        size_t close = bytes.find_first_of("@\n", k + token.length);
        if (close != std::string_view::npos && bytes[close] == '@' &&
            close - (k + token.length) <= 6) {
          Warn(s, line, bytes.substr(k, close + 1 - k), "a width is a number of columns");
          n = close + 1 - k;
        }
      }
      Add_Bytes(out, bytes.substr(k, n), line);
      k += n;
      continue;
    }
    k += token.length;
    std::string_view name = token.name;
    const auto* def = std::find_if(std::begin(Placeholders), std::end(Placeholders),
                                   [&](const Placeholder_Def& p) { return name == p.name; });
    std::vector<std::string> markers = Markers(s);
    if (std::find(markers.begin(), markers.end(), name) != markers.end()) {
      Warn(s, line, text, "a marker only on a line of its own, from its first column");
    } else if (def == std::end(Placeholders)) {
      Warn(s, line, text, Unknown(name));
    } else if (!Has_Value(s, *def)) {
      Warn(s, line, text, No_Value(s));
    } else if (def->row && section != Section::Row) {
      Warn(s, line, text, "a value of the row alone, between @ROWS@ and @END@");
    } else if (token.has_width && (token.width < 1 || token.width > Row_Columns_Limit)) {
      Warn(s, line, text, "a width is 1 to " + std::to_string(Row_Columns_Limit));
    } else {
      out.push_back(Template_Piece{"", static_cast<int>(def - std::begin(Placeholders)),
                                   token.width, token.left, line});
      continue;
    }
    Add_Bytes(out, text, line);
  }
}

// A marker's line: the marker, then what an editor may leave after it.
std::string_view Marker_Of(std::string_view line, bool& blanks) {
  size_t end = line.find_last_not_of(" \t\r");
  std::string_view marker = line.substr(0, end == std::string_view::npos ? 0 : end + 1);
  blanks = marker.size() != line.size();
  return marker;
}

}  // namespace

std::string Cannot_Read_Template(const std::string& file, const std::string& why) {
  return "Cannot read the template " + file + ": " + why + "!\n";
}

std::string Crlf_Line_Ends(std::string_view bytes) {
  std::string out;
  for (size_t k = 0; k < bytes.size(); ++k) {
    if (bytes[k] == '\n' && (k == 0 || bytes[k - 1] != '\r')) out += '\r';
    out += bytes[k];
  }
  return out;
}

namespace {

// A marker's line: the byte it starts at, the byte after its line end.
struct Marker_Line {
  size_t at = 0, end = 0;
  int line = 0;
};

// Each marker's line (`line` 0 for one that is not there): each marker
// comes once, after the one before it, and the one after it follows.
bool Find_Markers(std::string_view bytes, Parse_State& s, std::vector<Marker_Line>& found,
                  std::string& error) {
  std::vector<std::string> markers;
  for (const std::string& name : Markers(s)) markers.push_back("@" + name + "@");
  found.assign(markers.size(), Marker_Line{});
  auto refuse = [&](int line, const std::string& what) {
    error = s.file + ":" + std::to_string(line) + ": " + what + ": nothing written.\n";
    return false;
  };
  int line = 1;
  for (size_t k = 0; k < bytes.size(); ++line) {
    size_t next = bytes.find('\n', k);
    size_t after = next == std::string_view::npos ? bytes.size() : next + 1;
    std::string_view text = bytes.substr(k, after - k);
    if (text.ends_with('\n')) text.remove_suffix(1);
    if (text.ends_with('\r')) text.remove_suffix(1);
    // The sysop meant the marker: it is taken, and its line named.
    bool blanks = false;
    text = Marker_Of(text, blanks);
    auto marker = std::find(markers.begin(), markers.end(), text);
    if (marker != markers.end()) {
      size_t m = static_cast<size_t>(marker - markers.begin());
      if (blanks) Warn(s, line, text, "blanks after the marker", "taken as the marker");
      if (m > 0 && !found[m - 1].line)
        return refuse(line, markers[m] + " without " + markers[m - 1] + " before it");
      if (found[m].line) return refuse(line, "a second " + markers[m]);
      found[m] = Marker_Line{k, after, line};
    }
    k = after;
  }
  for (size_t m = 0; m + 1 < markers.size(); ++m)
    if (found[m].line && !found[m + 1].line)
      return refuse(found[m].line, markers[m] + " without " + markers[m + 1] + " after it");
  return true;
}

bool Parse(std::string_view bytes, const std::string& file, int ranking, Sysop_Template& t,
           std::vector<std::string>& warnings, std::string& error) {
  bytes = Without_Trailer(bytes);
  Parse_State s{file, ranking, {}};
  std::vector<Marker_Line> m;
  if (!Find_Markers(bytes, s, m, error)) return false;
  t = Sysop_Template{};
  t.file = file;
  if (ranking == Charts && !m[0].line) {
    Add_Section(s, Cr_Lf(bytes, true), 1, Section::Head, t.head);
  } else if (ranking == Charts) {
    Add_Section(s, Cr_Lf(bytes.substr(0, m[0].at), false), 1, Section::Head, t.head);
    Add_Section(s, Cr_Lf(bytes.substr(m[0].end), true), m[0].line + 1, Section::Foot, t.foot);
  } else if (!m[0].line) {
    Add_Section(s, Cr_Lf(bytes, true), 1, Section::Row, t.row);
  } else {
    Add_Section(s, Cr_Lf(bytes.substr(0, m[0].at), false), 1, Section::Head, t.head);
    Add_Section(s, Cr_Lf(bytes.substr(m[0].end, m[1].at - m[0].end), true), m[0].line + 1,
                Section::Row, t.row);
    Add_Section(s, Cr_Lf(bytes.substr(m[1].end), true), m[1].line + 1, Section::Foot, t.foot);
  }
  std::stable_sort(s.warnings.begin(), s.warnings.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& w : s.warnings) warnings.push_back(std::move(w.second));
  return true;
}

}  // namespace

bool Parse_Template(std::string_view bytes, const std::string& file, int ranking, Sysop_Template& t,
                    std::vector<std::string>& warnings, std::string& error) {
  return Parse(bytes, file, ranking, t, warnings, error);
}

bool Parse_Chart_Template(std::string_view bytes, const std::string& file, Sysop_Template& t,
                          std::vector<std::string>& warnings, std::string& error) {
  return Parse(bytes, file, Charts, t, warnings, error);
}

namespace {

// The template's bytes, read through no link but this account's own, and
// only from a regular file of this account with no other name: a run as
// root would otherwise publish a file only root may read that another
// account moved or linked into the directory. Empty, or why it cannot be.
std::string Read_Template_File(const std::string& file, std::string& bytes) {
  Resolved_Name r;
  File_Handle f;
  Path_Target facts;
  std::string why;
  if (!Resolve_Name(file, r, true))
    why = "a link on its way is another account's, or leads nowhere";
  else if (!r.target.exists)
    why = "it is not there";
  else if (!r.target.regular)
    why = "it is no regular file";
  else if (!Open_Entry_For_Reading(r.directory, r.entry, f) || !Open_File_Facts(f, facts))
    why = "it cannot be opened";
  else if (!facts.regular)
    why = "it is no regular file";
  else if (facts.owner != Account_Id())
    why = "it belongs to another account";
  else if (facts.links != 1)
    why = "it has another name as well";
  if (why.empty()) {
    bytes.assign(Template_Limit + 1, '\0');
    int64_t n = Read_File_At(f, 0, bytes.data(), bytes.size());
    bytes.resize(n >= 0 ? static_cast<size_t>(n) : 0);
    if (n < 0) why = "the reading failed";
  }
  if (Is_Open(f)) Close_File(f);
  Close_Directory(r.directory);
  return why;
}

// The directory's names, sorted, so that of two names alike but for case
// the same is taken on every system, and the prefix its files are named by.
bool Directory_Names(const std::string& dir, std::vector<std::string>& entries, std::string& base,
                     std::string& error) {
  Path_Target there;
  Directory_Handle d;
  if (!Resolve_Path(dir, there) || !there.exists || !there.directory || !Open_Directory(dir, d)) {
    error = "Cannot open the templates directory " + dir + "!\n";
    return false;
  }
  entries = Entry_Names(d);
  Close_Directory(d);
  std::sort(entries.begin(), entries.end());
  base = dir.ends_with('/') || dir.ends_with('\\') ? dir : dir + "/";
  return true;
}

// The template named `wanted` among `entries` read and parsed; one not
// there leaves `t` not found.
bool Read_One(const std::vector<std::string>& entries, const std::string& base,
              std::string_view wanted, int ranking, Sysop_Template& t,
              std::vector<std::string>& warnings, std::string& error) {
  t = Sysop_Template{};
  // The name as given first, then as a DOS disk would match it.
  auto entry = std::find(entries.begin(), entries.end(), wanted);
  if (entry == entries.end())
    entry = std::find_if(entries.begin(), entries.end(),
                         [&](const std::string& e) { return Same_Ascii_Blind(e, wanted); });
  if (entry == entries.end()) return true;
  std::string file = base + *entry, bytes;
  std::string why = Read_Template_File(file, bytes);
  if (!why.empty()) {
    error = Cannot_Read_Template(file, why);
    return false;
  }
  if (bytes.size() > Template_Limit) {
    error = "The template " + file + " is over 64 KiB: nothing written.\n";
    return false;
  }
  if (!Parse(bytes, file, ranking, t, warnings, error)) return false;
  t.found = true;
  return true;
}

}  // namespace

bool Read_Templates(const std::string& dir, std::vector<Sysop_Template>& templates,
                    Sysop_Template* chart, std::vector<std::string>& warnings, std::string& error) {
  std::vector<std::string> entries;
  std::string base;
  if (!Directory_Names(dir, entries, base, error)) return false;
  templates.assign(Ranking_Count, Sysop_Template{});
  bool any = false;
  std::string names;
  for (int k = 0; k < Ranking_Count; ++k) {
    names += std::string(names.empty() ? "" : ", ") + Rankings[k].template_file;
    Sysop_Template& t = templates[static_cast<size_t>(k)];
    if (!Read_One(entries, base, Rankings[k].template_file, k, t, warnings, error)) return false;
    any = any || t.found;
  }
  if (chart) {
    names += std::string(", ") + Chart_Template_File;
    if (!Read_One(entries, base, Chart_Template_File, Charts, *chart, warnings, error))
      return false;
    any = any || chart->found;
  }
  if (!any)
    warnings.push_back(dir + ": none of " + names + " is there: every table keeps its own frame\n");
  return true;
}
