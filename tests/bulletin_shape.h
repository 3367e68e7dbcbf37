// What every bulletin holds whatever the users file says: a CR before every
// line feed, a CR LF at the end, and each of its tables' frame and heading
// lines in order. Used by the fault tests and the whole-run fuzzer.
#pragma once

#include <string>
#include <vector>

#include "colors.h"
#include "config.h"
#include "users_file.h"

// The tables of a bulletin, in file order: their places in Rankings.
using Shape_Table = int;

// The tables each bulletin of a run holds, by file name.
std::vector<std::pair<std::string, std::vector<Shape_Table>>> Expected_Bulletins(bool separate);

// "" when the bulletin has its shape, else what is wrong.
std::string Bulletin_Shape_Problem(const std::string& bytes, const Config& config,
                                   const std::vector<Shape_Table>& tables);
