// The parts of the system layer that the standard library serves on every
// system: the workers' threads, and random numbers.
#include <exception>
#include <random>
#include <system_error>
#include <thread>
#include <vector>

#include "platform.h"

void Run_Workers(int count, const std::function<void(int)>& part) {
  if (count <= 1) {
    if (count == 1) part(0);
    return;
  }
  std::vector<std::thread> started;
  std::vector<int> left;
  // Reserved first, so that no failure can come once a thread is running.
  try {
    started.reserve(static_cast<size_t>(count));
    left.reserve(static_cast<size_t>(count));
  } catch (const std::exception&) {
    for (int k = 0; k < count; ++k) part(k);
    return;
  }
  for (int k = 0; k < count; ++k) {
    try {
      if (Fault_Now(Faults.thread_start_fails))
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
      started.emplace_back(part, k);
    } catch (const std::exception&) {
      left.push_back(k);  // no thread (or no memory for one): this thread runs it
    }
  }
  for (int k : left) part(k);
  for (std::thread& t : started) t.join();
}

uint64_t Random_Number() {
  std::random_device device;
  return static_cast<uint64_t>(device()) << 32 ^ device();
}
