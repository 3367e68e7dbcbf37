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

const char Usage_Line[] = "usage: quintaro-view [--html | --png OUT] FILE...\n";

int Usage() {
  std::fputs(Usage_Line, stderr);
  return 2;
}

// A broken code in a line, named so that the sysop can find it.
void Name_Broken_Codes(const std::string& file, const std::vector<View_Line>& lines) {
  for (size_t k = 0; k < lines.size(); ++k)
    for (const View_Cell& cell : lines[k])
      if (cell.invalid) {
        std::fprintf(stderr,
                     "quintaro-view: %s:%zu: a broken colour code (\"@X\" without two hex "
                     "digits), drawn as it stands\n",
                     file.c_str(), k + 1);
        break;
      }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::fputs(Usage_Line, stdout);
    std::fputs(
        "Shows bulletins as the board's callers see them: on the terminal, as one\n"
        "HTML page on standard output (--html), or drawn to a PNG picture (--png).\n"
        "The manual: man quintaro-view.\n",
        stdout);
    return 0;
  }
  bool html = false;
  std::string png;
  size_t k = 0;
  for (; k < args.size() && args[k].starts_with("-"); ++k) {
    if (args[k] == "--html" && !html && png.empty()) {
      html = true;
    } else if (args[k] == "--png" && !html && png.empty() && k + 1 < args.size()) {
      png = args[++k];
    } else {
      return Usage();  // an unknown option, or --html with --png
    }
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
      std::vector<View_Line> lines = Parse_Bulletin(bytes);
      Name_Broken_Codes(file, lines);
      if (!Render_Png(lines, png, error)) {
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
