// One run of the bulletin generator, from the banner to the closing message.
#pragma once

#include "console.h"
#include "tables.h"

// Exit statuses: 0 after a complete run, 1 after any early stop.
constexpr int Run_Complete = 0;
constexpr int Run_Stopped = 1;

int Run_Quintaro(Console& console, const Bulletin_Date& today);
