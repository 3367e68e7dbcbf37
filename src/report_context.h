// What every report reads and where it shows its progress.
#pragma once

#include "colors.h"
#include "config.h"
#include "console.h"
#include "users_file.h"

struct Report_Context {
  const Users_File& users;
  const Config& config;
  const Color_Codes& colors;
  Console& console;
};
