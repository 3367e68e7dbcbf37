#include "bulletin_shape.h"

#include <cstdlib>

#include "tables.h"
#include "test_dir.h"
#include "test_text.h"

namespace {

// The lines every bulletin with these tables has, rows aside: written by the
// program's own line writers into a scratch file.
std::vector<std::string> Skeleton(const Config& config, const std::vector<Shape_Table>& tables) {
  Test_Dir dir = Make_Test_Dir();
  std::string path = In(dir, "SHAPE");
  Bulletin_File file;
  if (!Create_Bulletin(path, file)) std::abort();
  Color_Codes c = Build_Color_Codes(config);
  for (const Shape_Table& t : tables) {
    if (t.cities) {
      Write_Cities_Head(file, c, config.TopCitiesSize);
      Write_Cities_Bottom(file, c);
    } else {
      Write_Users_Head(file, c, t.users, config.TopUsersSize);
      Write_Users_Bottom(file, c, t.users);
    }
  }
  Close_Bulletin(file);
  std::string bytes = Read_File(path);
  Remove_Test_Dir(dir);
  std::vector<std::string> lines = Crlf_Lines(bytes);
  std::erase(lines, "");
  return lines;
}

}  // namespace

std::vector<std::pair<std::string, std::vector<Shape_Table>>> Expected_Bulletins(bool separate) {
  const Shape_Table cities{true, Users_Table::Uploaders}, up{false, Users_Table::Uploaders},
      down{false, Users_Table::Downloaders}, calls{false, Users_Table::Callers};
  if (!separate) return {{"TOP1", {cities, up, down, calls}}};
  return {{"TOP1", {cities}}, {"TOP2", {up}}, {"TOP3", {down}}, {"TOP4", {calls}}};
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
    ++at;
  }
  return "";
}
