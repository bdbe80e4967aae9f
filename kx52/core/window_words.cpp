/*
 * Each 64-bit value lies in two window longs, the low half at the word's position and the high
 * half four bytes on, a layout the reader and writer must share.
 */
#include "kx52/core/window_words.h"

#include "platform/user.h"

int64_t ReadArchiveWord(HWND window, ArchiveWindowWord word) {
  // Without the uint32_t cast a low half such as 3000000000, held as a negative LONG, would
  // sign-extend and overwrite the high half.
  uint64_t low = static_cast<uint32_t>(GetWindowLong(window, word));
  uint64_t high = static_cast<uint32_t>(GetWindowLong(window, word + 4));
  return static_cast<int64_t>(high << 32 | low);
}

void WriteArchiveWord(HWND window, ArchiveWindowWord word, int64_t value) {
  uint64_t bits = static_cast<uint64_t>(value);
  SetWindowLong(window, word, static_cast<LONG>(static_cast<uint32_t>(bits)));
  SetWindowLong(window, word + 4, static_cast<LONG>(static_cast<uint32_t>(bits >> 32)));
}

void ClearArchiveTotals(HWND window) {
  for (ArchiveWindowWord word : {WW_ARCHIVE_BYTES, WW_UNPACKED_BYTES, WW_MEMBER_COUNT, WW_PACKED_BYTES, WW_ENCRYPTED})
    WriteArchiveWord(window, word, 0);
}

double SavingPercent(int64_t unpackedBytes, int64_t packedBytes) {
  if (unpackedBytes <= 0) return 0.0;
  // Unpacked 200 and packed 50 give 75.0; packed 250 gives -25.0.
  return 100.0 - static_cast<double>(packedBytes) * 100.0 / static_cast<double>(unpackedBytes);
}

double ArchiveCompression(HWND window) {
  return SavingPercent(ReadArchiveWord(window, WW_UNPACKED_BYTES), ReadArchiveWord(window, WW_PACKED_BYTES));
}

WindowSlot* SlotOfWindow(HWND window) {
  int64_t index = ReadArchiveWord(window, WW_SLOT);
  // The range is tested while the index is signed, since -1 cast to size_t would be huge.
  return index >= 0 && index < kMaxWindows ? &WindowTable[static_cast<size_t>(index)] : nullptr;
}

WindowSlot* ActiveWindowSlot() { return IsWindow(activeChild) ? SlotOfWindow(activeChild) : nullptr; }
