#include "kx52/core/busy.h"

#include <initializer_list>

#include "platform/user.h"

namespace {

int busyCount = 0;
// The arrow's image when the frame was made, and the one in force when the outer section began.
HCURSOR pristineArrow = 0;
HCURSOR arrowAtBegin = 0;

HCURSOR Arrow() { return LoadCursor(0, IDC_ARROW); }
HCURSOR Hourglass() { return LoadCursor(0, IDC_WAIT); }

bool HaveCopies() { return (pristineArrow && arrowAtBegin) || SaveArrowImage(); }

// Setting the hourglass and then the arrow makes the pointer show the arrow's new image at once.
void ShowArrowImage(HCURSOR image) {
  if (!HaveCopies()) return;
  KxCopyCursorImage(Arrow(), image);
  SetCursor(Hourglass());
  SetCursor(Arrow());
}

}  // namespace

bool SaveArrowImage() {
  if (!pristineArrow) pristineArrow = CopyIcon(0, Arrow());
  if (!arrowAtBegin) arrowAtBegin = CopyIcon(0, Arrow());
  return pristineArrow && arrowAtBegin;
}

void RestoreArrowImage() {
  if (pristineArrow) KxCopyCursorImage(Arrow(), pristineArrow);
  for (HCURSOR* copy : {&pristineArrow, &arrowAtBegin})
    if (*copy) {
      DestroyCursor(*copy);
      *copy = 0;
    }
}

int BeginBusy() {
  if (busyCount == 0 && HaveCopies()) {
    KxCopyCursorImage(arrowAtBegin, Arrow());
    ShowArrowImage(Hourglass());
  }
  return ++busyCount;
}

int EndBusy() {
  if (busyCount == 1) ShowArrowImage(pristineArrow);
  if (busyCount > 0) --busyCount;
  return busyCount;
}

void RestoreArrowNow() {
  if (HaveCopies()) KxCopyCursorImage(Arrow(), pristineArrow);
}

void ReapplyBusy() {
  if (busyCount > 0 && HaveCopies()) KxCopyCursorImage(Arrow(), Hourglass());
}

int BusyCount() { return busyCount; }
