// Code page 437, the character set of the bulletins and of the PC screen
// the board's callers see.
#pragma once

#include <string>
#include <string_view>

// The character each byte shows on a PC screen (control bytes show their
// glyphs; 0x00 shows blank).
extern const char32_t Cp437_To_Unicode[256];

void Append_Utf8(std::string& out, char32_t c);

// The program's own texts are written in UTF-8 for the reader of the source;
// bulletins get each character as its one code page 437 byte. A character
// outside the code page is a programming error and aborts.
std::string Utf8_To_Cp437(std::string_view utf8);
