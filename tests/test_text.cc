/*
 * Joins and splits CR LF text for the tests, and supplies the default colour codes.
 */
#include "test_text.h"

#include <cstring>

#include "config.h"

std::vector<std::string> Default_Config_Lines() {
  return Crlf_Lines(Default_Config_Text);
}

std::string Config_Text(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::vector<std::string> Crlf_Lines(std::string_view bytes) {
  std::vector<std::string> lines;
  // Two line ends in a row give an empty line: A, CR LF, CR LF, B yields "A" and "", and B is
  // dropped.
  for (size_t at = 0, end; (end = bytes.find("\r\n", at)) != std::string_view::npos; at = end + 2)
    lines.emplace_back(bytes.substr(at, end - at));
  return lines;
}

Color_Codes Default_Codes() {
  Color_Codes c;
  std::strcpy(c.screen_color, "@X1F");
  std::strcpy(c.border_color, "@X17");
  std::strcpy(c.text_color, "@X15");
  std::strcpy(c.data_color, "@X1C");
  return c;
}
