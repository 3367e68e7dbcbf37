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

// An empty file counts as read: copying nothing sets the fail bit on `s`, which is not tested, and
// `bytes` becomes empty. When this returns false, `bytes` is left as it was.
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

// Written by length rather than as a format or C string, so a NUL or a percent sign in a bulletin
// or file name goes out unchanged.
void Write_Out(FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

// Every failure: its message on standard error, and the status it gives.
int Failed(const std::string& message, int status) {
  Write_Out(stderr, message);
  return status;
}

int Usage() {
  return Failed(Usage_Line, 2);
}

// A broken code in a line, named so that the sysop can find it.
void Name_Broken_Codes(const std::string& file, const std::vector<View_Line>& lines) {
  for (size_t k = 0; k < lines.size(); ++k)
    for (const View_Cell& cell : lines[k])
      if (cell.invalid) {
        Write_Out(
            stderr,
            "quintaro-view: " + file + ":" + std::to_string(k + 1) +
                ": a broken colour code (\"@X\" without two hex digits), drawn as it stands\n");
        // Leaves only the loop over cells: a line with several broken codes is named once, and the
        // lines after it are still checked.
        break;
      }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // Help counts only as the sole argument; beside others, `-h` reaches the option loop and ends in
  // the usage error.
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    Write_Out(stdout, Usage_Line);
    Write_Out(stdout,
              "Shows bulletins as the board's callers see them: on the terminal, as one\n"
              "HTML page on standard output (--html), or drawn to a PNG picture (--png).\n"
              "The manual: man quintaro-view.\n");
    return 0;
  }
  bool html = false;
  std::string png;
  size_t k = 0;
  // Options end at the first argument without a leading dash, so one placed after a file name is
  // taken as a file.
  for (; k < args.size() && args[k].starts_with("-"); ++k) {
    if (args[k] == "--html" && !html && png.empty()) {
      html = true;
    } else if (args[k] == "--png" && !html && png.empty() && k + 1 < args.size()) {
      // Steps over OUT so that it is not read as an option: for `--png a.png b`, `k` goes from 0
      // to 1 here, then to 2, where the files start.
      png = args[++k];
    } else {
      return Usage();  // an unknown option, or --html with --png
    }
  }
  std::vector<std::string> files(args.begin() + static_cast<long>(k), args.end());
  if (files.empty()) return Usage();
  if (!png.empty() && !Png_Support()) {
    return Failed(
        "quintaro-view: this build has no PNG support (it was built without libansilove)\n", 2);
  }
  if (!png.empty() && files.size() != 1) {
    return Failed("quintaro-view: --png draws one bulletin at a time\n", 2);
  }

  // Set to 1 by any file that fails and never reset, while the remaining files are still shown.
  int status = 0;
  std::vector<Html_Bulletin> pages;
  for (const std::string& file : files) {
    std::string bytes;
    if (!Read_Bulletin(file, bytes)) {
      status = Failed("quintaro-view: cannot read " + file + "\n", 1);
      continue;
    }
    if (!png.empty()) {
      std::string error;
      std::vector<View_Line> lines = Parse_Bulletin(bytes);
      // Only a warning: the exit status stays as it is and the picture is still drawn.
      Name_Broken_Codes(file, lines);
      if (!Render_Png(lines, png, error)) {
        status =
            Failed("quintaro-view: cannot draw " + file + " to " + png + ": " + error + "\n", 1);
      }
    } else if (html) {
      // Collected rather than written at once, because all the bulletins share one page, rendered
      // after the loop.
      pages.push_back(Html_Bulletin{file, Parse_Bulletin(bytes)});
    } else {
      Write_Out(stdout, Render_Terminal(Parse_Bulletin(bytes)));
    }
  }
  if (html) {
    Write_Out(stdout, Render_Html(pages));
  }
  return status;
}
