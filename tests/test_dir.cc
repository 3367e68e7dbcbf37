/*
 * Runs programs for the tests in scratch directories and collects what they did. Programs are
 * started by the Start_Program that takes both in_child and arguments: it forks, points the
 * standard streams at files in the directory and execs. Wait_Program then reaps the process, reads
 * those files and deletes them. The two file names are fixed, so a directory can serve one running
 * program at a time. Signal_At and Run_Failing_Allocation steer a test build through environment
 * variables set in the child alone. Run_In_Process forks nothing, so it changes this process's own
 * directory while it runs.
 */
#include "test_dir.h"

#include "platform.h"
#include "run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

Test_Dir Make_Test_Dir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quintaro-XXXXXX").string();
  // mkdtemp writes the real name over the X's in place, so the pattern must be a writable string
  // and is the directory's path afterwards.
  if (!mkdtemp(pattern.data())) std::abort();
  return Test_Dir{pattern};
}

void Remove_Test_Dir(const Test_Dir& dir) {
  std::error_code ignored;
  // A test may have taken away the owner's permissions, and without them the directory could not
  // be listed or emptied.
  std::filesystem::permissions(dir.path, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(dir.path, ignored);
}

std::string In(const Test_Dir& dir, const std::string& name) {
  return dir.path + "/" + name;
}

void Write_File(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) std::abort();
}

std::string Read_File(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

int Start_Program(const Test_Dir& dir, const std::string& program,
                  const std::function<void()>& in_child,
                  const std::vector<std::string>& arguments = {}) {
  std::string out_path = dir.path + "/.stdout", err_path = dir.path + "/.stderr";
  // These pointers lead into the caller's strings, which must stay unchanged until execv has
  // copied them.
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    // Status 126 means the set-up failed and 127 that execv did. _exit keeps the child from
    // running the exit handlers and flushing the stream buffers it inherited from the test.
    if (chdir(dir.path.c_str()) != 0) _exit(126);
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int in = open("/dev/null", O_RDONLY);
    if (out < 0 || err < 0 || in < 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    close(in);
    close(out);
    close(err);
    // The streams are in place by now, so a descriptor closed here stays closed for the program,
    // and a limit set here cannot hinder the opens above.
    if (in_child) in_child();
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  return pid;
}

int Start_Program(const Test_Dir& dir, const std::function<void()>& in_child) {
  return Start_Program(dir, QUINTARO_BINARY, in_child);
}

Program_Result Wait_Program(const Test_Dir& dir, int pid) {
  int wstatus = 0;
  rusage usage{};
  // wait4 reports the usage of this one child, where RUSAGE_CHILDREN would give the largest of all
  // children so far.
  wait4(pid, &wstatus, 0, &usage);
  Program_Result r;
  r.max_rss_kb = usage.ru_maxrss;
  // A process ended by SIGKILL, signal 9, gives 137.
  r.status = WIFEXITED(wstatus)     ? WEXITSTATUS(wstatus)
             : WIFSIGNALED(wstatus) ? 128 + WTERMSIG(wstatus)
                                    : -1;
  std::string out_path = dir.path + "/.stdout", err_path = dir.path + "/.stderr";
  r.output = Read_File(out_path);
  r.errors = Read_File(err_path);
  // Removed so that a later Directory_Listing shows only what the program left.
  std::remove(out_path.c_str());
  std::remove(err_path.c_str());
  return r;
}

Program_Result Run_Program(const Test_Dir& dir, const std::string& program,
                           const std::function<void()>& in_child) {
  return Wait_Program(dir, Start_Program(dir, program, in_child));
}

Program_Result Run_With(const Test_Dir& dir, const std::string& program,
                        const std::vector<std::string>& arguments,
                        const std::function<void()>& in_child) {
  return Wait_Program(dir, Start_Program(dir, program, in_child, arguments));
}

int Start_Program(const Test_Dir& dir, const std::string& program,
                  const std::vector<std::string>& arguments) {
  return Start_Program(dir, program, {}, arguments);
}

Program_Result Run_With(const Test_Dir& dir, const std::vector<std::string>& arguments) {
  return Wait_Program(dir, Start_Program(dir, QUINTARO_BINARY, {}, arguments));
}

Program_Result Run_Failing_Allocation(const Test_Dir& dir, const std::string& program,
                                      const std::vector<std::string>& arguments, int64_t n) {
  const std::string count = std::to_string(n);
  return Run_With(dir, program, arguments,
                  [&count] { setenv("QUINTARO_FAIL_ALLOCATION", count.c_str(), 1); });
}

int64_t Allocations_Made(const Program_Result& run) {
  const std::string mark = "allocations: ";
  // The last mark is the one that counts, as the number is written when the run exits.
  size_t at = run.errors.rfind(mark);
  if (at == std::string::npos) return -1;
  return std::strtoll(run.errors.c_str() + at + mark.size(), nullptr, 10);
}

Signalled_Run Signal_At(const Test_Dir& dir, const std::string& program,
                        const std::vector<std::string>& arguments, const std::string& point,
                        int signal) {
  int pid = Start_Program(
      dir, program, [&point] { setenv("QUINTARO_STOP_AT", point.c_str(), 1); }, arguments);
  Signalled_Run run;
  int wstatus = 0;
  // WUNTRACED makes waitpid return for a stopped child too, not only for one that has ended.
  if (waitpid(pid, &wstatus, WUNTRACED) == pid && WIFSTOPPED(wstatus)) {
    run.stopped = true;
    // A signal sent to a stopped process stays pending, SIGKILL apart, until SIGCONT lets it run.
    // Sent in this order, it is already waiting when the program leaves the hook.
    kill(pid, signal);
    kill(pid, SIGCONT);
    run.result = Wait_Program(dir, pid);
  } else {
    // Ended (and waited for) before it: its text, for the message.
    run.result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    for (const char* name : {"/.stdout", "/.stderr"}) {
      run.result.output += Read_File(dir.path + name);
      std::remove((dir.path + name).c_str());
    }
  }
  return run;
}

std::string Program_For_All(const std::string& program) {
  static std::map<std::string, std::string> copies;
  // The entry is new only on the first call for a program, so later calls return the same copy.
  auto [at, made] = copies.try_emplace(program);
  if (made) {
    Test_Dir bin = Make_Test_Dir();
    // mkdtemp makes the directory for its owner alone; other accounts need to pass through it to
    // reach the copy.
    chmod(bin.path.c_str(), 0755);
    at->second = In(bin, std::filesystem::path(program).filename().string());
    std::filesystem::copy_file(program, at->second);
    chmod(at->second.c_str(), 0755);
  }
  return at->second;
}

In_Process_Run Run_In_Process(const Test_Dir& dir, const std::function<int(Console&)>& run) {
  std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(dir.path);
  std::FILE* out = std::tmpfile();
  Console console = Open_Console(File_Handle{fileno(out)}, false);
  In_Process_Run r;
  r.status = run(console);
  // Text still held by the console must reach the file before it is read back. The console writes
  // through the descriptor under `out`, so the position is at the end until the rewind.
  Flush_Console(console);
  Clear_Injected_Faults();
  std::filesystem::current_path(here);
  std::rewind(out);
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) r.console.append(buffer, n);
  std::fclose(out);
  return r;
}

std::vector<std::string> Directory_Listing(const Test_Dir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path))
    names.push_back(entry.path().filename().string());
  // The iterator's order is unspecified; sorting lets a test compare whole listings.
  std::sort(names.begin(), names.end());
  return names;
}

std::string Today_Text() {
  std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  // tm_mon counts from 0 and tm_year from 1900. Nothing is padded: tm_mon 0 and tm_mday 5 begin
  // the text with "1/5/".
  return std::to_string(t.tm_mon + 1) + "/" + std::to_string(t.tm_mday) + "/" +
         std::to_string(t.tm_year + 1900);
}

int Run_Plain(Console& console, const Bulletin_Date& today) {
  Run_Report report;
  return Run_Quintaro(console, today, Run_Options{}, report);
}
