// The header block and the four tables of the bulletins, line by line.
#pragma once

#include <string>

#include "bulletin_file.h"
#include "city_tally.h"
#include "colors.h"
#include "users_file.h"

constexpr const char* Version_Text = "1.4";

struct Bulletin_Date {
  int da_mon;   // 1 to 12
  int da_day;   // 1 to 31
  int da_year;  // four digits
};

void Write_Bulletin_Header(Bulletin_File& file, const Color_Codes& c, const Bulletin_Date& today);

void Write_Cities_Head(Bulletin_File& file, const Color_Codes& c, int TopCitiesSize);
void Write_City_Row(Bulletin_File& file, const Color_Codes& c, const HomeTown& e,
                    float PercentOfCalls);
void Write_Cities_Bottom(Bulletin_File& file, const Color_Codes& c);

void Write_Users_Head(Bulletin_File& file, const Color_Codes& c, Users_Table table,
                      int TopUsersSize);
void Write_User_Row(Bulletin_File& file, const Color_Codes& c, Users_Table table,
                    const SysRecord& u);
void Write_Users_Bottom(Bulletin_File& file, const Color_Codes& c, Users_Table table);

// The header block with its date centred in 79 columns.
void Write_Period_Bulletin_Header(Bulletin_File& file, const Color_Codes& c,
                                  const Bulletin_Date& today);
// The period tables: the same lines, with a title of the run's own centred
// in the frame, and a table without rows says so in one line of the frame.
void Write_Period_Cities_Head(Bulletin_File& file, const Color_Codes& c, const std::string& title);
void Write_Cities_None(Bulletin_File& file, const Color_Codes& c, const std::string& text);
void Write_Period_Users_Head(Bulletin_File& file, const Color_Codes& c, Users_Table table,
                             const std::string& title);
void Write_Users_None(Bulletin_File& file, const Color_Codes& c, Users_Table table,
                      const std::string& text);
