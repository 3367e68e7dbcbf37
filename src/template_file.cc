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

struct Parse_State {
  const std::string& file;
  const Ranking_Def& table;
  std::vector<std::string>& warnings;
};

void Warn(Parse_State& s, int line, std::string_view token, const std::string& why) {
  s.warnings.push_back(s.file + ":" + std::to_string(line) + ": " + std::string(token) + ": " +
                       why + ": written as it stands\n");
}

void Add_Bytes(std::vector<Template_Piece>& out, std::string_view bytes, int line) {
  if (out.empty() || out.back().placeholder >= 0)
    out.push_back(Template_Piece{"", -1, 0, false, line});
  out.back().text += bytes;
}

// The placeholder at s[k] ("@NAME@", "@NAME:25@", "@COUNT:-6@"): its
// length, 0 for none.
size_t Token_At(std::string_view s, size_t k, std::string_view& name, int& width, bool& left,
                bool& has_width) {
  size_t j = k + 1;
  while (j < s.size() && s[j] >= 'A' && s[j] <= 'Z') ++j;
  if (j == k + 1 || j == s.size()) return 0;
  name = s.substr(k + 1, j - k - 1);
  width = 0;
  left = has_width = false;
  if (s[j] == ':') {
    ++j;
    if (j < s.size() && s[j] == '-') left = true, ++j;
    // Any run of digits, or none: a width out of range is warned about.
    size_t digits = j;
    for (; j < s.size() && s[j] >= '0' && s[j] <= '9'; ++j)
      width = std::min(width * 10 + (s[j] - '0'), Row_Columns_Limit + 1);
    if (j == digits) width = 0;
    has_width = true;
  }
  return j < s.size() && s[j] == '@' ? j - k + 1 : 0;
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
    std::string_view name;
    int width = 0;
    bool left = false, has_width = false;
    // A colour code ("@X1F") is no placeholder, whatever follows it.
    bool code = Color_Code_At(bytes, k);
    size_t length = code ? 0 : Token_At(bytes, k, name, width, left, has_width);
    if (length == 0) {
      size_t n = code ? 4 : 1;
      Add_Bytes(out, bytes.substr(k, n), line);
      k += n;
      continue;
    }
    std::string_view token = bytes.substr(k, length);
    k += length;
    const auto* def = std::find_if(std::begin(Placeholders), std::end(Placeholders),
                                   [&](const Placeholder_Def& p) { return name == p.name; });
    bool cities = s.table.kind == Table_Kind::Cities;
    if (name == "ROWS" || name == "END") {
      Warn(s, line, token, "a marker only on a line of its own, with no blank before or after it");
    } else if (def == std::end(Placeholders)) {
      Warn(s, line, token, "no such placeholder");
    } else if (!(cities ? def->cities : def->users)) {
      Warn(s, line, token, std::string("the ") + s.table.key + " table has no such value");
    } else if (def->row && section != Section::Row) {
      Warn(s, line, token, "a value of the row alone, between @ROWS@ and @END@");
    } else if (has_width && (width < 1 || width > Row_Columns_Limit)) {
      Warn(s, line, token, "a width is 1 to " + std::to_string(Row_Columns_Limit));
    } else {
      out.push_back(
          Template_Piece{"", static_cast<int>(def - std::begin(Placeholders)), width, left, line});
      continue;
    }
    Add_Bytes(out, token, line);
  }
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

bool Parse_Template(std::string_view bytes, const std::string& file, int ranking, Sysop_Template& t,
                    std::vector<std::string>& warnings, std::string& error) {
  bytes = Without_Trailer(bytes);
  // Where the marker lines are: the byte each starts at and ends after.
  size_t rows_at = 0, rows_end = 0, end_at = 0, end_end = 0;
  int rows_line = 0, end_line = 0;
  auto refuse = [&](int line, const std::string& what) {
    error = file + ":" + std::to_string(line) + ": " + what + ": nothing written.\n";
    return false;
  };
  int line = 1;
  for (size_t k = 0; k < bytes.size(); ++line) {
    size_t next = bytes.find('\n', k);
    size_t after = next == std::string_view::npos ? bytes.size() : next + 1;
    std::string_view text = bytes.substr(k, after - k);
    if (text.ends_with('\n')) text.remove_suffix(1);
    if (text.ends_with('\r')) text.remove_suffix(1);
    if (text == "@ROWS@") {
      if (rows_line) return refuse(line, "a second @ROWS@");
      rows_at = k, rows_end = after, rows_line = line;
    } else if (text == "@END@") {
      if (!rows_line) return refuse(line, "@END@ without @ROWS@ before it");
      if (end_line) return refuse(line, "a second @END@");
      end_at = k, end_end = after, end_line = line;
    }
    k = after;
  }
  if (rows_line && !end_line) return refuse(rows_line, "@ROWS@ without @END@ after it");
  t = Sysop_Template{};
  t.file = file;
  Parse_State s{file, Rankings[ranking], warnings};
  if (!rows_line) {
    Add_Section(s, Cr_Lf(bytes, true), 1, Section::Row, t.row);
    return true;
  }
  Add_Section(s, Cr_Lf(bytes.substr(0, rows_at), false), 1, Section::Head, t.head);
  Add_Section(s, Cr_Lf(bytes.substr(rows_end, end_at - rows_end), true), rows_line + 1,
              Section::Row, t.row);
  Add_Section(s, Cr_Lf(bytes.substr(end_end), true), end_line + 1, Section::Foot, t.foot);
  return true;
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

}  // namespace

bool Read_Templates(const std::string& dir, std::vector<Sysop_Template>& templates,
                    std::vector<std::string>& warnings, std::string& error) {
  Path_Target there;
  Directory_Handle d;
  if (!Resolve_Path(dir, there) || !there.exists || !there.directory || !Open_Directory(dir, d)) {
    error = "Cannot open the templates directory " + dir + "!\n";
    return false;
  }
  // Sorted, so that of two names alike but for case the same is taken on
  // every system.
  std::vector<std::string> entries = Entry_Names(d);
  Close_Directory(d);
  std::sort(entries.begin(), entries.end());
  std::string base = dir.ends_with('/') || dir.ends_with('\\') ? dir : dir + "/";
  templates.assign(Ranking_Count, Sysop_Template{});
  bool any = false;
  std::string names;
  for (int k = 0; k < Ranking_Count; ++k) {
    std::string_view wanted = Rankings[k].template_file;
    names += std::string(names.empty() ? "" : ", ") + Rankings[k].template_file;
    // The name as given first, then as a DOS disk would match it.
    auto entry = std::find(entries.begin(), entries.end(), wanted);
    if (entry == entries.end())
      entry = std::find_if(entries.begin(), entries.end(),
                           [&](const std::string& e) { return Same_Ascii_Blind(e, wanted); });
    if (entry == entries.end()) continue;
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
    if (!Parse_Template(bytes, file, k, templates[static_cast<size_t>(k)], warnings, error))
      return false;
    templates[static_cast<size_t>(k)].found = any = true;
  }
  if (!any)
    warnings.push_back(dir + ": none of " + names + " is there: every table keeps its own frame\n");
  return true;
}
