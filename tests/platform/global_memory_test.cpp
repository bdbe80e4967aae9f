/*
 * Pins down the life of a global memory block: allocation, locking, growth and release. A block is
 * reached through its handle, and GlobalLock turns that into a pointer which has to be fetched
 * again after a GlobalReAlloc. The lock count decides whether a block may move, so the order of
 * lock, resize and unlock matters in both tests.
 */
#include <cstring>

#include "platform/kernel.h"
#include <gtest/gtest.h>

namespace {

bool AllZero(const char* p, size_t from, size_t to) {
  for (size_t i = from; i < to; ++i)
    if (p[i]) return false;
  return true;
}

TEST(GlobalMemory, BlocksAreZeroFilledAndGrowZeroFilled) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 1000);  // no GMEM_ZEROINIT asked: zero all the same
  ASSERT_NE(h, 0);
  EXPECT_EQ(GlobalSize(h), 1000u);
  char* p = static_cast<char*>(GlobalLock(h));
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(AllZero(p, 0, 1000));
  // Marks the old contents, so that the check after growing can tell kept bytes (up to 999) from
  // new ones (from 1000).
  std::memset(p, 'k', 1000);
  EXPECT_FALSE(GlobalUnlock(h));
  ASSERT_EQ(GlobalReAlloc(h, 5000, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
  p = static_cast<char*>(GlobalLock(h));
  EXPECT_EQ(p[999], 'k');
  EXPECT_TRUE(AllZero(p, 1000, 5000));
  GlobalUnlock(h);
  EXPECT_EQ(GlobalFree(h), 0);
  EXPECT_EQ(GlobalFree(h), h);  // freeing twice is refused
  EXPECT_EQ(GlobalLock(h), nullptr);
}

TEST(GlobalMemory, LocksCountAndALockedBlockDoesNotMoveUnasked) {
  HGLOBAL h = GlobalAlloc(GHND, 16);
  void* first = GlobalLock(h);
  EXPECT_EQ(GlobalLock(h), first);
  EXPECT_EQ(GlobalReAlloc(h, 1 << 20, 0), 0);  // locked, not allowed to move
  // A refused resize leaves the block as it was.
  EXPECT_EQ(GlobalSize(h), 16u);
  EXPECT_TRUE(GlobalUnlock(h));   // still locked once
  EXPECT_FALSE(GlobalUnlock(h));  // now free to move
  EXPECT_FALSE(GlobalUnlock(h));  // nothing left to unlock
  EXPECT_EQ(GlobalReAlloc(h, 1 << 20, 0), h);
  EXPECT_EQ(GlobalSize(h), 1u << 20);
  GlobalFree(h);
  // A block of size zero still has a handle and locks to a usable non-null pointer.
  HGLOBAL empty = GlobalAlloc(GHND, 0);
  EXPECT_NE(GlobalLock(empty), nullptr);
  GlobalUnlock(empty);
  GlobalFree(empty);
  EXPECT_GT(GetFreeSpace(0), 0u);
}

}  // namespace
