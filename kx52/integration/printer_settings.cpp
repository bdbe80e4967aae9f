/*
 * Keeps one global memory block for the whole program: allocation is skipped when the block
 * already exists, and release clears the variable so that a later allocation starts afresh.
 */
#include "kx52/integration/printer_settings.h"

#include <algorithm>

#include "platform/commdlg.h"
#include "platform/kernel.h"

namespace {

constexpr size_t kRecordBlockBytes = 54;

HGLOBAL block = 0;

void FreeHandle(HGLOBAL& handle) {
  if (handle) GlobalFree(handle);
  handle = 0;
}

}  // namespace

size_t PrinterSettingsBytes() { return std::max(kRecordBlockBytes, sizeof(PRINTDLG)); }

bool AllocatePrinterSettings() {
  if (block) return true;
  block = GlobalAlloc(GHND, static_cast<DWORD>(PrinterSettingsBytes()));
  if (!block) return false;
  // The zero fill from GHND covers the other fields, so the record needs just its size.
  if (auto* record = static_cast<PRINTDLG*>(GlobalLock(block))) {
    record->lStructSize = sizeof(PRINTDLG);
    GlobalUnlock(block);
  }
  return true;
}

void FreePrinterSettings() {
  if (!block) return;
  // Both handles are stored inside the block, so they must be freed before it is.
  if (auto* record = static_cast<PRINTDLG*>(GlobalLock(block))) {
    FreeHandle(record->hDevMode);
    FreeHandle(record->hDevNames);
    GlobalUnlock(block);
  }
  GlobalFree(block);
  block = 0;
}

HGLOBAL PrinterSettingsBlock() { return block; }
