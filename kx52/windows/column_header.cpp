/*
 * Paints the column titles above an archive list and keeps them level with the list's sideways
 * scroll. The strip's own window words hold the list's extent and last scroll position; a finished
 * scroll stores the new position and invalidates the strip, and the next paint turns both into a
 * pixel offset. Column positions come from the window slot of the strip's parent. Other messages
 * go on to the system static's procedure.
 */
#include "kx52/windows/column_header.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "kx52/core/frame.h"
#include "kx52/core/records.h"
#include "kx52/core/window_words.h"
#include "kx52/windows/list_classes.h"
#include "kx52/windows/list_control.h"
#include "platform/gdi.h"
#include "platform/user.h"

namespace {

constexpr std::array<std::string_view, 6> kZipTitles = {"  Name", "Length", "Size", "Ratio", "Date", "Time"};
constexpr std::array<std::string_view, 5> kArjTitles = {"  Filename", "Length", "Size", "Date", "Time"};

// How far right of the strip's left edge the list's client area begins (the list's border).
int ClientShift(HWND strip, HWND list) {
  // Both client origins are converted to screen coordinates so they can be subtracted: a strip at
  // 100 and a list client area at 101 give a shift of 1.
  POINT stripOrigin{0, 0}, listOrigin{0, 0};
  ClientToScreen(strip, &stripOrigin);
  ClientToScreen(list, &listOrigin);
  return listOrigin.x - stripOrigin.x;
}

template <size_t N>
void DrawTitles(HDC dc, const std::array<std::string_view, N>& titles, const WORD* columns, int left, int y) {
  for (size_t i = 0; i < N; ++i) {
    // The first title starts at left and has no entry in columns, so title i uses entry i - 1; N
    // titles need at least N - 1 entries.
    int x = left + (i == 0 ? 0 : columns[i - 1]);
    TextOut(dc, x, y, titles[i].data(), static_cast<int>(titles[i].size()));
  }
}

void PaintTitles(HWND strip) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(strip, &ps);
  RECT client;
  GetClientRect(strip, &client);
  HBRUSH brush = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
  FillRect(dc, &client, brush);
  DeleteObject(brush);
  WindowSlot* slot = SlotOfWindow(GetParent(strip));
  // Without a slot or a live list there is nothing to align with, so the strip keeps just its
  // background.
  if (slot && IsWindow(slot->archiveList)) {
    HWND list = slot->archiveList;
    RECT listClient;
    GetClientRect(list, &listClient);
    int minimum = 0, maximum = 0;
    GetScrollRange(list, SB_HORZ, &minimum, &maximum);
    int offset = HeaderOffset(static_cast<int>(GetWindowLong(strip, ListWordOffset(strip, kListWordWidth))),
                              listClient.right - listClient.left,
                              static_cast<int>(GetWindowLong(strip, ListWordOffset(strip, kListWordScroll))), maximum);
    // With neither a frame font nor a strip font, old stays null and the text is drawn in the font
    // the device context already has.
    HFONT font = Frame.headerFont ? Frame.headerFont : static_cast<HFONT>(SendMessage(strip, WM_GETFONT, 0, 0));
    HGDIOBJ old = font ? SelectObject(dc, font) : HGDIOBJ(0);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    // Centres the text, so a strip 20 high with text 16 high gives y = 2; text taller than the
    // strip starts at 0.
    int y = std::max(0, (static_cast<int>(client.bottom) - tm.tmHeight) / 2);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    int left = ClientShift(strip, list) - offset;
    // KIND_OTHER lists also take the zip titles and columns.
    if (ListKind(strip) == KIND_ARJ)
      DrawTitles(dc, kArjTitles, slot->arjColumns.data(), left, y);
    else
      DrawTitles(dc, kZipTitles, slot->zipColumns.data(), left, y);
    if (old) SelectObject(dc, old);
  }
  EndPaint(strip, &ps);
}

}  // namespace

WNDPROC systemStaticProc = DefWindowProc;

int HeaderOffset(int extent, int clientWidth, int position, int maxScroll) {
  // This also keeps the division below from dividing by zero.
  if (maxScroll <= 0) return 0;
  // A position the list has since given up (it narrowed its range) counts as the end of the range.
  long clamped = std::clamp(position, 0, maxScroll);
  // Multiplying before dividing keeps the precision: extent 700, client width 500 and position 50
  // of 100 give 200 * 50 / 100 = 100 pixels.
  return static_cast<int>(static_cast<long>(extent - clientWidth) * clamped / maxScroll);
}

LRESULT CALLBACK KXSTATICPROC(HWND strip, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_HSCROLL:
      // Only the end of a scroll moves the titles; the position arrives in lParam's low word and
      // is kept for PaintTitles to read.
      if (LOWORD(wParam) == SB_ENDSCROLL) {
        SetWindowLong(strip, ListWordOffset(strip, kListWordScroll), static_cast<short>(LOWORD(lParam)));
        InvalidateRect(strip, nullptr, TRUE);
      }
      return 0;
    case WM_PAINT:
      if (ListKind(strip) == KIND_ZIP || ListKind(strip) == KIND_ARJ || ListKind(strip) == KIND_OTHER) {
        PaintTitles(strip);
        return 0;
      }
      break;
  }
  return CallWindowProc(systemStaticProc, strip, message, wParam, lParam);
}
