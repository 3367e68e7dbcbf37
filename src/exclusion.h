// The names QUINTARO.CFG keeps out of the users tables.
#pragma once

// Whether the first 20 characters of `name` match `entry`, ASCII case aside.
bool Matches_Exclusion(const char* name, const char* entry);

// 0 when the first 20 characters of `Name` match an entry, ASCII case aside;
// -1 otherwise.
int Check_for_Exclusion(const char* Name, const char (&Exclude_Names)[5][25]);
