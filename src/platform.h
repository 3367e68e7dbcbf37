// What the program needs from the operating system, and nothing more: one
// file of this layer per system implements it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// An open file: the system's descriptor or handle, -1 when closed.
struct File_Handle {
  intptr_t os = -1;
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

// A bulletin opened to be written over in place, created when missing.
// `regular` tells a plain file (which can be cut to length) from a device.
struct Output_File {
  File_Handle file;
  bool regular = false;
  int64_t length = 0;
  File_Identity identity;
};
bool Open_Output_File(const std::string& path, Output_File& out);
// Writes all of `bytes` at the current position; false when any failed.
bool Write_File(const File_Handle& file, const char* bytes, size_t size);
bool Truncate_File(const File_Handle& file, int64_t length);
// False when closing reported a failed write.
bool Close_Output_File(File_Handle& file);

// The console is standard output.
File_Handle Standard_Output();
bool Is_Terminal(const File_Handle& file);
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

// The cores this process may run on (its affinity, not the machine's count).
int Available_Cores();
// Runs part(0) .. part(count - 1), each on a thread of its own where one can
// be started; a part whose thread cannot be started runs on this thread.
// Returns when every part has returned. A part must not throw.
void Run_Workers(int count, const std::function<void(int)>& part);

// Zero-filled memory for arrays of millions of entries: nullptr when it
// cannot be had. Release with the size it was taken with.
void* Allocate_Large(size_t bytes);
void Release_Large(void* p, size_t bytes);
