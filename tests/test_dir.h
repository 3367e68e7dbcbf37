// A scratch directory per test, and the built program run inside it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "console.h"

struct Test_Dir {
  std::string path;
};

Test_Dir Make_Test_Dir();
void Remove_Test_Dir(const Test_Dir& dir);

std::string In(const Test_Dir& dir, const std::string& name);
void Write_File(const std::string& path, const std::string& bytes);
// The file's bytes; "<missing>" when it cannot be read.
std::string Read_File(const std::string& path);

struct Program_Result {
  int status = -1;  // exit status, or -1 when it did not exit normally
  std::string output;
  std::string errors;   // standard error
  long max_rss_kb = 0;  // the most memory it held
};

// Runs the program with its standard output in a file, as from a nightly
// event; `in_child` runs in the new process just before the program starts
// (to set a limit, or close a descriptor).
Program_Result Run_Program(const Test_Dir& dir, const std::string& program = QUINTARO_BINARY,
                           const std::function<void()>& in_child = {});
// With these arguments.
Program_Result Run_With(const Test_Dir& dir, const std::vector<std::string>& arguments);
// Another program with these arguments.
Program_Result Run_With(const Test_Dir& dir, const std::string& program,
                        const std::vector<std::string>& arguments,
                        const std::function<void()>& in_child = {});
int Start_Program(const Test_Dir& dir, const std::string& program,
                  const std::vector<std::string>& arguments);

// The same, started and left running: its process id, to be waited for.
int Start_Program(const Test_Dir& dir, const std::function<void()>& in_child = {});
// The exit status, 128 + the signal's number for a process a signal ended.
Program_Result Wait_Program(const Test_Dir& dir, int pid);

// A test build's run (tests/test_build_hooks.cc) whose `n`th allocation
// fails, counted from 0 at the run's start.
Program_Result Run_Failing_Allocation(const Test_Dir& dir, const std::string& program,
                                      const std::vector<std::string>& arguments, int64_t n);
// How many allocations a test build's run made when none failed: the
// number it ends its standard error with, or -1.
int64_t Allocations_Made(const Program_Result& run);

// A test build's run stopped at a hook of the system layer ("POINT:N", its
// Nth call from 0, as tests/test_build_hooks.cc reads it), sent `signal`
// there and let go on. `stopped` false when the run ended before it.
struct Signalled_Run {
  bool stopped = false;
  Program_Result result;
};
Signalled_Run Signal_At(const Test_Dir& dir, const std::string& program,
                        const std::vector<std::string>& arguments, const std::string& point,
                        int signal);

// A copy of `program` that every account may run (the build may be in a
// directory of root's alone), for runs as another account.
std::string Program_For_All(const std::string& program);

// A run inside this process, in the directory, for the system layer's
// faults and hooks (all cleared after it): its status and console text.
struct In_Process_Run {
  int status = -1;
  std::string console;
};
In_Process_Run Run_In_Process(const Test_Dir& dir, const std::function<int(Console&)>& run);
// quintaro's run with no arguments, in this process, dated `today`.
struct Bulletin_Date;
int Run_Plain(Console& console, const Bulletin_Date& today);

// The names in the directory, sorted.
std::vector<std::string> Directory_Listing(const Test_Dir& dir);

// The date the header block shows for today, "m/d/yyyy".
std::string Today_Text();
