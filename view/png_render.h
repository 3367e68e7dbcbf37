// A bulletin drawn to a PNG picture in the PC's own font, by libansilove.
#pragma once

#include <string>

// False in a build made without libansilove, which cannot draw.
bool Png_Support();

// Writes `out`; on failure returns false with the reason in `error`.
bool Render_Png(const std::string& bulletin_path, const std::string& out, std::string& error);
