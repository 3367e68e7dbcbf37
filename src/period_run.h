// One run of quintaro-period: tonight recorded in the history, the period's
// tables written, all or nothing.
#pragma once

#include "console.h"
#include "period_options.h"

constexpr int Period_Complete = 0;
constexpr int Period_Stopped = 1;
constexpr int Period_Refused = 2;  // a wrong command line, or a date before the last night

// `today` is tonight unless the options give a date.
int Run_Period(Console& console, const Period_Options& options, const Civil_Date& today);
// quintaro-period forget DATE: the nights from DATE on taken out of the
// history, as if they had never been recorded. No bulletin is written.
int Forget_Nights(Console& console, const Period_Options& options);
