// A table of objects named by 16-bit handles. Handles are handed out in rising order and reused
// only after the counter wraps, so a stale handle rarely names a new object. The top values stay
// free: 0xFFFE and 0xFFFF are special window values (HWND_NOTOPMOST, HWND_TOPMOST, broadcast).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace kx {

template <typename T>
class HandleTable {
 public:
  explicit HandleTable(uint16_t first) : first_(first), next_(first) {}

  uint16_t add(std::unique_ptr<T> object) {
    if (slots_.empty()) slots_.resize(0x10000);
    for (int tries = 0; tries < 0x10000; ++tries) {
      uint16_t h = next_;
      next_ = next_ >= 0xFFFD ? first_ : uint16_t(next_ + 1);
      if (!slots_[h]) {
        slots_[h] = std::move(object);
        ++count_;
        return h;
      }
    }
    return 0;
  }
  T* get(uint16_t h) const { return h < slots_.size() ? slots_[h].get() : nullptr; }
  std::unique_ptr<T> remove(uint16_t h) {
    if (h >= slots_.size() || !slots_[h]) return nullptr;
    --count_;
    return std::move(slots_[h]);
  }
  size_t size() const { return count_; }

 private:
  std::vector<std::unique_ptr<T>> slots_;
  uint16_t first_;
  uint16_t next_;
  size_t count_ = 0;
};

}  // namespace kx
