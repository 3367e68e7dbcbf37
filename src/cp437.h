// Code page 437, the character set of the bulletins and of the PC screen
// the board's callers see.
#pragma once

#include <string>
#include <string_view>

// The character each byte shows on a PC screen (control bytes show their
// glyphs; 0x00 shows blank).
extern const char32_t Cp437_To_Unicode[256];

void Append_Utf8(std::string& out, char32_t c);

// The 16 colours of the PC text palette, as the board's callers see them
// ("#rrggbb"), by colour digit.
extern const char* const Pc_Palette[16];
// A colour digit of an "@X" code (0-9, A-F, a-f) as its number; -1 for
// any other byte.
int Color_Digit(char c);
// Whether an "@X" code with its two digits starts at text[k].
bool Color_Code_At(std::string_view text, size_t k);

// The program's own texts are written in UTF-8 for the reader of the source;
// bulletins get each character as its one code page 437 byte. A character
// outside the code page is a programming error and aborts.
std::string Utf8_To_Cp437(std::string_view utf8);
