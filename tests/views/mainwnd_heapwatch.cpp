#include "tests/views/mainwnd_heapwatch.h"

#include <cstdlib>
#include <mutex>
#include <new>

namespace {

// A few blocks at a time; a fixed table keeps operator delete free of
// allocations of its own.
const int kSlots = 16;
struct Slot {
  const void* block;
  int deletions;
  // Handed out again after its deletion: later deletions are another
  // object's.
  bool reused;
};
Slot g_slots[kSlots];
std::mutex g_lock;

void NoteDelete(void* block) {
  if (!block) return;
  std::lock_guard<std::mutex> hold(g_lock);
  for (Slot& slot : g_slots) {
    if (slot.block == block && !slot.reused) ++slot.deletions;
  }
}

void NoteNew(void* block) {
  std::lock_guard<std::mutex> hold(g_lock);
  for (Slot& slot : g_slots) {
    if (slot.block == block && slot.deletions > 0) slot.reused = true;
  }
}

}  // namespace

void WatchHeapBlock(const void* block) {
  std::lock_guard<std::mutex> hold(g_lock);
  for (Slot& slot : g_slots) {
    if (slot.block == block || !slot.block) {
      slot = Slot{block, 0, false};
      return;
    }
  }
  g_slots[0] = Slot{block, 0, false};
}

int HeapBlockDeletions(const void* block) {
  std::lock_guard<std::mutex> hold(g_lock);
  for (const Slot& slot : g_slots) {
    if (slot.block == block) return slot.deletions;
  }
  return 0;
}

// The test program's allocation functions.
void* operator new(std::size_t size) {
  void* block = std::malloc(size ? size : 1);
  if (!block) throw std::bad_alloc();
  NoteNew(block);
  return block;
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
void operator delete(void* block) noexcept {
  NoteDelete(block);
  std::free(block);
}
void operator delete[](void* block) noexcept {
  operator delete(block);
}
void operator delete(void* block, std::size_t) noexcept {
  operator delete(block);
}
void operator delete[](void* block, std::size_t) noexcept {
  operator delete(block);
}
