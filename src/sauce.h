// The SAUCE record ANSI viewers and BBS programs read at a screen file's
// end: what the file is (a text screen of so many columns and lines), who
// drew it and when, and how to show it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct Bulletin_Date;

// The record's size, after the end-of-file byte 0x1A that stops a viewer
// from showing it as text.
constexpr size_t Sauce_Size = 128;

// The end-of-file byte and the record (version 00) for a screen of
// `screen_bytes` bytes and `rows` lines of 80 columns, drawn on `date`:
// the title (its first 35 bytes, a control byte as '?') and the group (its
// first 20) padded with blanks, no author and no comments. Its flags ask
// for iCE colours (a bright background shown as such, not as blink), the
// 9-pixel letter spacing and the stretched aspect of the VGA text screen,
// in the IBM VGA font. More lines than the record can count (65,535) are
// counted as that many.
std::string Sauce_Record(std::string_view title, std::string_view group, const Bulletin_Date& date,
                         size_t screen_bytes, size_t rows);
