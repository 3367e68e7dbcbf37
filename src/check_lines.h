// The end of what either program's --check prints: the files a run would
// write and read, then whether it would complete.
#pragma once

#include <string>
#include <vector>

struct Check_Files {
  const std::vector<std::string>& bulletins;
  const std::vector<std::string>& outputs;    // the other formats' files
  const std::vector<std::string>& templates;  // the templates drawn from
};

// "A run would complete.", or "A run would stop: " and the stop's message.
std::string Check_Ending(const Check_Files& files, bool complete, const std::string& stop_message);
