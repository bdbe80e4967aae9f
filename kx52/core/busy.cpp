#include "kx52/core/busy.h"

#include "platform/user.h"

namespace {

int busyCount = 0;

void ShowPointer(LPCSTR standard) { SetCursor(LoadCursor(0, standard)); }

}  // namespace

int BeginBusy() {
  if (busyCount == 0) ShowPointer(IDC_WAIT);
  return ++busyCount;
}

int EndBusy() {
  if (busyCount == 1) ShowPointer(IDC_ARROW);
  if (busyCount > 0) --busyCount;
  return busyCount;
}

void RestoreArrowNow() { ShowPointer(IDC_ARROW); }

void ReapplyBusy() {
  if (busyCount > 0) ShowPointer(IDC_WAIT);
}

int BusyCount() { return busyCount; }

BOOL KeepBusyPointer() {
  if (busyCount == 0) return FALSE;
  ShowPointer(IDC_WAIT);
  return TRUE;
}
