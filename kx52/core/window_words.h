// Reading and writing the archive window words (records.h gives their positions). Each word is
// 64 bits wide, kept as two 32-bit window longs.
#pragma once

#include <cstdint>

#include "kx52/core/records.h"

int64_t ReadArchiveWord(HWND window, ArchiveWindowWord word);
void WriteArchiveWord(HWND window, ArchiveWindowWord word, int64_t value);

// Clear Archive Window: the four totals and the encrypted flag become 0; kind and slot stay.
void ClearArchiveTotals(HWND window);

// The saving in per cent: 100 - packed * 100 / unpacked, 0.0 when nothing is unpacked; below 0
// when packing grew the data. The one computation behind every ratio the program shows.
double SavingPercent(int64_t unpackedBytes, int64_t packedBytes);
// The archive's saving over its members' packed bytes (the status bar's and File Statistics'
// figure; the archive file's own size also counts headers and any program in front).
double ArchiveCompression(HWND window);

// The slot of an archive window, or null when its WW_SLOT is out of range.
WindowSlot* SlotOfWindow(HWND window);
// The slot of the active archive window, or null when there is none.
WindowSlot* ActiveWindowSlot();
