/*
 * Runs the common font dialog and puts the chosen font to use. FontsCommand turns the choice into
 * a font, saves it and hands the handle to ApplyListFont, which records it in Frame, measures it,
 * sends it to the lists, strips and status panes and has the windows lay themselves out again.
 * From then on Frame.listFont holds the handle, until the next change deletes it.
 */
#include "kx52/options/fonts.h"

#include <cstdlib>

#include "kx52/bars/status_bar.h"
#include "kx52/core/frame.h"
#include "kx52/core/records.h"
#include "kx52/core/settings.h"
#include "kx52/windows/archive_window.h"
#include "platform/commdlg.h"
#include "platform/gdi.h"
#include "platform/user.h"

namespace {

// The average character width and the line height (character height, no external leading).
void MeasureListFont(HWND frame, HFONT font) {
  HDC dc = GetDC(frame);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRIC metrics{};
  GetTextMetrics(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(frame, dc);
  Frame.charWidth = metrics.tmAveCharWidth;
  Frame.lineHeight = metrics.tmHeight;
}

// Sends WM_SIZE by hand: a new font changes the row height but not the window's size, so Windows
// would send none.
void Relayout(HWND window) {
  RECT client;
  GetClientRect(window, &client);
  WPARAM state = IsZoomed(window) ? SIZE_MAXIMIZED : IsIconic(window) ? SIZE_MINIMIZED : SIZE_RESTORED;
  SendMessage(window, WM_SIZE, state, MAKELPARAM(client.right, client.bottom));
}

}  // namespace

void ApplyListFont(HWND frame, HFONT font) {
  HFONT old = Frame.listFont;
  Frame.listFont = font;
  MeasureListFont(frame, font);
  const int rowHeight = ListItemHeight();
  for (const WindowSlot& slot : WindowTable) {
    if (!slot.inUse) continue;
    for (HWND control : {slot.archiveList, slot.directoryList, slot.archiveHeader, slot.directoryTitle})
      if (control) SendMessage(control, WM_SETFONT, font, TRUE);
    // For a list whose rows share one height, index 0 sets it for all of them.
    for (HWND list : {slot.archiveList, slot.directoryList})
      if (list) SendMessage(list, LB_SETITEMHEIGHT, 0, MAKELPARAM(rowHeight, 0));
    InvalidateRect(slot.childWindow, nullptr, TRUE);
  }
  for (HWND pane : {statusMessagePane, statusSelectionPane, statusArchivePane, statusModePane})
    if (pane) SendMessage(pane, WM_SETFONT, font, TRUE);
  // Only now does no window draw with the old font, so its handle may be given out again.
  if (old && old != font) DeleteObject(old);
  Relayout(frame);
  for (const WindowSlot& slot : WindowTable)
    if (slot.inUse && slot.childWindow) Relayout(slot.childWindow);
}

void FontsCommand(HWND frame) {
  LOGFONT logical{};
  if (Frame.listFont) GetObject(Frame.listFont, sizeof logical, &logical);
  // A negative height asks for a character height rather than a cell height; both 16 and -16
  // become -16.
  logical.lfHeight = -std::abs(logical.lfHeight);
  logical.lfWidth = logical.lfEscapement = logical.lfOrientation = 0;
  CHOOSEFONT choice{};
  choice.lStructSize = sizeof choice;
  choice.hwndOwner = frame;
  choice.lpLogFont = &logical;
  choice.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT;
  choice.nFontType = SCREEN_FONTTYPE;
  choice.rgbColors = ReadScreenFontSettings().textColor;
  if (!ChooseFont(&choice)) {
    dialogCancelled = 1;
    return;
  }
  dialogCancelled = 0;
  HFONT font = CreateFontIndirect(&logical);
  if (!font) return;
  // iPointSize counts tenths of a point: 120 is saved as 12.
  WriteFontSettings(FontSettingsOf(logical, choice.iPointSize / 10, choice.rgbColors));
  ApplyListFont(frame, font);
}
