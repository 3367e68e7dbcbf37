// Fuzz target: a whole run on any users file under any configuration. The
// input is split: two bytes give the configuration's length, that many bytes
// are QUINTARO.CFG, the rest is the users file. Checks what always holds:
// exit status 0 with the closing message and bulletins of the right shape,
// or 1 without the closing message; and the users file and QUINTARO.CFG
// (which the configuration may name as the users file) never written.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bulletin_shape.h"
#include "config.h"
#include "run.h"
#include "test_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  size_t config_size = std::min<size_t>(data[0] | data[1] << 8, size - 2);
  std::string config_text(reinterpret_cast<const char*>(data) + 2, config_size);
  std::string users(reinterpret_cast<const char*>(data) + 2 + config_size, size - 2 - config_size);

  static Test_Dir dir = Make_Test_Dir();
  std::filesystem::path here = std::filesystem::current_path();
  for (const char* name : {"TOP1", "TOP2", "TOP3", "TOP4", "QUINTARO.CFG", "USERS"})
    std::filesystem::remove(In(dir, name));
  Write_File(In(dir, "QUINTARO.CFG"), config_text);
  Write_File(In(dir, "USERS"), users);
  if (chdir(dir.path.c_str()) != 0) std::abort();

  std::FILE* out = std::tmpfile();
  Console console = Open_Console(File_Handle{fileno(out)}, false);
  int status = Run_Plain(console, Bulletin_Date{12, 22, 2026});
  Flush_Console(console);
  std::filesystem::current_path(here);
  std::string output;
  char buffer[65536];
  std::rewind(out);
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) output.append(buffer, n);
  std::fclose(out);

  if (Read_File(In(dir, "USERS")) != users || Read_File(In(dir, "QUINTARO.CFG")) != config_text) {
    std::fputs("the users file or the configuration was written\n", stderr);
    std::abort();
  }
  bool closed = output.ends_with("Writing Reports to disk....   \n\n");
  if (status != 0 && status != 1) std::abort();
  if (closed != (status == 0)) std::abort();
  if (status == 0) {
    Config config;
    Parse_Config(Read_File(In(dir, "QUINTARO.CFG")), config);
    for (auto& [name, tables] : Expected_Bulletins(Is_Separate_Mode(config.format))) {
      std::string problem = Bulletin_Shape_Problem(Read_File(In(dir, name)), config, tables);
      if (!problem.empty()) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), problem.c_str());
        std::abort();
      }
    }
  }
  return 0;
}
