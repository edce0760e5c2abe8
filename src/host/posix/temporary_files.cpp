#include "host/posix/temporary_files.h"

#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace host {
namespace {

// What a signal handler may touch: lock-free atomics and fixed buffers. A
// slot is free (0), being filled (1) or holds a path (2).
constexpr int kSlots = 32;
struct Slot {
  std::atomic<int> state{0};
  char path[PATH_MAX];
};
Slot slots[kSlots];

}  // namespace

int noteTemporaryFile(const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < kSlots; ++i) {
    int free = 0;
    if (!slots[i].state.compare_exchange_strong(free, 1)) continue;
    std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
    slots[i].state.store(2);
    return i;
  }
  return -1;
}

void forgetTemporaryFile(int slot) {
  if (slot >= 0 && slot < kSlots) slots[slot].state.store(0);
}

void removeTemporaryFiles() {
  for (Slot& s : slots)
    if (s.state.load() == 2) ::unlink(s.path);
}

}  // namespace host
