// Case-blind comparisons in this program fold the ASCII letters a to z onto
// A to Z and nothing else: code page 437 letters stay as they are.
#pragma once

inline unsigned char Upper_Ascii(unsigned char c) {
  return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}
