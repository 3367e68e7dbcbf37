// The nightly history, QUINTARO.DB: an SQLite database that is the sysop's
// as much as ours, so it is documented (man quintaro-period), versioned in
// PRAGMA user_version and marked in PRAGMA application_id, and a file that
// is not a history of this version is never written.
//
//   nights(night, records)      every night recorded, YYYY-MM-DD
//   changes(night, name, city, times_on, uploads, downloads,
//           was_night, was_city, was_times_on, was_uploads, was_downloads)
//                               a row for each name whose counts or city
//                               changed that night, with its state before
//                               (was_night NULL for a name first seen):
//                               the history's one truth
//   latest(name, night, city, times_on, uploads, downloads)
//                               a view: each name's last change
//   pruned(before)              changes before this night were removed,
//                               but for each name's last one
//   states(night, cities, names, data, checksum)
//                               a cache of changes: every name's state
//                               after a night, in one BLOB
//                               (history_states.h), for the last night and
//                               those the next night's baselines read. One
//                               that fails its checksum, does not decode or
//                               is missing is built again from changes.
//   nightly(night, calls, callers, uploads, downloads, cities, city_calls,
//           checksum)
//                               a cache of changes: each night's activity on
//                               the whole board and each city's calls, for
//                               the charts (history_nightly.h)
//
// Names are the 25 bytes of the record as stored, cities the text as the
// cities table compares it, both BLOBs; a count column for each count the
// tables rank.
//
// A run is one transaction, begun when the history is opened: a run that
// stops or is killed leaves the history as it was, and a second run waits
// for it, a first night's too (a new history is an empty file that each
// run opens). A history is used only while it holds exactly the objects
// above: no trigger, view or other table of anyone else's is ever run; and
// only while it and its journals are regular files of this account. Its
// journal stays beside it, emptied after each commit.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "name_list.h"
#include "platform.h"
#include "user_counts.h"
#include "users_file.h"

struct sqlite3;

// 3: latest a view of changes, states with a checksum; 4: nightly. Histories
// of earlier versions are upgraded when first opened.
constexpr int History_Schema = 4;
struct Snapshot;
struct History {
  sqlite3* db = nullptr;
  std::string path;  // its name, in the current directory
  Directory_Handle directory;
  uint32_t counter = 0;  // the file's change counter when the run began
  // Made empty by this run and still empty when it held it: removed again
  // when the run does not commit, with the journal it made.
  bool fresh = false;
  File_Identity made;  // the file this run made
  bool made_journal = false;
  bool committed = false;
  // Opened only to be read (a check): nothing in it is made, changed or
  // rolled back, and what is damaged is only said.
  bool read_only = false;
  // Opened only to be read, and not as a run would find it: what a run
  // does with it first (rolls back a stopped run's journal, takes in a
  // write-ahead log, upgrades it). Nothing of it is read then.
  std::string unread;
  // A night's states read by one step for the next, which takes them:
  // the night before tonight's, read for the comparison of calls and
  // then for the recording.
  std::shared_ptr<Snapshot> kept_states;
  // What the run tells the sysop on standard error: a cache built again.
  std::vector<std::string> warnings;
};

// Tonight's board as the history records it.
struct Night_Board {
  const Name_List& names;                  // in name order, each once
  const std::vector<int32_t>& order;       // each name's first record, in that order
  const std::vector<User_Counts>& counts;  // a record's
  const std::vector<uint32_t>& city;       // a record's, among `cities`
  const std::vector<City_Key>& cities;
  int32_t records() const { return static_cast<int32_t>(counts.size()); }
};

// Each fails with `error` set to the file's name and the reason.
// Opens or creates the history, checks that it is one, and begins the run's
// transaction. A history without a count this build ranks gets it, in a
// transaction of its own, from `board` (tonight's, its baseline): without
// a board it is refused.
bool Open_History(const std::string& path, History& h, const Night_Board* board,
                  std::string& error);
// Opens the history only to read it, as a check does, with the same
// checks as Open_History: nothing is made beside it, nor upgraded, nor
// rolled back (then `unread` says what a run would do first). `found` is
// false, and nothing opened, when there is none.
bool Open_History_To_Read(const std::string& path, History& h, bool& found, std::string& error);
// The last night recorded, or INT64_MIN for none.
bool Last_Night(History& h, int64_t& night, std::string& error);
// Replaces night `tonight` with this board's names, each at its first
// record.
bool Record_Night(History& h, int64_t tonight, const Night_Board& board, std::string& error);
// Of tonight's names that the last night before `tonight` has (`night`,
// INT64_MIN for none: a night recorded again is compared with the one it
// followed), those whose calls differ from its (`changed`), and of them
// those with fewer calls, but more than none (`fewer`): a board reset to
// zero has none of these, a backup older than the night many.
struct Fewer_Calls {
  int64_t night = INT64_MIN;
  int64_t changed = 0;
  int64_t fewer = 0;
};
bool Count_Fewer_Calls(History& h, int64_t tonight, const Night_Board& board, Fewer_Calls& found,
                       std::string& error);
// The first day whose baseline (the state before it) the history has: the
// day after the first night recorded, or after what was pruned.
bool Known_From(History& h, int64_t& day, std::string& error);
// Each record's counts at the end of the night before `day`: a name (in
// `list`, its first record in `order`) that changed on or after it has its
// state before, zeros when it was first seen then; any other name has
// `tonight`'s counts of its first record; every other record has zeros.
bool Counts_Before_Day(History& h, int64_t day, const Name_List& list,
                       const std::vector<int32_t>& order, const std::vector<User_Counts>& tonight,
                       std::vector<User_Counts>& before, std::string& error);
// Keeps the states of the last night and of the last night before each of
// `days`, whose baselines a later night may read; removes the others.
bool Keep_States(History& h, const std::vector<int64_t>& days, std::string& error);
// Removes the changes no period of up to `keep` days ending tonight needs,
// but for each name's last; nothing when tonight is after `today` (the
// machine's date) or more than a week after `last`, the night recorded
// before it (INT64_MIN for none).
bool Prune_History(History& h, int64_t tonight, int64_t last, int64_t today, int keep,
                   std::string& error);
// The night before which the changes were pruned, or INT64_MIN for none.
bool Pruned_Before(History& h, int64_t& before, std::string& error);
// The first night recorded after `day`, or INT64_MIN for none.
bool First_Night_After(History& h, int64_t day, int64_t& night, std::string& error);
// Removes every night on or after `from` and all that was stored for them,
// the history then as it was before the first of them was recorded;
// `forgotten` gets them in order.
bool Forget_Nights(History& h, int64_t from, std::vector<int64_t>& forgotten, std::string& error);
bool Commit_History(History& h, std::string& error);
// Rolls back what was not committed.
void Close_History(History& h);
