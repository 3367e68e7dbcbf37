// Writes the web page and the JSON document of the hand-built week of
// tests/chart_tops.h, for the browser's check of its charts:
// chart_page HTML JSON [--no-nights].
#include <cstdio>
#include <cstring>
#include <string>

#include "chart_tops.h"
#include "colors.h"
#include "render_html.h"
#include "render_json.h"

namespace {

bool Write(const char* name, const std::string& bytes) {
  FILE* f = std::fopen(name, "wb");
  bool written = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (f && std::fclose(f) != 0) written = false;
  if (!written) std::fprintf(stderr, "chart_page: cannot write %s\n", name);
  return written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4 || (argc == 4 && std::strcmp(argv[3], "--no-nights") != 0)) {
    std::fputs("usage: chart_page HTML JSON [--no-nights]\n", stderr);
    return 2;
  }
  // Screen blue, border green, text cyan and data red on black.
  const Color_Codes colors = {"@X1F", "@X02", "@X03", "@X04"};
  std::vector<Tops> week = Charted_Week(argc == 3);
  Local_Time at{};
  at.date = {12, 19, 2026};
  at.hour = 4;
  return Write(argv[1], Render_Html(week, colors, "The Keep")) &&
                 Write(argv[2], Render_Json(week, "The Keep", at))
             ? 0
             : 1;
}
