/*
 * Parses one output option at a time, in a form without a `nights` flag, and holds a fixed usage
 * text for the same options. Options that take a file or directory share one path: the field is
 * chosen first, then checked for a repeat, a missing name and a wrong kind of name before it is
 * set. Wrong leaves `k` and the options as they were and puts the reason in `error`.
 */
#include "output_options.h"

#include <string_view>

#include "render_json.h"

const char Output_Usage_Text[] =
    "  --ansi     also write each bulletin's screen as NAME.ANS beside it, with\n"
    "             ANSI colour sequences in place of the @X codes\n"
    "  --json F   also write the tables as one JSON document, file F\n"
    "  --html F   also write the tables as one web page, file F\n"
    "  --templates D\n"
    "             draw each table from its template in directory D (CITIES.TPL,\n"
    "             UPLOADS.TPL, DOWNLOAD.TPL, CALLERS.TPL); one without keeps its frame\n"
    "  --board N  the board's name N, for the formats that show it\n";

Output_Argument Parse_Output_Argument(int argc, const char* const* argv, int& k, Output_Options& o,
                                      std::string& error) {
  std::string_view a = argv[k];
  if (a == "--ansi") {
    if (o.ansi) {
      error = "--ansi given twice";
      return Output_Argument::Wrong;
    }
    o.ansi = true;
    return Output_Argument::Taken;
  }
  if (a == "--board") {
    if (!o.board.empty()) {
      error = "--board given twice";
      return Output_Argument::Wrong;
    }
    std::string_view name = k + 1 < argc ? argv[k + 1] : "";
    // An absent next word becomes an empty name and fails here, with the same message as a name
    // that is too long or has a blank at either end.
    bool printable = !name.empty() && name.size() <= Board_Name_Limit && name.front() != ' ' &&
                     name.back() != ' ';
    for (char c : name) printable = printable && c >= 0x20 && c <= 0x7E;
    if (!printable) {
      error = "--board needs the board's name: printable ASCII, at most " +
              std::to_string(Board_Name_Limit) + " characters, no blank at either end";
      return Output_Argument::Wrong;
    }
    o.board = argv[++k];
    return Output_Argument::Taken;
  }
  if (a != "--json" && a != "--html" && a != "--templates") return Output_Argument::Not_One;
  bool directory = a == "--templates";
  // A reference, so the repeat test and the assignment at the end work on the same chosen field.
  std::string& file = directory ? o.templates : a == "--json" ? o.json : o.html;
  if (!file.empty()) {
    error = std::string(a) + " given twice";
    return Output_Argument::Wrong;
  }
  // The range test must come first, as argv[k + 1] is read after it. A word starting with '-' is
  // taken for the next option, not for a name.
  if (k + 1 >= argc || argv[k + 1][0] == '\0' || argv[k + 1][0] == '-') {
    error = std::string(a) +
            (directory ? " needs the directory of the templates" : " needs the file to write");
    return Output_Argument::Wrong;
  }
  std::string_view name = argv[k + 1];
  // Only files are refused for a closing slash: `--templates art/` passes, `--html art/` does not.
  if (!directory && (name.ends_with('/') || name.ends_with('\\'))) {
    error = std::string(a) + " needs a file, not a directory: " + std::string(name);
    return Output_Argument::Wrong;
  }
  // Tested after the name, so `--json out/` is told about the directory even in a build without
  // JSON.
  if (a == "--json" && !Json_Built) {
    error = "--json: this build has no JSON support (it needs nlohmann-json3-dev)";
    return Output_Argument::Wrong;
  }
  // Moving k onto the name here, after the last check, lets the caller's loop step past both
  // words.
  file = argv[++k];
  return Output_Argument::Taken;
}
