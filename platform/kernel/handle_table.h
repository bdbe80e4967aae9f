// Objects known to the program by small handle numbers, shared by every service that hands them out.
#pragma once

#include <map>
#include <mutex>

template <typename Handle, typename T>
class KxHandleTable {
 public:
  // Handles run from `first` to `last`; freed numbers are given out again, the oldest free first.
  KxHandleTable(unsigned first, unsigned last) : first_(first), last_(last), next_(first) {}

  // Hold this while using the table or anything found in it.
  std::mutex lock;
  std::map<Handle, T> items;

  // The handle given to `item`, or 0 when every number is taken.
  Handle Add(T item) {
    for (unsigned tries = 0; tries <= last_ - first_; ++tries) {
      Handle h = static_cast<Handle>(next_);
      next_ = next_ == last_ ? first_ : next_ + 1;
      if (!items.count(h)) {
        items.emplace(h, std::move(item));
        return h;
      }
    }
    return 0;
  }
  T* Find(Handle h) {
    auto it = items.find(h);
    return it == items.end() ? nullptr : &it->second;
  }

 private:
  unsigned first_, last_, next_;
};
