#include "png_render.h"

#include <ansilove.h>

bool Png_Support() {
  return true;
}

bool Render_Png(const std::string& bulletin_path, const std::string& out, std::string& error) {
  ansilove_ctx ctx;
  ansilove_options options;
  if (ansilove_init(&ctx, &options) != 0) {
    error = "cannot start the renderer";
    return false;
  }
  options.font = ANSILOVE_FONT_CP437;
  options.bits = 8;
  options.columns = 80;
  // Background digits 8-F shown bright, as modern renderers do instead of
  // blinking.
  options.icecolors = true;
  bool ok = ansilove_loadfile(&ctx, bulletin_path.c_str()) == 0 &&
            ansilove_pcboard(&ctx, &options) == 0 && ansilove_savefile(&ctx, out.c_str()) == 0;
  if (!ok) error = ansilove_error(&ctx);
  ansilove_clean(&ctx);
  return ok;
}
