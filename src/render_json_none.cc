// A build without the JSON library: the option that asks for JSON is
// refused, so this is never called.
#include "render_json.h"

const bool Json_Built = false;

std::string Render_Json(const std::vector<Tops>&, const std::string&, const Local_Time&) {
  return std::string();
}
