/*
 * Joins the file lists, one line for each that is not empty, and closes with the outcome.
 */
#include "check_lines.h"

std::string Check_Ending(const Check_Files& files, bool complete, const std::string& stop_message) {
  std::string out;
  auto list = [&](const char* what, const std::vector<std::string>& names) {
    if (names.empty()) return;
    out += what;
    for (const std::string& b : names) out += " " + b;
    out += "\n";
  };
  list("Bulletins:  ", files.bulletins);
  list("And:        ", files.outputs);
  list("Drawn from: ", files.templates);
  if (complete) return out + "A run would complete.\n";
  // A message already ending in a newline gets no second one.
  return out + "A run would stop: " + stop_message + (stop_message.ends_with("\n") ? "" : "\n");
}
