// quintaro-view: shows bulletins as the board's callers see them.
//   quintaro-view [--html | --png OUT] FILE...
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bulletin_view.h"
#include "png_render.h"

namespace {

bool Read_Bulletin(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  if (in.bad()) return false;
  bytes = s.str();
  return true;
}

int Usage() {
  std::fputs("usage: quintaro-view [--html | --png OUT] FILE...\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  bool html = false;
  std::string png;
  size_t k = 0;
  if (k < args.size() && args[k] == "--html") {
    html = true;
    ++k;
  } else if (k < args.size() && args[k] == "--png") {
    if (k + 1 >= args.size()) return Usage();
    png = args[k + 1];
    k += 2;
  }
  std::vector<std::string> files(args.begin() + static_cast<long>(k), args.end());
  if (files.empty()) return Usage();
  if (!png.empty() && !Png_Support()) {
    std::fputs("quintaro-view: this build has no PNG support (it was built without libansilove)\n",
               stderr);
    return 2;
  }
  if (!png.empty() && files.size() != 1) {
    std::fputs("quintaro-view: --png draws one bulletin at a time\n", stderr);
    return 2;
  }

  int status = 0;
  std::vector<Html_Bulletin> pages;
  for (const std::string& file : files) {
    std::string bytes;
    if (!Read_Bulletin(file, bytes)) {
      std::fprintf(stderr, "quintaro-view: cannot read %s\n", file.c_str());
      status = 1;
      continue;
    }
    if (!png.empty()) {
      std::string error;
      if (!Render_Png(file, png, error)) {
        std::fprintf(stderr, "quintaro-view: cannot draw %s to %s: %s\n", file.c_str(), png.c_str(),
                     error.c_str());
        status = 1;
      }
    } else if (html) {
      pages.push_back(Html_Bulletin{file, Parse_Bulletin(bytes)});
    } else {
      std::string text = Render_Terminal(Parse_Bulletin(bytes));
      std::fwrite(text.data(), 1, text.size(), stdout);
    }
  }
  if (html) {
    std::string page = Render_Html(pages);
    std::fwrite(page.data(), 1, page.size(), stdout);
  }
  return status;
}
