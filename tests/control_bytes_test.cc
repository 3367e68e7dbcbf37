// A user's control bytes never reach a caller's terminal: in every bulletin,
// its ANSI screen and a table drawn from a template, each is '?'; the JSON
// and the web page show them as they always have.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_board.h"
#include "test_dir.h"
#include "test_text.h"
#include "users_writer.h"

namespace {

// The bytes of the users file, each field's as it stands.
std::string Record(std::string_view name, std::string_view city, std::string_view last_on,
                   int16_t calls) {
  std::string r = User_Record(Fixture_User{"", "", "", 20, calls, calls, calls});
  Put_Bytes(r, 0, std::string(name) + std::string(25 - name.size(), ' '));
  Put_Bytes(r, 25, std::string(city) + std::string(24 - city.size(), ' '));
  Put_Bytes(r, 87, last_on);
  return r;
}

// The control bytes of `bytes` that are not a CR LF line end, once `own`
// (the sequences the file may have of its own) are taken out.
std::string Stray_Control_Bytes(std::string bytes, const std::vector<std::string>& own) {
  for (const std::string& o : own)
    for (size_t at; (at = bytes.find(o)) != std::string::npos;) bytes.erase(at, o.size());
  std::string stray;
  for (size_t k = 0; k < bytes.size(); ++k) {
    unsigned char c = static_cast<unsigned char>(bytes[k]);
    bool line_end = (c == '\r' && k + 1 < bytes.size() && bytes[k + 1] == '\n') ||
                    (c == '\n' && k > 0 && bytes[k - 1] == '\r');
    if ((c < 0x20 || c == 0x7f) && !line_end) stray += static_cast<char>(c);
  }
  return stray;
}

TEST(ControlBytes, UsersControlBytesAreQuestionMarksInEveryBulletin) {
  Test_Dir dir = Make_Test_Dir();
  const std::string controls = "\x1b[2J\x1b[H\x1a\r\b\x7f\t\x01\x1f";
  ASSERT_TRUE(Put_Board(
      dir, {{Mode_Line, "SEPARATE"}},
      std::vector<std::string>{
          Record(controls + "Z", "Lopi\x1b[5m\x1a\r\b\x7f\t\x01\x1f",
                 "1\x1b\x1a\r\x7f"
                 "6",
                 50),
          // A line feed ends the name and is its own (the city starts after it);
          // a NUL ends the text.
          Record("AL\nX", "Harka, TB", "122226", 40),
          Record(std::string("BO\0\x1b[2J", 7), std::string("Du\0\x1b[H", 6), "122326", 30)}));
  std::filesystem::create_directory(In(dir, "t"));
  Write_File(In(dir, "t/UPLOADS.TPL"), "@ROWS@\n\x1b[1m@NAME:16@|@CITY@|\n@END@\n");
  Program_Result r =
      Run_With(dir, {"--ansi", "--json", "J.JSON", "--html", "H.HTM", "--templates", "t"});
  ASSERT_EQ(r.status, 0) << r.output << r.errors;

  const std::string name = "?[2J?[H???????Z", city = "Lopi?[5m???????";
  struct Expected {
    const char* file;
    std::vector<std::string> rows;  // each found in the file
  } expected[] = {
      {"TOP1", {"@X1C" + city + "          @X17"}},
      {"TOP2",
       {"\x1b[1m" + name + " |" + city + "|\r\n",
        "\x1b[1mAL\r\n             |X                     Ha|\r\n",
        "\x1b[1mBO              |Du|\r\n"}},
      {"TOP3", {"@X1C" + name + "          @X17"}},
      {"TOP4", {"@X1C" + name + "          @X17", "@X1C  1????6  @X17", "@X1CAL\r\n@X17"}},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.file);
    std::string bulletin = Read_File(In(dir, e.file)),
                screen = Read_File(In(dir, std::string(e.file) + ".ANS"));
    for (const std::string& row : e.rows) EXPECT_NE(bulletin.find(row), std::string::npos) << row;
    // The template's own ESC sequence stays, in the bulletin and its screen.
    std::vector<std::string> own = {"\x1b[1m"};
    EXPECT_EQ(Stray_Control_Bytes(bulletin, own), "");
    // The screen's own: its colours' sequences, each from ESC [ 0, and the
    // end-of-file byte before its record for the viewers (128 bytes).
    own.push_back("\x1b[0");
    ASSERT_GT(screen.size(), 129u);
    EXPECT_EQ(screen.substr(screen.size() - 129, 6),
              "\x1a"
              "SAUCE");
    screen.resize(screen.size() - 129);
    EXPECT_EQ(Stray_Control_Bytes(screen, own), "");
    EXPECT_NE(screen.find(e.file == std::string("TOP1") ? city : name), std::string::npos);
    EXPECT_EQ(bulletin.find("JUNK"), std::string::npos);
  }
  // The formats beside the bulletins show each byte as its code page 437
  // character, as before.
  for (const char* file : {"J.JSON", "H.HTM"})
    EXPECT_NE(Read_File(In(dir, file)).find("←[2J←[H→♪◘⌂○☺▼Z"), std::string::npos) << file;
  Remove_Test_Dir(dir);
}

}  // namespace
