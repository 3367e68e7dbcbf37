#include "period_work.h"

#include <algorithm>
#include <climits>

#include "movement.h"
#include "period_kinds.h"
#include "period_report.h"

bool Start_Period_Night(Period_Night& night, std::string& error) {
  night.pruned = INT64_MIN;
  if (!Known_From(night.history, night.known, error) ||
      !Pruned_Before(night.history, night.pruned, error))
    return false;
  night.first_record.assign(static_cast<size_t>(night.board.records), false);
  for (int32_t r : night.order) night.first_record[static_cast<size_t>(r)] = true;
  return true;
}

Period_Plan Plan_Period(const Period_Night& night, const Period_Spec& p) {
  const Period_Rules& rules = Rules_Of(p);
  Period_Plan plan;
  plan.first_day = rules.first_day(p, night.tonight);
  plan.counted_from = plan.first_day;
  plan.label = rules.label(p);
  // The previous period's table is the one the night before the first
  // day would have had: there is one when that night's state is known,
  // and the changes since the previous period began were kept.
  plan.previous = rules.previous_first_day(p, plan.first_day);
  plan.compared = night.movement && night.known <= plan.first_day && night.pruned <= plan.previous;
  // The baseline: each name's state before the period's first day, or
  // before the first day the history knows, as the titles say.
  if (night.known > plan.first_day) {
    plan.counted_from = night.known;
    plan.label += ", since " + Us_Text(night.known - 1);
  }
  return plan;
}

bool Work_Out_Period(Period_Night& night, const Period_Spec& p, Period_Work& work, int& kept,
                     std::string& error) {
  const Period_Board& board = night.board;
  int64_t tonight = night.tonight, known = night.known;
  Period_Plan plan = Plan_Period(night, p);
  Tops& tops = work.tops;
  Civil_Date d = From_Day_Number(tonight);
  tops.date = Bulletin_Date{d.month, d.day, d.year};
  tops.records = board.records;
  tops.period = true;
  Period_Facts& facts = tops.facts;
  facts.kind = Rules_Of(p).name;
  facts.days = p.days;
  facts.first_day = Iso_Text(plan.first_day);
  facts.tonight = Iso_Text(tonight);
  facts.label = plan.label;
  if (plan.counted_from > plan.first_day) facts.since = Iso_Text(plan.counted_from - 1);
  int64_t first_day = plan.counted_from, previous_day = plan.previous;
  work.compared = plan.compared;
  if (night.movement) kept = static_cast<int>(std::max<int64_t>(kept, tonight - previous_day + 1));
  const std::vector<User_Counts>& tonight_counts = board.counts;
  std::vector<User_Counts> before;
  if (!Counts_Before_Day(night.history, first_day, night.names, night.order, tonight_counts, before,
                         error))
    return false;
  work.activity.resize(static_cast<size_t>(board.records));
  for (size_t r = 0; r < work.activity.size(); ++r)
    work.activity[r] = Activity(tonight_counts[r], before[r]);
  if (!work.compared) return true;
  std::vector<User_Counts> earlier;
  if (!Counts_Before_Day(night.history, std::max(previous_day, known), night.names, night.order,
                         tonight_counts, earlier, error))
    return false;
  // A later record of a name counts from 0 in every period: its counts
  // tonight are all it is known by.
  work.previous.resize(static_cast<size_t>(board.records));
  for (size_t r = 0; r < work.previous.size(); ++r)
    work.previous[r] = night.first_record[r] ? Activity(before[r], earlier[r]) : tonight_counts[r];
  return true;
}

std::vector<int64_t> Kept_Baseline_Days(const std::vector<Period_Spec>& periods, int64_t tonight,
                                        int64_t known) {
  std::vector<Period_Spec> kinds = periods;
  kinds.emplace_back().kind = Period_Kind::Week;
  kinds.emplace_back().kind = Period_Kind::Month;
  std::vector<int64_t> days = {known};
  for (const Period_Spec& p : kinds)
    for (int64_t night : {tonight, tonight + 1}) {
      int64_t first = Rules_Of(p).first_day(p, night);
      days.push_back(first);
      days.push_back(Rules_Of(p).previous_first_day(p, first));
    }
  return days;
}

bool Rank_Period(const Period_Night& night, const Config& config, Console& console,
                 Period_Work& work, std::string& error) {
  Period_Tables tables{night.board, work.activity, config, console};
  if (!Rank_Period_Tables(tables, work.tops, error)) return false;
  if (night.movement && !work.compared) Mark_Movement(work.tops, nullptr);
  if (work.compared) {
    Tops before;
    Period_Tables earlier{night.board, work.previous, config, console, false};
    if (!Rank_Period_Tables(earlier, before, error)) return false;
    Mark_Movement(work.tops, &before);
  }
  // The next period's rankings need the room.
  std::vector<User_Counts>().swap(work.activity);
  std::vector<User_Counts>().swap(work.previous);
  return true;
}
