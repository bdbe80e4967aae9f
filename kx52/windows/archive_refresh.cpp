/*
 * Rereads or empties a window that is already open. RefreshArchiveWindow reloads the slot's
 * catalogue and, when no members are left, posts a command to the frame instead of clearing the
 * window itself. ClearArchiveWindow does the emptying at once for the window it is given.
 */
#include "kx52/windows/archive_refresh.h"

#include <string>

#include "kx52/bars/status_bar.h"
#include "kx52/catalogue/archive_catalogue.h"
#include "kx52/core/records.h"
#include "kx52/core/texts.h"
#include "kx52/core/window_words.h"
#include "platform/kernel.h"
#include "platform/user.h"

void RefreshArchiveWindow(int slotIndex) {
  if (slotIndex < 0 || slotIndex >= kMaxWindows) return;
  WindowSlot& slot = WindowTable[slotIndex];
  HWND window = slot.childWindow;
  if (!slot.inUse || !IsWindow(window) || FieldText(slot.archivePath).empty()) return;
  const std::string path = slot.archiveFile;
  OFSTRUCT probe{};
  if (OpenFile(path.c_str(), &probe, OF_EXIST) == HFILE_ERROR) {
    if (ReadArchiveWord(window, WW_MEMBER_COUNT) > 0) PostMessage(frameWindow, WM_COMMAND, CMD_CLEAR_ARCHIVE_WINDOW, 0);
    return;
  }
  std::string mask(FieldText(slot.archiveMask));
  // Drawing is off while the rows are dropped and read again, so the list does not flicker; it has
  // to be turned on again once loading ends.
  SendMessage(slot.archiveList, WM_SETREDRAW, FALSE, 0);
  SendMessage(slot.archiveList, LB_RESETCONTENT, 0, 0);
  LoadArchiveCatalogue(window, static_cast<int>(ReadArchiveWord(window, WW_KIND)), path, slot.archiveList, mask);
  SendMessage(slot.archiveList, WM_SETREDRAW, TRUE, 0);
  // The status bar shows the active window's figures, so a background refresh leaves it alone.
  if (window == activeChild)
    ShowArchiveSummary(static_cast<int>(ReadArchiveWord(window, WW_MEMBER_COUNT)), ArchiveCompression(window));
  if (ReadArchiveWord(window, WW_MEMBER_COUNT) != 0 || FieldText(slot.archivePath).empty()) {
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
  } else {
    PostMessage(frameWindow, WM_COMMAND, CMD_CLEAR_ARCHIVE_WINDOW, 0);
  }
}

void ClearArchiveWindow(HWND window) {
  WindowSlot* slot = SlotOfWindow(window);
  // The slot must point back at this window, or another window's slot would be emptied.
  if (!slot || slot->childWindow != window) return;
  SetSlotArchivePath(*slot, "");
  SendMessage(slot->archiveList, LB_RESETCONTENT, 0, 0);
  SetField(slot->archiveMask, "*.*");
  SetWindowText(window, kTextUntitled);
  ClearArchiveTotals(window);
  InvalidateRect(window, nullptr, TRUE);
  UpdateWindow(window);
}
