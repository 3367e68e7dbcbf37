// Case-blind comparisons in this program fold the ASCII letters a to z onto
// A to Z and nothing else: code page 437 letters stay as they are.
#pragma once

#include <cstddef>
#include <string_view>

inline unsigned char Upper_Ascii(unsigned char c) {
  return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

// Two texts alike but for the case of ASCII letters.
inline bool Same_Ascii_Blind(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k)
    if (Upper_Ascii(static_cast<unsigned char>(a[k])) !=
        Upper_Ascii(static_cast<unsigned char>(b[k])))
      return false;
  return true;
}
