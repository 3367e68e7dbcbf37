// The parts of the system layer that are the same on every system: reads
// made of each system's single reads, the workers' threads, random numbers.
#include <atomic>
#include <cstring>
#include <exception>
#include <memory>
#include <random>
#include <system_error>
#include <thread>
#include <vector>

#include "platform.h"
#include "platform_tracked.h"

Injected_Faults Faults;

int64_t Read_File_At(const File_Handle& file, int64_t position, void* buffer, size_t size) {
  if (Fault_Now(Faults.read_failure_in)) return -1;
  // A read may give fewer bytes than asked for without being at the end.
  size_t first = Fault_Now(Faults.short_read_in) ? size / 2 : size;
  auto* bytes = static_cast<char*>(buffer);
  size_t got = 0;
  while (got < size) {
    size_t ask = got == 0 ? first : size - got;
    int64_t n = Read_Once(file, position + static_cast<int64_t>(got), bytes + got, ask);
    if (n < 0) return -1;
    if (n == 0 && ask == size - got) break;
    got += static_cast<size_t>(n);
    first = size;
  }
  return static_cast<int64_t>(got);
}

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
  if (!started.empty() && Faults.workers_started) Faults.workers_started();
  for (int k : left) part(k);
  for (std::thread& t : started) t.join();
}

uint64_t Random_Number() {
  std::random_device device;
  return static_cast<uint64_t>(device()) << 32 ^ device();
}

namespace {

// Where an interrupt handler may read them: a slot's flag is set only after
// its entry is whole (release) and read before it (acquire), so a handler
// on another thread, as on Windows, sees either nothing or all of it. A
// lock-free atomic is as safe in a signal handler as sig_atomic_t.
struct Tracked_File {
  std::atomic<int> held{0};
  intptr_t directory = -1;
  char entry[256];
  char path[4096];
};
static_assert(std::atomic<int>::is_always_lock_free);

// The slots, grown by a new block published whole once the old one's are
// copied into it: a handler reads the block it finds, never one half made.
// An outgrown block is never freed, as a handler on another thread may
// still be reading it; a run grows the pool once.
struct Tracked_Block {
  int count;
  Tracked_File* files;
  const Tracked_Block* outgrown;
};
std::atomic<const Tracked_Block*> Tracked{nullptr};
static_assert(std::atomic<const Tracked_Block*>::is_always_lock_free);

Tracked_File* Slot(int slot) {
  const Tracked_Block* block = Tracked.load(std::memory_order_acquire);
  return block && slot >= 0 && slot < block->count ? &block->files[slot] : nullptr;
}

}  // namespace

void Reserve_Tracked_Files(int count) {
  const Tracked_Block* now = Tracked.load(std::memory_order_acquire);
  int had = now ? now->count : 0;
  if (count <= had) return;
  auto files = std::make_unique<Tracked_File[]>(static_cast<size_t>(count));
  for (int k = 0; k < had; ++k) {
    const Tracked_File& from = now->files[k];
    Tracked_File& to = files[static_cast<size_t>(k)];
    to.directory = from.directory;
    std::memcpy(to.entry, from.entry, sizeof to.entry);
    std::memcpy(to.path, from.path, sizeof to.path);
    to.held.store(from.held.load(std::memory_order_relaxed), std::memory_order_relaxed);
  }
  auto block = std::make_unique<Tracked_Block>(Tracked_Block{count, files.get(), now});
  files.release();
  Tracked.store(block.release(), std::memory_order_release);
}

void Track_New_Entry(int slot, const Directory_Handle& directory, const std::string& entry) {
  Reserve_Tracked_Files(slot + 1);
  Tracked_File& t = *Slot(slot);
  t.held.store(0, std::memory_order_release);
  // A longer name could not have been created.
  if (entry.size() >= sizeof t.entry || directory.path.size() + entry.size() >= sizeof t.path)
    return;
  t.directory = directory.os;
  std::memcpy(t.entry, entry.c_str(), entry.size() + 1);
  std::memcpy(t.path, directory.path.data(), directory.path.size());
  std::memcpy(t.path + directory.path.size(), entry.c_str(), entry.size() + 1);
  t.held.store(1, std::memory_order_release);
}

void Untrack_New_File(int slot) {
  if (Tracked_File* t = Slot(slot)) t->held.store(0, std::memory_order_release);
}

int Tracked_Count() {
  const Tracked_Block* block = Tracked.load(std::memory_order_acquire);
  return block ? block->count : 0;
}

const char* Tracked_Entry(int slot, intptr_t& directory) {
  Tracked_File* t = Slot(slot);
  if (!t || !t->held.load(std::memory_order_acquire)) return nullptr;
  directory = t->directory;
  return t->entry;
}

const char* Tracked_Path(int slot) {
  Tracked_File* t = Slot(slot);
  return t && t->held.load(std::memory_order_acquire) ? t->path : nullptr;
}
