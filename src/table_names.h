// The words that name the tables and their bulletins in what a sysop
// reads (the usage, the checks, the warnings), from the one definition of
// the tables: a build with more tables says so everywhere.
#pragma once

#include <string>
#include <vector>

// The bulletins' names of a set: `base` and each table's bulletin number
// (the first alone when not separate).
std::vector<std::string> Bulletin_Names(const std::string& base, bool separate);
// How many tables a run writes, as a word: "four".
std::string Table_Count_Word();
// The bulletins named `base` and each table's number, the first to the
// last: "TOP1 to TOP4".
std::string Bulletin_Range(const std::string& base);
// The one bulletin named `base` that holds all the tables together: "TOP1".
std::string Together_Bulletin(const std::string& base);
// Where a mode puts the tables: "one table in each of TOP1 to TOP4", or
// "all four tables in TOP1".
std::string Mode_Tables(bool separate);
