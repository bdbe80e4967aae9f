// The rows of a list box: a sequence of blocks so that inserting in the middle of 100,000 rows
// moves a few hundred rows, not all of them, and finding row i is a binary search.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/windef.h"

namespace kx {

// Stores list box rows in blocks, with starts_ holding the index of each block's first row. A
// lookup searches starts_, then indexes into the block; insert and erase change one block and
// renumber the starts from there on. References to rows do not survive an insert or erase.
struct ListItem {
  std::string text;
  DWORD data = 0;
  bool selected = false;
};

class ListItems {
 public:
  size_t size() const { return count_; }
  ListItem& at(size_t i) {
    size_t b = blockOf(i);
    return blocks_[b][i - starts_[b]];
  }
  const ListItem& at(size_t i) const { return const_cast<ListItems*>(this)->at(i); }

  void insert(size_t i, ListItem item) {
    if (blocks_.empty()) {
      blocks_.emplace_back();
      starts_.push_back(0);
    }
    // Appending goes to the last block; i must not exceed size().
    size_t b = i >= count_ ? blocks_.size() - 1 : blockOf(i);
    auto& block = blocks_[b];
    block.insert(block.begin() + std::ptrdiff_t(i - starts_[b]), std::move(item));
    ++count_;
    if (block.size() > kMaxBlock) {
      // At 513 rows the block keeps 256 and the other 257 move to a new block after it, whose
      // start restart fills in.
      std::vector<ListItem> tail(std::make_move_iterator(block.begin() + kMaxBlock / 2),
                                 std::make_move_iterator(block.end()));
      block.resize(kMaxBlock / 2);
      blocks_.insert(blocks_.begin() + std::ptrdiff_t(b) + 1, std::move(tail));
      starts_.insert(starts_.begin() + std::ptrdiff_t(b) + 1, 0);
    }
    restart(b);
  }

  void erase(size_t i) {
    size_t b = blockOf(i);
    auto& block = blocks_[b];
    block.erase(block.begin() + std::ptrdiff_t(i - starts_[b]));
    --count_;
    // Empty blocks are removed so that starts stay distinct, except a sole remaining one.
    if (block.empty() && blocks_.size() > 1) {
      blocks_.erase(blocks_.begin() + std::ptrdiff_t(b));
      starts_.erase(starts_.begin() + std::ptrdiff_t(b));
      if (b > 0) --b;
    }
    restart(b);
  }

  void clear() {
    blocks_.clear();
    starts_.clear();
    count_ = 0;
  }

  template <typename F>
  void forEach(F f) {
    size_t i = 0;
    for (auto& block : blocks_)
      for (auto& item : block) f(i++, item);
  }

 private:
  static constexpr size_t kMaxBlock = 512;

  // Finds the last block starting at or before i; there must be at least one block.
  size_t blockOf(size_t i) const {
    auto it = std::upper_bound(starts_.begin(), starts_.end(), i);
    return size_t(it - starts_.begin()) - 1;
  }
  void restart(size_t from) {
    for (size_t b = from; b < blocks_.size(); ++b)
      starts_[b] = b == 0 ? 0 : starts_[b - 1] + blocks_[b - 1].size();
  }

  std::vector<std::vector<ListItem>> blocks_;
  std::vector<size_t> starts_;
  size_t count_ = 0;
};

}  // namespace kx
