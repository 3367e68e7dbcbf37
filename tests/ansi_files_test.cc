// NAME.ANS as ANSI viewers and BBS terminals read it: libansilove draws
// each screen the suite's runs write exactly as the "@X" bulletin beside it
// shows, with the iCE colours its SAUCE record asks for and without them,
// and the record names the bulletin, the board and the day.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ansi_check.h"
#include "bulletin_view.h"
#include "file_formats.h"
#include "run.h"
#include "table_rows.h"
#include "test_board.h"
#include "test_dir.h"
#include "test_text.h"
#include "users_writer.h"

namespace {

// QUINTARO.CFG in bright backgrounds.
Config_Changes Bright(const std::string& mode) {
  return {{Mode_Line, mode},
          {Screen_Line, "BBLUE"},
          {Border_Line, "BRED BWHITE"},
          {Titles_Line, "BCYAN BLACK"},
          {Data_Line, "BLUE BYELLOW"}};
}

// Users whose names and cities hold control bytes and DEL: each is drawn
// as '?', where the "@X" bulletin shows its glyph.
TEST(AnsiFiles, EachScreenIsDrawnAsItsBulletin) {
  std::vector<std::string> records;
  const char* names[] = {"RUB\x7FOUT", "CLEAR\x1b[2J", "END\x1aHERE", "TAB\tBELL\x07", "PLAIN"};
  for (int k = 0; k < 25; ++k)
    records.push_back(User_Record(Fixture_User{
        names[k % 5] + std::to_string(k), k % 2 ? "Brenlow\x7F, QX" : "Ulgrave, NL", "010126", 10,
        static_cast<int16_t>(5 + k), static_cast<int16_t>(k % 4), static_cast<int16_t>(k)}));
  for (const char* mode : {"SEPARATE", "TOGETHER"}) {
    SCOPED_TRACE(mode);
    Test_Dir dir = Make_Test_Dir();
    ASSERT_TRUE(Put_Board(dir, Bright(mode), records));
    Program_Result r = Run_With(dir, {"--ansi", "--board", "The Quillmere Nights Board"});
    ASSERT_EQ(r.status, 0) << r.output << r.errors;
    std::vector<std::string> bulletins = {"TOP1", "TOP2", "TOP3", "TOP4"};
    if (mode[0] == 'T') bulletins.resize(1);
    // The board's name in the group's 20 characters.
    Expect_Screens(dir, bulletins, "The Quillmere Nights");
    EXPECT_EQ(Read_File(In(dir, bulletins.back() + ".ANS")).find('\x7F'), std::string::npos);
    Remove_Test_Dir(dir);
  }
}

// The header on a two-digit month and day and a template's borders fill
// their rows of 80 columns: no blank row follows them. The sample
// templates' lines are drawn as they are too.
TEST(AnsiFiles, RowsOfEightyColumnsAndTemplatesAreDrawnAsTheBulletin) {
  Test_Dir dir = Make_Test_Dir();
  std::vector<std::string> records;
  for (int k = 0; k < 30; ++k)
    records.push_back(User_Record(Fixture_User{"CALLER " + std::to_string(k), "Quillmere, VR",
                                               "122526", 10, static_cast<int16_t>(10 + k),
                                               static_cast<int16_t>(k), static_cast<int16_t>(k)}));
  ASSERT_TRUE(Put_Board(dir, Bright("SEPARATE"), records));
  std::filesystem::copy(SOURCE_DIR "/examples/templates", In(dir, "t"));
  // Borders of 80 and 160 columns, in bright backgrounds.
  Write_File(In(dir, "t/CALLERS.TPL"), "@XC9" + std::string(80, '\xCD') +
                                           "\n@X1F @TITLE@\n@ROWS@\n@X9E@POS:3@. @NAME:25@ "
                                           "@COUNT:7@\n@END@\n@X4F" +
                                           std::string(160, '\xC4') + "\n");
  Run_Options options;
  options.outputs.formats[Format_Named("--ansi", false)] = "";
  options.outputs.templates = "t";
  In_Process_Run r = Run_In_Process(dir, [&](Console& console) {
    Run_Report report;
    return Run_Quintaro(console, Bulletin_Date{12, 25, 2026}, options, report);
  });
  ASSERT_EQ(r.status, 0) << r.console;
  std::vector<View_Line> top1 = Parse_Bulletin(Read_File(In(dir, "TOP1")));
  ASSERT_FALSE(top1.empty());
  EXPECT_EQ(top1[0].size(), 80u);
  std::vector<View_Line> top4 = Parse_Bulletin(Read_File(In(dir, "TOP4")));
  ASSERT_GT(top4.size(), 3u);
  EXPECT_EQ(top4[3].size(), 80u);
  EXPECT_EQ(top4.back().size(), 160u);
  // No board named: a blank group.
  Expect_Screens(dir, {"TOP1", "TOP2", "TOP3", "TOP4"}, "");
  Remove_Test_Dir(dir);
}

}  // namespace
