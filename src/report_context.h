// What every report reads and where it shows its progress.
#pragma once

#include "colors.h"
#include "config.h"
#include "console.h"
#include "users_file.h"

// How a report, or the reading for it, ended.
enum class Report_Status { Done, No_Memory, Cannot_Read };

struct Report_Context {
  const Users_File& users;
  const Config& config;
  const Color_Codes& colors;
  Console& console;
};
