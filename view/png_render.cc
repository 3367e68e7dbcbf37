#include "png_render.h"

#include <ansilove.h>

#include <filesystem>
#include <fstream>
#include <random>

bool Png_Support() {
  return true;
}

bool Render_Png(const std::vector<View_Line>& lines, const std::string& out, std::string& error) {
  // The screen as character and attribute pairs (the BIN format), so that a
  // broken code is drawn as it stands rather than refused by a parser.
  std::string screen = Render_Screen(lines);
  std::filesystem::path scratch =
      std::filesystem::temp_directory_path() /
      ("quintaro-view-" + std::to_string(std::random_device{}()) + ".bin");
  {
    std::ofstream bin(scratch, std::ios::binary);
    bin.write(screen.data(), static_cast<std::streamsize>(screen.size()));
    if (!bin) {
      error = "cannot write " + scratch.string();
      return false;
    }
  }
  ansilove_ctx ctx;
  ansilove_options options;
  bool ok = ansilove_init(&ctx, &options) == 0;
  if (ok) {
    options.font = ANSILOVE_FONT_CP437;
    options.bits = 8;
    options.columns = 80;
    // Background digits 8-F shown bright, as modern renderers do instead of
    // blinking.
    options.icecolors = true;
    ok = ansilove_loadfile(&ctx, scratch.c_str()) == 0 && ansilove_binary(&ctx, &options) == 0 &&
         ansilove_savefile(&ctx, out.c_str()) == 0;
    if (!ok) error = ansilove_error(&ctx);
    ansilove_clean(&ctx);
  } else {
    error = "cannot start the renderer";
  }
  std::error_code ignored;
  std::filesystem::remove(scratch, ignored);
  return ok;
}
