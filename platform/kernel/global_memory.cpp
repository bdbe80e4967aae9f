// Global memory blocks behind 16-bit handles.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>

#include "platform/kernel.h"
#include "platform/kernel/handle_table.h"

namespace {

struct Block {
  char* data = nullptr;
  // The size asked for: 0 for an empty block, though one byte is allocated.
  DWORD size = 0;
  int locks = 0;
};

using Heap = KxHandleTable<HGLOBAL, Block>;

Heap& TheHeap() {
  // Handles start at 1 because 0 means failure.
  static Heap h(1, 0xFFFF);
  return h;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT, DWORD bytes) {
  Heap& heap = TheHeap();
  std::lock_guard<std::mutex> guard(heap.lock);
  // A zero-byte block still has an address of its own.
  char* data = static_cast<char*>(std::calloc(bytes ? bytes : 1, 1));
  if (!data) return 0;
  HGLOBAL h = heap.Add(Block{data, bytes, 0});
  if (!h) std::free(data);
  return h;
}

HGLOBAL GlobalReAlloc(HGLOBAL block, DWORD bytes, UINT flags) {
  Heap& heap = TheHeap();
  std::lock_guard<std::mutex> guard(heap.lock);
  Block* b = heap.Find(block);
  if (!b) return 0;
  if (flags & GMEM_MODIFY) return block;
  // A locked block may be in use through its pointer, and growing could move it, so that needs
  // GMEM_MOVEABLE: with one lock held, going from 100 to 200 bytes without it returns 0.
  if (b->locks > 0 && bytes > b->size && !(flags & GMEM_MOVEABLE)) return 0;
  char* data = static_cast<char*>(std::realloc(b->data, bytes ? bytes : 1));
  // On failure realloc leaves the old memory alone, so the handle and its contents stay good.
  if (!data) return 0;
  // Going from 100 to 160 bytes clears bytes 100 to 159, which realloc leaves undefined.
  if (bytes > b->size) std::memset(data + b->size, 0, bytes - b->size);
  b->data = data;
  b->size = bytes;
  return block;
}

LPVOID GlobalLock(HGLOBAL block) {
  Heap& heap = TheHeap();
  std::lock_guard<std::mutex> guard(heap.lock);
  Block* b = heap.Find(block);
  if (!b) return nullptr;
  ++b->locks;
  return b->data;
}

BOOL GlobalUnlock(HGLOBAL block) {
  Heap& heap = TheHeap();
  std::lock_guard<std::mutex> guard(heap.lock);
  Block* b = heap.Find(block);
  if (!b || b->locks == 0) return FALSE;
  // TRUE means still locked: after two locks the first unlock gives TRUE and the second FALSE.
  return --b->locks > 0 ? TRUE : FALSE;
}

HGLOBAL GlobalFree(HGLOBAL block) {
  Heap& heap = TheHeap();
  std::lock_guard<std::mutex> guard(heap.lock);
  auto it = heap.items.find(block);
  if (it == heap.items.end()) return block;
  std::free(it->second.data);
  heap.items.erase(it);
  return 0;
}

DWORD GlobalSize(HGLOBAL block) {
  Heap& heap = TheHeap();
  std::lock_guard<std::mutex> guard(heap.lock);
  Block* b = heap.Find(block);
  return b ? b->size : 0;
}

DWORD GetFreeSpace(UINT) {
  std::ifstream meminfo("/proc/meminfo");
  std::string name;
  unsigned long long kb = 0;
  while (meminfo >> name >> kb) {
    if (name == "MemAvailable:") {
      unsigned long long bytes = kb * 1024ULL;
      // /proc/meminfo counts in kB; 8388608 kB is 8 GiB, too big for a DWORD, so the answer stops
      // at 0xFFFFFFFF.
      return bytes > 0xFFFFFFFFULL ? 0xFFFFFFFFu : static_cast<DWORD>(bytes);
    }
    meminfo.ignore(64, '\n');
  }
  return 0;
}
