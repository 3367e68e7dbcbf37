// NAME.ANS files as a real ANSI viewer draws them: Debian's libansilove
// renders each, reading its SAUCE record as viewers do, and the picture is
// held against the "@X" bulletin's own screen drawn by the same renderer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "test_dir.h"

struct Sauce_Fields {
  std::string title, author, group, date;
  uint32_t file_size = 0;
  int data_type = 0, file_type = 0, columns = 0, lines = 0, tinfo3 = 0, tinfo4 = 0;
  int comments = 0, flags = 0;
  std::string font;  // TInfoS, up to its first NUL
};

// The record in the file's last 128 bytes, which the end-of-file byte
// 0x1A stands before; false when there is none.
bool Read_Sauce(const std::string& file, Sauce_Fields& sauce);

// The bulletin's screen as the preview reads it, a line a row of 80
// columns (a longer one wrapping on, one of exactly 80 followed by no blank
// row), a control byte or DEL as '?' as the .ANS writes a user's.
// Without `ice`, each background is its dark colour: a viewer that takes
// the bright ones for blinking shows them so (a still picture, the
// characters in their blink's shown phase). As rows of character and
// attribute bytes.
std::string Bulletin_Cells(const std::string& at_x_bulletin, bool ice);

// "" when libansilove draws the .ANS file `ans` (with the iCE colours its
// SAUCE record asks for, or told to take bright backgrounds for blinking)
// just as it draws Bulletin_Cells of `at_x_bulletin`, pixel for pixel; else
// what differs. The font, letter spacing and columns are the record's.
std::string Drawing_Difference(const std::string& ans, const std::string& at_x_bulletin, bool ice);

// Each NAME.ANS beside the bulletin NAME in the directory, against it: its
// SAUCE record (the title NAME, the group `group`, the bulletin's shown
// date, its lines) and its drawing with iCE colours and without, of a
// bulletin that has bright backgrounds.
void Expect_Screens(const Test_Dir& dir, const std::vector<std::string>& names,
                    const std::string& group);
