// The history's layout: what each version holds, whether a file holds
// exactly that, and how an older one is brought up to this version.
#pragma once

#include <cstdint>
#include <string>

#include "history_db.h"

// What the file's first bytes (`got` of them, up to 100) say before SQLite
// opens it: false, with the reason, for a file that is surely no history
// of this program's to use (another program's database, a newer history's),
// so that nothing is made beside it.
bool Check_Header(History& h, const uint8_t* header, int64_t got, std::string& error);
// Lays out a new history in the open transaction.
bool Lay_Out_History(History& h, std::string& error);
// Checks that the open history is one of this program's, of this version
// or an older one, keeping the counts this build ranks (a history without
// one of them gets it from `board`), and upgrades it, each step committed
// in a transaction of its own, the run's begun again after it.
bool Check_History(History& h, const Night_Board* board, std::string& error);
