#include "ansi_check.h"

#include <ansilove.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "bulletin_view.h"
#include "render_ansi.h"
#include "test_dir.h"

namespace {

constexpr size_t Columns = 80;

std::string Text(const std::string& record, size_t at, size_t size) {
  return record.substr(at, size);
}

int Number(const std::string& record, size_t at, int bytes) {
  unsigned long value = 0;
  for (int k = bytes - 1; k >= 0; --k)
    value = value << 8 | static_cast<unsigned char>(record[at + static_cast<size_t>(k)]);
  return static_cast<int>(value);
}

// A PNG picture's numbers are big-endian.
size_t Png_Number(const std::string& png, size_t at) {
  size_t value = 0;
  for (size_t k = 0; k < 4; ++k) value = value << 8 | static_cast<unsigned char>(png[at + k]);
  return value;
}

// libansilove's PNG picture of the file, or `error`.
std::string Draw(const std::string& path, bool binary, const Sauce_Fields& sauce, bool ice,
                 std::string& error) {
  ansilove_ctx ctx;
  ansilove_options options;
  if (ansilove_init(&ctx, &options) != 0) {
    error = "cannot start libansilove";
    return "";
  }
  options.font = ANSILOVE_FONT_CP437;
  // Letter spacing 2 is the VGA's 9-pixel cells; 0 and 1 are 8 pixels.
  options.bits = (sauce.flags >> 1 & 3) == 2 ? 9 : 8;
  options.columns = static_cast<int16_t>(sauce.columns);
  options.icecolors = ice;
  std::string png;
  if (ansilove_loadfile(&ctx, path.c_str()) == 0 &&
      (binary ? ansilove_binary(&ctx, &options) : ansilove_ansi(&ctx, &options)) == 0)
    png.assign(reinterpret_cast<const char*>(ctx.png.buffer), static_cast<size_t>(ctx.png.length));
  else
    error = ansilove_error(&ctx);
  ansilove_clean(&ctx);
  return png;
}

// The bytes of a PNG picture's chunks of one kind, one after the other.
std::string Chunks(const std::string& png, const std::string& kind) {
  std::string out;
  for (size_t at = 8; at + 12 <= png.size();) {
    size_t size = Png_Number(png, at);
    if (png.compare(at + 4, 4, kind) == 0) out += png.substr(at + 8, size);
    at += 12 + size;
  }
  return out;
}

// The bulletin's own date, "m/d/yyyy" after "Bulletins for ", as CCYYMMDD.
std::string Shown_Date(const std::string& bulletin) {
  int month = 0, day = 0, year = 0;
  size_t at = bulletin.find("Bulletins for ");
  if (at == std::string::npos ||
      std::sscanf(bulletin.c_str() + at + 14, "%d/%d/%d", &month, &day, &year) != 3)
    return "<none>";
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", year % 10000, month % 100, day % 100);
  return text;
}

std::string Padded(const std::string& text, size_t size) {
  return text + std::string(size - text.size(), ' ');
}

std::string Cells(const std::vector<View_Line>& lines, bool ice) {
  std::string screen;
  for (const View_Line& line : lines) {
    size_t rows = line.empty() ? 1 : (line.size() + Columns - 1) / Columns;
    std::string row(rows * Columns * 2, ' ');
    for (size_t k = 1; k < row.size(); k += 2) row[k] = '\x07';
    for (size_t k = 0; k < line.size(); ++k) {
      uint8_t b = line[k].byte;
      row[2 * k] = static_cast<char>(b < 0x20 || b == 0x7F ? '?' : b);
      row[2 * k + 1] = static_cast<char>(ice ? line[k].attribute : line[k].attribute & 0x7F);
    }
    screen += row;
  }
  return screen;
}

}  // namespace

bool Read_Sauce(const std::string& file, Sauce_Fields& s) {
  if (file.size() < 129 || file[file.size() - 129] != '\x1a') return false;
  std::string r = file.substr(file.size() - 128);
  if (Text(r, 0, 7) != "SAUCE00") return false;
  s.title = Text(r, 7, 35);
  s.author = Text(r, 42, 20);
  s.group = Text(r, 62, 20);
  s.date = Text(r, 82, 8);
  s.file_size = static_cast<uint32_t>(Number(r, 90, 4));
  s.data_type = Number(r, 94, 1);
  s.file_type = Number(r, 95, 1);
  s.columns = Number(r, 96, 2);
  s.lines = Number(r, 98, 2);
  s.tinfo3 = Number(r, 100, 2);
  s.tinfo4 = Number(r, 102, 2);
  s.comments = Number(r, 104, 1);
  s.flags = Number(r, 105, 1);
  s.font = Text(r, 106, 22);
  s.font.resize(s.font.find('\0') == std::string::npos ? s.font.size() : s.font.find('\0'));
  return true;
}

std::string Bulletin_Cells(const std::string& at_x_bulletin, bool ice) {
  return Cells(Parse_Bulletin(at_x_bulletin), ice);
}

std::string Drawing_Difference(const std::string& ans, const std::string& at_x_bulletin, bool ice) {
  Sauce_Fields sauce;
  if (!Read_Sauce(ans, sauce)) return "no SAUCE record";
  if (sauce.font != "IBM VGA") return "the font " + sauce.font;
  // The ANSI drawing's palette is in ANSI's colour order, the screen's in
  // the PC's: the screen is written with each colour digit as its ANSI
  // number, so that the same colour stands at the same place in both
  // palettes' order and the pictures' pixels are the same bytes where
  // they look the same. That the palettes then hold the same colours at
  // those places is checked below.
  std::vector<View_Line> lines = Parse_Bulletin(at_x_bulletin);
  // The renderer draws no row past its last character: the bulletin's
  // last empty lines are only where the cursor stops.
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  std::string cells = Cells(lines, ice);
  for (size_t k = 1; k < cells.size(); k += 2) {
    int a = static_cast<unsigned char>(cells[k]), fg = a & 0x0F, bg = a >> 4;
    cells[k] = static_cast<char>((Ansi_Color(bg) | (bg & 8)) << 4 | Ansi_Color(fg) | (fg & 8));
  }
  Test_Dir scratch = Make_Test_Dir();
  Write_File(In(scratch, "screen.ans"), ans);
  Write_File(In(scratch, "screen.bin"), cells);
  std::string error;
  std::string drawn =
      Draw(In(scratch, "screen.ans"), false, sauce, ice && (sauce.flags & 1), error);
  std::string expected = Draw(In(scratch, "screen.bin"), true, sauce, true, error);
  Remove_Test_Dir(scratch);
  if (!error.empty()) return "libansilove: " + error;
  std::string drawn_palette = Chunks(drawn, "PLTE"), palette = Chunks(expected, "PLTE");
  if (drawn_palette.size() != 48 || palette.size() != 48) return "no 16-colour palette";
  for (int c = 0; c < 16; ++c)
    if (drawn_palette.compare(static_cast<size_t>(3 * (Ansi_Color(c) | (c & 8))), 3, palette,
                              static_cast<size_t>(3 * c), 3) != 0)
      return "the palettes' colour " + std::to_string(c);
  std::string size = Chunks(drawn, "IHDR"), expected_size = Chunks(expected, "IHDR");
  if (size.size() != 13 || expected_size.size() != 13) return "no picture";
  if (size != expected_size)
    return std::to_string(Png_Number(size, 4) / 16) + " rows against " +
           std::to_string(Png_Number(expected_size, 4) / 16);
  if (Chunks(drawn, "IDAT") != Chunks(expected, "IDAT")) return "the pictures' pixels";
  return "";
}

void Expect_Screens(const Test_Dir& dir, const std::vector<std::string>& names,
                    const std::string& group) {
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    std::string bulletin = Read_File(In(dir, name)), ans = Read_File(In(dir, name + ".ANS"));
    Sauce_Fields s;
    ASSERT_TRUE(Read_Sauce(ans, s));
    EXPECT_EQ(s.title, Padded(name, 35));
    EXPECT_EQ(s.author, Padded("", 20));
    EXPECT_EQ(s.group, Padded(group, 20));
    EXPECT_EQ(s.date, Shown_Date(bulletin));
    EXPECT_EQ(s.file_size, ans.size() - 129);
    EXPECT_EQ(ans.find('\x1a'), ans.size() - 129);
    EXPECT_EQ(s.data_type, 1);  // characters
    EXPECT_EQ(s.file_type, 1);  // ANSI
    EXPECT_EQ(s.columns, 80);
    EXPECT_EQ(static_cast<size_t>(s.lines), Bulletin_Cells(bulletin, true).size() / 160);
    EXPECT_EQ(s.tinfo3, 0);
    EXPECT_EQ(s.tinfo4, 0);
    EXPECT_EQ(s.comments, 0);
    // iCE colours, 9-pixel letters, the VGA's stretched aspect.
    EXPECT_EQ(s.flags, 1 | 2 << 1 | 1 << 3);
    EXPECT_EQ(s.font, "IBM VGA");
    // Bright backgrounds, so that a viewer without iCE colours draws
    // another picture.
    EXPECT_NE(Bulletin_Cells(bulletin, true), Bulletin_Cells(bulletin, false));
    EXPECT_EQ(Drawing_Difference(ans, bulletin, true), "");
    EXPECT_EQ(Drawing_Difference(ans, bulletin, false), "");
  }
}
