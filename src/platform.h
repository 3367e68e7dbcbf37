// What the program needs from the operating system, and nothing more: one
// file of this layer per system implements it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// An open file: the system's descriptor or handle, -1 when closed. A text
// stream (a redirected console where the system's text has CR LF line ends)
// gets each line feed written as CR LF.
struct File_Handle {
  intptr_t os = -1;
  bool text = false;
};
inline bool Is_Open(const File_Handle& file) {
  return file.os != -1;
}
// Which file it is, whatever name or link reached it.
struct File_Identity {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const File_Identity&) const = default;
};

// Opens a regular file for reading, sharing it with every other reader and
// writer. Anything else of that name (a directory, a device, a FIFO) counts
// as a file that cannot be opened; the open never waits.
bool Open_Regular_File(const std::string& path, File_Handle& file, int64_t& length,
                       File_Identity& identity);
void Close_File(File_Handle& file);
// Reads up to `size` bytes at `position`: how many there were (fewer at the
// end of the file), or -1 when the reading failed.
int64_t Read_File_At(const File_Handle& file, int64_t position, void* buffer, size_t size);
// One read of at most `size` bytes at `position`: how many came (0 at the
// end of the file), or -1. Each system's file has it; Read_File_At, on
// every system alike, is made of these.
int64_t Read_Once(const File_Handle& file, int64_t position, void* buffer, size_t size);

// What a name leads to once every symbolic link is followed: the path of
// the file itself (which may not exist yet) and, when it exists, what it is.
struct Path_Target {
  std::string path;
  bool exists = false;
  bool directory = false;
  bool regular = false;
  bool link = false;  // a symbolic link (where it is not followed)
  int64_t links = 0;
  File_Identity identity;
  uint32_t mode = 0;  // permission bits
  int64_t owner = -1, group = -1;
};
// False when the name cannot be followed (a loop of links, an unreadable
// directory on the way).
bool Resolve_Path(const std::string& name, Path_Target& target);

// Writes all of `bytes` at the current position; false when any failed.
bool Write_File(const File_Handle& file, const char* bytes, size_t size);
bool Truncate_File(const File_Handle& file, int64_t length);
// Gives a new file the permission bits of the one it replaces, and its
// owner and group where this process may.
void Copy_Attributes(const File_Handle& file, const Path_Target& from);
// Until the data is on the disk.
bool Sync_File(const File_Handle& file);
// False when closing reported a failed write.
bool Close_Output_File(File_Handle& file);

// A directory held open while a run works in it. Every step in it is made
// relative to it, never by its path again, so that no link or rename on
// the way to it can send a later step into another directory.
struct Directory_Handle {
  intptr_t os = -1;
  std::string path;  // the way to it as text, ending in '/' ("" for ".")
  File_Identity identity;
  int64_t owner = -1;
  bool sticky = false;  // only an entry's owner may rename or remove it
};
void Close_Directory(Directory_Handle& directory);
// Holds the directory `path` (the current one for "").
bool Open_Directory(const std::string& path, Directory_Handle& directory);

// Where a bulletin's name leads: the directory held and the entry in it,
// and what that entry is (target.path shows the whole way as text). Every
// symbolic link on the way, the name itself or one the way passes, is
// followed only when it is this account's own: a directory's owner could
// otherwise steer the writes of any account that runs there. False for
// any other link, for a loop of links, or a directory that cannot be
// opened. Without `own_links_only`, the directory owner's links are
// followed too: only to tell which file a name the run reads is (one no
// file of the run may be), never for a file it writes or shows.
struct Resolved_Name {
  Directory_Handle directory;
  std::string entry;
  Path_Target target;
};
bool Resolve_Name(const std::string& name, Resolved_Name& resolved, bool own_links_only = true);
// What the entry is now, without following a link: false when that cannot
// be told; `exists` false when nothing is there.
bool Entry_Facts(const Directory_Handle& directory, const std::string& entry, Path_Target& facts);
// Whether this process may write the entry ("." for the directory itself).
bool May_Write_Entry(const Directory_Handle& directory, const std::string& entry);
// Whether this process may put another file in the place of the entry: in
// a sticky directory only its owner, the directory's or the superuser may.
bool May_Replace_Entry(const Directory_Handle& directory, const Path_Target& entry);
// Creates the entry for writing only if nothing of that name is there, a
// link included.
bool Create_Entry(const Directory_Handle& directory, const std::string& entry, File_Handle& file);
// Opens an existing entry that is no link, to be written over from its
// start; the open never waits (a FIFO without a reader fails). `identity`
// is the file opened.
bool Open_Entry_For_Writing(const Directory_Handle& directory, const std::string& entry,
                            File_Handle& file, File_Identity& identity);
// Which file an open file is.
bool File_Identity_Of(const File_Handle& file, File_Identity& identity);
// What an open file is, as Entry_Facts tells it of a name: its kind, its
// names, its owner. Asked of the file opened, so that nothing put in the
// name's place between the look and the reading is taken for it.
bool Open_File_Facts(const File_Handle& file, Path_Target& facts);
// Opens an entry that is a regular file and no link, for reading.
bool Open_Entry_For_Reading(const Directory_Handle& directory, const std::string& entry,
                            File_Handle& file);
// Puts `from` in the place of `to` in one step: a reader opening `to` gets
// the old file or the new one, whole.
bool Rename_Entry(const Directory_Handle& directory, const std::string& from,
                  const std::string& to);
// Swaps the files at `a` and `b` in one step, both names there before and
// after. Unsupported where the system or the file system cannot.
enum class Exchange_Result { Done, Unsupported, Failed };
Exchange_Result Exchange_Entries(const Directory_Handle& directory, const std::string& a,
                                 const std::string& b);
// A second name for the file at `from`: false where the file system has
// no such names, or this process may not make one.
bool Link_Entry(const Directory_Handle& directory, const std::string& from, const std::string& to);
bool Remove_Entry(const Directory_Handle& directory, const std::string& entry);
// Puts `from` at `to` only if nothing is there; false (and `from` left as
// it was) when something is, or it cannot be done.
bool Move_To_Free_Entry(const Directory_Handle& directory, const std::string& from,
                        const std::string& to);
// The names in the directory.
std::vector<std::string> Entry_Names(const Directory_Handle& directory);
// The account this process runs as, as Path_Target.owner counts it.
int64_t Account_Id();
// A run by the superuser in a current directory of another account's does
// its work as that account, as if the account had started it, so that
// nothing the account placed there (a link, a file) can lead the run to
// a file only the superuser may write or read. First the files of
// `entries` (names in that directory a run may write) that earlier runs by
// the superuser left are given to the account, each only when it is a
// regular file of the superuser's with no other name; one with another
// name is left as it is and put in `kept`. Then the process takes the
// account's user, group and supplementary groups, for good. Any other run,
// and one in a directory of the superuser's own, goes on as it is. False,
// with `error`, when the account cannot be taken.
struct Directory_Owner {
  bool taken = false;  // the process runs as the owner now
  std::string account;
  int64_t id = -1;
  std::vector<std::string> kept;
  std::string error;
};
bool Become_Directory_Owner(const std::vector<std::string>& entries, Directory_Owner& owner);

// This process, and whether another one is still running.
int64_t Process_Id();
bool Process_Running(int64_t id);

// New files of the run, removed if the run is interrupted (Ctrl-C, SIGTERM,
// SIGHUP): the process then ends at once with 128 plus the signal's number.
// Each is tracked in a slot of its own, 0 and up.
void Stop_On_Interrupt();
// Room for slots 0 to count - 1, taken at once: a run reserves one for each
// of its files before it makes the first, so that none has to wait for
// memory half way. Track_New_Entry takes room for its own slot too.
void Reserve_Tracked_Files(int count);
void Track_New_Entry(int slot, const Directory_Handle& directory, const std::string& entry);
void Untrack_New_File(int slot);
// From here on the run completes: interrupts are ignored.
void Ignore_Interrupts();
// Standard input, output and error that are closed at the start are opened
// onto the null device, so that no file of the program takes their place.
void Fill_Standard_Streams();
// A write past the file size limit then fails like a full disk.
void Ignore_File_Size_Limit();
// Blocks of a megabyte or more go back to the system when freed, whatever
// was freed before: the allocator would keep them for later, and a run
// that frees tens of megabytes before it ranks would reach a higher peak.
void Return_Large_Blocks();

// The console is standard output; warnings go to standard error.
File_Handle Standard_Output();
File_Handle Standard_Error();
bool Is_Terminal(const File_Handle& file);
// On a terminal: the screen cleared, the cursor at its top left; the cursor
// moved `columns` to the left (a move off the screen is not made).
void Clear_Terminal(const File_Handle& file);
void Cursor_Left(const File_Handle& file, int columns);
// A console that goes away (a closed pipe) then fails its writes instead of
// ending the run.
void Ignore_Closed_Console();

// Today's date on the local clock.
struct Local_Date {
  int month;  // 1 to 12
  int day;    // 1 to 31
  int year;   // four digits
};
Local_Date Today();
// The local clock now, with its offset from UTC (minutes, negative west of
// Greenwich): the moment a document says it was written.
struct Local_Time {
  Local_Date date;
  int hour, minute, second;
  int utc_offset;
};
Local_Time Now();

// The cores this process may run on (its affinity, not the machine's count).
int Available_Cores();
// Runs part(0) .. part(count - 1), each on a thread of its own where one can
// be started; a part whose thread cannot be started runs on this thread.
// Returns when every part has returned. A part must not throw.
void Run_Workers(int count, const std::function<void(int)>& part);

// Faults that tests inject into this layer: each counts down to the call
// that fails, -1 for none.
struct Injected_Faults {
  std::atomic<int64_t> read_failure_in{-1};     // Read_File_At returns -1
  std::atomic<int64_t> short_read_in{-1};       // a read gets half at first
  std::atomic<int64_t> write_failure_in{-1};    // Write_File fails
  std::atomic<int64_t> thread_start_fails{-1};  // Run_Workers cannot start one
  // Rename_Entry, Exchange_Entries or Move_To_Free_Entry fails: the one
  // call, or every call from that one on.
  std::atomic<int64_t> rename_failure_in{-1};
  std::atomic<int64_t> renames_fail_from{-1};
  std::atomic<bool> no_exchange{false};  // Exchange_Entries is unsupported
  std::atomic<bool> no_links{false};     // Link_Entry fails, as on a DOS disk
  // Allocate_Large returns nullptr (a test build's operator new counts down
  // the same calls, and throws).
  std::atomic<int64_t> allocation_failure_in{-1};
  // Called once the bulletins are complete, before the first is put in place;
  // as soon as a bulletin's name is resolved; after each is renamed into
  // place.
  void (*before_replacing)() = nullptr;
  void (*after_resolving)() = nullptr;
  void (*after_putting_in_place)() = nullptr;  // after each rename
  // Once Run_Workers has started its threads, while they run.
  void (*workers_started)() = nullptr;
  // As Fill_Standard_Streams is called: a program starts.
  void (*run_starting)() = nullptr;
};
extern Injected_Faults Faults;
// Every fault and hook back to none.
inline void Clear_Injected_Faults() {
  for (std::atomic<int64_t>* counter :
       {&Faults.read_failure_in, &Faults.short_read_in, &Faults.write_failure_in,
        &Faults.thread_start_fails, &Faults.rename_failure_in, &Faults.renames_fail_from,
        &Faults.allocation_failure_in})
    *counter = -1;
  Faults.no_exchange = Faults.no_links = false;
  Faults.before_replacing = Faults.after_resolving = Faults.after_putting_in_place = nullptr;
  Faults.workers_started = Faults.run_starting = nullptr;
}
// True for the call whose turn it is.
inline bool Fault_Now(std::atomic<int64_t>& counter) {
  int64_t left = counter.load(std::memory_order_relaxed);
  while (left >= 0)
    if (counter.compare_exchange_weak(left, left - 1)) return left == 0;
  return false;
}

// True for the call whose turn it is and every one after it.
inline bool Fault_From(std::atomic<int64_t>& counter) {
  int64_t left = counter.load(std::memory_order_relaxed);
  while (left > 0)
    if (counter.compare_exchange_weak(left, left - 1)) return false;
  return left == 0;
}
// A rename's turn to fail.
inline bool Rename_Fault() {
  return Fault_Now(Faults.rename_failure_in) || Fault_From(Faults.renames_fail_from);
}

// A number no one can guess beforehand, different every run.
uint64_t Random_Number();

// Zero-filled memory for arrays of millions of entries: nullptr when it
// cannot be had. Release with the size it was taken with.
void* Allocate_Large(size_t bytes);
void Release_Large(void* p, size_t bytes);
