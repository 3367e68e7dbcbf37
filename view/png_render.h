// A bulletin drawn to a PNG picture in the PC's own font, by libansilove.
#pragma once

#include <string>

// False in a build made without libansilove, which cannot draw.
bool Png_Support();

#include "bulletin_view.h"

// Draws the screen of a parsed bulletin to `out`; on failure returns false
// with the reason in `error`.
bool Render_Png(const std::vector<View_Line>& lines, const std::string& out, std::string& error);
