// The test builds' hooks, set from the environment before main runs, so
// that a test can reach a point of a real run of the program whatever the
// machine's speed:
//   QUINTARO_STOP_AT=POINT:N  the process stops (SIGSTOP) at the Nth call,
//     from 0, of the system layer's hook POINT (after_resolving,
//     workers_started, before_replacing or after_putting_in_place), for
//     the test to send it a signal there and let it go on;
//   QUINTARO_FAIL_ALLOCATION=N  the Nth allocation of the run, from 0,
//     fails: an operator new's or a large array's. Counted from the
//     program's first step (Fill_Standard_Streams). A run that
//     makes fewer ends by writing "allocations: M" (how many it made) to
//     standard error.
// The programs themselves are built without this file.
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "platform.h"

namespace {

std::atomic<int64_t> Stop_In{-1};

void Stop_Here() {
  if (Fault_Now(Stop_In)) raise(SIGSTOP);
}

int64_t Allocations_Asked = -1;

void Write_Error(const std::string& text) {
  if (write(STDERR_FILENO, text.data(), text.size()) < 0) return;
}

void Count_From_Here() {
  Faults.allocation_failure_in = Allocations_Asked;
}

void Tell_Allocations() {
  // The count stops first: the text takes an allocation of its own.
  int64_t left = Faults.allocation_failure_in.exchange(-1);
  if (left >= 0) Write_Error("allocations: " + std::to_string(Allocations_Asked - left) + "\n");
}

// A count from 0; false for anything else.
bool Count_Of(const char* text, int64_t& count) {
  char* end = nullptr;
  long long n = std::strtoll(text, &end, 10);
  if (end == text || *end != '\0' || n < 0) return false;
  count = n;
  return true;
}

void Refuse(const std::string& variable, const char* value) {
  Write_Error("test build: " + variable + "=" + value + " is not understood\n");
  _exit(125);
}

void Set_Stop(const char* value) {
  struct Point {
    const char* name;
    void (*Injected_Faults::*hook)();
  };
  const Point points[] = {{"after_resolving", &Injected_Faults::after_resolving},
                          {"workers_started", &Injected_Faults::workers_started},
                          {"before_replacing", &Injected_Faults::before_replacing},
                          {"after_putting_in_place", &Injected_Faults::after_putting_in_place}};
  const char* colon = std::strchr(value, ':');
  int64_t count = 0;
  if (colon && Count_Of(colon + 1, count))
    for (const Point& p : points)
      if (std::string(value, colon) == p.name) {
        Stop_In = count;
        Faults.*p.hook = Stop_Here;
        return;
      }
  Refuse("QUINTARO_STOP_AT", value);
}

struct From_Environment {
  From_Environment() {
    if (const char* stop = std::getenv("QUINTARO_STOP_AT")) Set_Stop(stop);
    if (const char* fail = std::getenv("QUINTARO_FAIL_ALLOCATION")) {
      if (!Count_Of(fail, Allocations_Asked)) Refuse("QUINTARO_FAIL_ALLOCATION", fail);
      Faults.run_starting = Count_From_Here;
      std::atexit(Tell_Allocations);
    }
  }
} Set_From_Environment;

}  // namespace

// Every other form of new (arrays, nothrow) comes here in the static C++
// runtime the programs link. Its delete with it, so that a sanitizer's
// runtime, which has new and delete of its own, sees malloc and free.
void* operator new(std::size_t size) {
  if (Fault_Now(Faults.allocation_failure_in)) throw std::bad_alloc();
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
