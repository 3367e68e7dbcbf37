/*
 * Checks a bulletin's bytes against the frame and heading lines its tables must have.
 * Expected_Bulletins deals the rankings out to files; Bulletin_Shape_Problem takes one file's
 * list, has Skeleton write the same tables without rows, and looks for those lines in order. Lines
 * in between are passed over, so the data rows can hold anything.
 */
#include "bulletin_shape.h"

#include "tables.h"
#include "test_text.h"

namespace {

// The lines every bulletin with these tables has, rows aside: written by the
// program's own line writers into a scratch file.
std::vector<std::string> Skeleton(const Config& config, const std::vector<Shape_Table>& tables) {
  Color_Codes c = Build_Color_Codes(config);
  std::string bytes;
  for (Shape_Table t : tables)
    bytes += Bulletin_Table(
        c, Table_Rows{t, Rankings[t].kind == Table_Kind::Cities ? config.TopCitiesSize
                                                                : config.TopUsersSize});
  std::vector<std::string> lines = Crlf_Lines(bytes);
  std::erase(lines, "");
  return lines;
}

}  // namespace

std::vector<std::pair<std::string, std::vector<Shape_Table>>> Expected_Bulletins(bool separate) {
  std::vector<std::pair<std::string, std::vector<Shape_Table>>> out;
  // When separate, each ranking opens an entry of its own; otherwise only the first does, and the
  // later ones join it under that first name.
  for (int k = 0; k < Ranking_Count; ++k) {
    if (separate || out.empty()) out.push_back({"TOP" + std::to_string(Rankings[k].bulletin), {}});
    out.back().second.push_back(k);
  }
  return out;
}

std::string Bulletin_Shape_Problem(const std::string& bytes, const Config& config,
                                   const std::vector<Shape_Table>& tables) {
  for (size_t k = 0; k < bytes.size(); ++k)
    if (bytes[k] == '\n' && (k == 0 || bytes[k - 1] != '\r'))
      return "a line feed without CR at byte " + std::to_string(k);
  if (!bytes.ends_with("\r\n")) return "no CR LF at the end";
  std::vector<std::string> lines = Crlf_Lines(bytes);
  if (lines.size() < 3 || lines[0].find("Bulletins for ") == std::string::npos)
    return "no header block";
  size_t at = 3;
  for (const std::string& frame : Skeleton(config, tables)) {
    while (at < lines.size() && lines[at] != frame) ++at;
    if (at == lines.size()) return "a frame or heading line is missing: " + frame;
    // Stepping past the match makes equal frame lines of two tables count as two, not one.
    ++at;
  }
  return "";
}
