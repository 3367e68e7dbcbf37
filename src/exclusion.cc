/*
 * Compares a user's name with the five exclusion entries and stops at the first match.
 */
#include "exclusion.h"

#include "ascii.h"

bool Matches_Exclusion(const char* name, const char* entry) {
  for (int k = 0; k < 20; ++k) {
    auto a = static_cast<unsigned char>(name[k]);
    auto b = static_cast<unsigned char>(entry[k]);
    // Both must end together: ANN does not match ANNA.
    if (a == 0) return b == 0;
    if (Upper_Ascii(a) != Upper_Ascii(b)) return false;
  }
  return true;
}

int Check_for_Exclusion(const char* Name, const char (&Exclude_Names)[5][25]) {
  for (const char* entry : Exclude_Names)
    if (Matches_Exclusion(Name, entry)) return 0;
  return -1;
}
