// The preview as built without libansilove: no pictures.
#include "png_render.h"

bool Png_Support() {
  return false;
}

bool Render_Png(const std::vector<View_Line>&, const std::string&, std::string& error) {
  error = "this build has no PNG support";
  return false;
}
