// Global memory blocks behind 16-bit handles.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/kernel.h"

namespace {

struct Block {
  char* data = nullptr;
  DWORD size = 0;
  int locks = 0;
};

class Heap {
 public:
  static Heap& Get() {
    static Heap h;
    return h;
  }
  std::mutex lock;
  std::unordered_map<HGLOBAL, Block> blocks;
  HGLOBAL next = 1;

  HGLOBAL NewHandle() {
    for (unsigned tries = 0; tries < 0xFFFF; ++tries) {
      HGLOBAL h = next;
      next = static_cast<HGLOBAL>(next == 0xFFFF ? 1 : next + 1);
      if (!blocks.count(h)) return h;
    }
    return 0;
  }
  Block* Find(HGLOBAL h) {
    auto it = blocks.find(h);
    return it == blocks.end() ? nullptr : &it->second;
  }
};

}  // namespace

HGLOBAL GlobalAlloc(UINT, DWORD bytes) {
  Heap& heap = Heap::Get();
  std::lock_guard<std::mutex> guard(heap.lock);
  HGLOBAL h = heap.NewHandle();
  if (!h) return 0;
  // A zero-byte block still has an address of its own.
  char* data = static_cast<char*>(std::calloc(bytes ? bytes : 1, 1));
  if (!data) return 0;
  heap.blocks[h] = Block{data, bytes, 0};
  return h;
}

HGLOBAL GlobalReAlloc(HGLOBAL block, DWORD bytes, UINT flags) {
  Heap& heap = Heap::Get();
  std::lock_guard<std::mutex> guard(heap.lock);
  Block* b = heap.Find(block);
  if (!b) return 0;
  if (flags & GMEM_MODIFY) return block;
  if (b->locks > 0 && bytes > b->size && !(flags & GMEM_MOVEABLE)) return 0;
  char* data = static_cast<char*>(std::realloc(b->data, bytes ? bytes : 1));
  if (!data) return 0;
  if (bytes > b->size) std::memset(data + b->size, 0, bytes - b->size);
  b->data = data;
  b->size = bytes;
  return block;
}

LPVOID GlobalLock(HGLOBAL block) {
  Heap& heap = Heap::Get();
  std::lock_guard<std::mutex> guard(heap.lock);
  Block* b = heap.Find(block);
  if (!b) return nullptr;
  ++b->locks;
  return b->data;
}

BOOL GlobalUnlock(HGLOBAL block) {
  Heap& heap = Heap::Get();
  std::lock_guard<std::mutex> guard(heap.lock);
  Block* b = heap.Find(block);
  if (!b || b->locks == 0) return FALSE;
  return --b->locks > 0 ? TRUE : FALSE;
}

HGLOBAL GlobalFree(HGLOBAL block) {
  Heap& heap = Heap::Get();
  std::lock_guard<std::mutex> guard(heap.lock);
  auto it = heap.blocks.find(block);
  if (it == heap.blocks.end()) return block;
  std::free(it->second.data);
  heap.blocks.erase(it);
  return 0;
}

DWORD GlobalSize(HGLOBAL block) {
  Heap& heap = Heap::Get();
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
      return bytes > 0xFFFFFFFFULL ? 0xFFFFFFFFu : static_cast<DWORD>(bytes);
    }
    meminfo.ignore(64, '\n');
  }
  return 0;
}
