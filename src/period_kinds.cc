/*
 * Holds the date arithmetic and wording of every kind of period in one table, which Rules_Of
 * indexes by the kind's value and Kind_Named searches by name. Dates are plain day numbers, so
 * going back is subtraction. The lists of names are built from the same table and follow its
 * order.
 */
#include "period_kinds.h"

#include <iterator>

#include "civil_date.h"

namespace {

int64_t Week_First_Day(const Period_Spec& o, int64_t tonight) {
  // Weekday counts Monday as 0. A Sunday is 6, so a Monday week goes back 6 days, while a Sunday
  // week gets 7 % 7 = 0 and begins that day.
  return tonight - (Weekday(tonight) + (o.week_from_sunday ? 1 : 0)) % 7;
}
// Serves the previous month too: given the day before 1 March, it returns 1 February, whatever the
// month's length.
int64_t Month_First_Day(const Period_Spec&, int64_t tonight) {
  return tonight - (From_Day_Number(tonight).day - 1);
}
int64_t Days_First_Day(const Period_Spec& o, int64_t tonight) {
  // Tonight is one of the days, so 30 days go back 29.
  return tonight - (o.days - 1);
}

// Each kind's text, `between` each two and `last` before the last.
std::string Listed(std::string (*text)(const Period_Rules& k), const char* between,
                   const char* last) {
  std::string out;
  // With three kinds, the first gets no separator, the second `between` and the third `last`.
  for (int k = 0; k < Period_Kind_Count; ++k)
    out += (k == 0 ? "" : k + 1 == Period_Kind_Count ? last : between) + text(Period_Kinds[k]);
  return out;
}

}  // namespace

// clang-format off
const Period_Rules Period_Kinds[] = {
    {Period_Kind::Week, "week", "WEEK", false, Week_First_Day,
     [](const Period_Spec&, int64_t first_day) { return first_day - 7; },
     [](const Period_Spec&) { return std::string("This Week"); }},
    {Period_Kind::Month, "month", "MONTH", false, Month_First_Day,
     [](const Period_Spec& o, int64_t first_day) { return Month_First_Day(o, first_day - 1); },
     [](const Period_Spec&) { return std::string("This Month"); }},
    {Period_Kind::Days, "days", "DAYS", true, Days_First_Day,
     [](const Period_Spec& o, int64_t first_day) { return first_day - o.days; },
     [](const Period_Spec& o) {
       return o.days == 1 ? std::string("Last Day") : "Last " + std::to_string(o.days) + " Days";
     }},
};
// clang-format on
static_assert(std::size(Period_Kinds) == Period_Kind_Count);

const Period_Rules& Rules_Of(const Period_Spec& o) {
  // The kind's value is the index, so the table's entries must stay in the order of the
  // enumeration's values.
  return Period_Kinds[static_cast<int>(o.kind)];
}

const Period_Rules* Kind_Named(std::string_view name) {
  for (const Period_Rules& k : Period_Kinds)
    if (name == k.name) return &k;
  return nullptr;
}

std::string Kind_Names(const char* between, const char* last) {
  // The lambda captures nothing, because Listed takes a plain function pointer.
  return Listed([](const Period_Rules& k) { return k.name + std::string(k.counted ? " N" : ""); },
                between, last);
}

std::string Default_Out_Names(const char* between, const char* last) {
  return Listed([](const Period_Rules& k) { return k.out + std::string(k.counted ? "n" : ""); },
                between, last);
}
