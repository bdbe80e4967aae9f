// Reading and writing the archive window words (records.h gives their positions). Each word is
// 64 bits wide, kept as two 32-bit window longs.
#pragma once

#include <cstdint>

#include "kx52/core/records.h"

int64_t ReadArchiveWord(HWND window, ArchiveWindowWord word);
void WriteArchiveWord(HWND window, ArchiveWindowWord word, int64_t value);

// Clear Archive Window: the four totals and the encrypted flag become 0; kind and slot stay.
void ClearArchiveTotals(HWND window);

// The status bar's figure: 100 - archive bytes * 100 / unpacked bytes, 0.0 when nothing is unpacked.
double ArchiveCompression(HWND window);

// The slot of an archive window, or null when its WW_SLOT is out of range.
WindowSlot* SlotOfWindow(HWND window);
// The slot of the active archive window, or null when there is none.
WindowSlot* ActiveWindowSlot();
