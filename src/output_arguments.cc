/*
 * Recognises the output options of a command line and writes the usage lines that describe them.
 * The formats come from the Formats table, so parsing, synopsis and usage follow the same entries,
 * while --templates and --board are handled by name. The `nights` flag decides whether formats
 * that need nights take part. Parse_Output_Argument changes `k` and the options only when it
 * returns Taken.
 */
#include "output_arguments.h"

#include <string_view>
#include <vector>

#include "file_formats.h"
#include "rankings.h"
#include "template_file.h"

namespace {

// The words after `indent`, as many on each line as fit in `width` columns.
std::string Wrapped(const std::vector<std::string>& words, const std::string& indent,
                    size_t width) {
  std::string text, line = indent;
  for (const std::string& word : words) {
    // The first test keeps a word wider than `width` from leaving an empty line before it; it gets
    // a line to itself. The 1 is for the blank between words.
    if (line.size() > indent.size() && line.size() + 1 + word.size() > width) {
      text += line + "\n";
      line = indent;
    }
    if (line.size() > indent.size()) line += ' ';
    line += word;
  }
  return text + line + "\n";
}

}  // namespace

std::string Output_Usage(bool nights) {
  std::string text;
  for (int f = 0; f < Format_Count; ++f)
    if (nights || !Formats[f].nights) text += Formats[f].usage;
  std::vector<std::string> words;
  for (const char* w : {"draw", "each", "table", "from", "its", "template", "in", "directory", "D"})
    words.emplace_back(w);
  // Brackets and commas are part of the words, so wrapping cannot part them from a file name. The
  // last template closes the list with ");" unless `nights` adds the chart template after it.
  for (int k = 0; k < Ranking_Count; ++k)
    words.push_back(std::string(k == 0 ? "(" : "") + Rankings[k].template_file +
                    (k + 1 < Ranking_Count || nights ? "," : ");"));
  if (nights) words.emplace_back(std::string(Chart_Template_File) + ");");
  for (const char* w : {"one", "without", "keeps", "its", "frame"}) words.emplace_back(w);
  // The option fills 15 columns, past the 13 where descriptions start, so its words begin on the
  // next line.
  text += "  --templates D\n" + Wrapped(words, std::string(13, ' '), 81);
  return text + "  --board N  the board's name N, for the formats that show it\n";
}

std::string Output_Synopsis(bool nights) {
  std::string text;
  for (int f = 0; f < Format_Count; ++f) {
    const Format_Def& format = Formats[f];
    // A format with an empty option has nothing to type, so it gets no place here.
    if (*format.option == '\0' || (format.nights && !nights)) continue;
    if (!text.empty()) text += ' ';
    text += std::string("[") + format.option +
            (format.naming == Format_Naming::Option_File ? " FILE]" : "]");
  }
  return text;
}

Output_Argument Parse_Output_Argument(int argc, const char* const* argv, int& k, Output_Options& o,
                                      bool nights, std::string& error) {
  std::string_view a = argv[k];
  if (a == "--board") {
    // Empty can stand for "not given" because an empty name is refused below.
    if (!o.board.empty()) {
      error = "--board given twice";
      return Output_Argument::Wrong;
    }
    std::string_view name = k + 1 < argc ? argv[k + 1] : "";
    // The size test comes first so that front() and back() are not called on an empty view.
    bool printable = !name.empty() && name.size() <= Board_Name_Limit && name.front() != ' ' &&
                     name.back() != ' ';
    // Bytes above 0x7E fail whether char is signed or not: they are either negative or too large.
    for (char c : name) printable = printable && c >= 0x20 && c <= 0x7E;
    if (!printable) {
      error = "--board needs the board's name: printable ASCII, at most " +
              std::to_string(Board_Name_Limit) + " characters, no blank at either end";
      return Output_Argument::Wrong;
    }
    o.board = argv[++k];
    return Output_Argument::Taken;
  }
  int format = Format_Named(a, nights);
  if (format < 0 && a != "--templates") return Output_Argument::Not_One;
  // From here a negative `format` means --templates, and Formats[format] may only be read when
  // `directory` is false.
  bool directory = format < 0;
  // Formats are looked up by key, not by an empty name, since one that takes no file is stored
  // with an empty name.
  if (directory ? !o.templates.empty() : o.formats.count(format) != 0) {
    error = std::string(a) + " given twice";
    return Output_Argument::Wrong;
  }
  bool named = directory || Formats[format].naming == Format_Naming::Option_File;
  // A next word starting with '-' counts as a missing name, so `--json --check` is an error and
  // not a file called --check.
  if (named && (k + 1 >= argc || argv[k + 1][0] == '\0' || argv[k + 1][0] == '-')) {
    error = std::string(a) +
            (directory ? " needs the directory of the templates" : " needs the file to write");
    return Output_Argument::Wrong;
  }
  std::string_view name = named ? argv[k + 1] : "";
  if (!directory && (name.ends_with('/') || name.ends_with('\\'))) {
    error = std::string(a) + " needs a file, not a directory: " + std::string(name);
    return Output_Argument::Wrong;
  }
  if (!directory && !*Formats[format].built) {
    error = std::string(a) + ": " + Formats[format].not_built;
    return Output_Argument::Wrong;
  }
  // Leaves k on the name, so the caller's own step goes on to the next word. For a format without
  // a file the assignment still creates the map entry that marks it as given.
  if (named) ++k;
  (directory ? o.templates : o.formats[format]) = name;
  return Output_Argument::Taken;
}
