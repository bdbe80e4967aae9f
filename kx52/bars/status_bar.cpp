// The 3-D status panels and the gauge.
#include "kx52/bars/status_bar.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "kx52/core/messages.h"
#include "kx52/core/modal_dialog.h"
#include "kx52/core/texts.h"
#include "platform/gdi.h"
#include "platform/user.h"

// These handles are 0 until CreateStatusBar runs, so the functions that lay out or fill the panes
// test them first.
HWND statusBar;
HWND statusMessagePane;
HWND statusSelectionPane;
HWND statusModePane;
HWND statusArchivePane;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kSilver = RGB(192, 192, 192);
constexpr COLORREF kBlack = RGB(0, 0, 0);

constexpr int kStringSwitchToManager = 2057;
// Byte offsets into the extra window bytes. Both classes keep their font copy in the first word;
// only the gauge uses the range and position.
constexpr int kFontWord = 0;
constexpr int kRangeWord = 4;
constexpr int kPositionWord = 8;
constexpr int kControlBytes = 16;

// Holds the current message even while there is no pane to show it.
std::string statusText = "Ready";

HFONT OwnFont(HWND window) { return static_cast<HFONT>(GetWindowLong(window, kFontWord)); }

// WM_SETFONT of both classes: a private copy of the caller's font.
void TakeFontCopy(HWND window, WPARAM wParam, LPARAM lParam) {
  // The control owns its copy, so the old one is deleted here and the caller remains free to
  // delete its own font. With no font given, or none readable, the word becomes 0 and painting
  // uses the DC's default.
  if (HFONT old = OwnFont(window)) DeleteObject(old);
  HFONT copy = 0;
  LOGFONT description;
  if (wParam && GetObject(static_cast<HGDIOBJ>(wParam), sizeof description, &description))
    copy = CreateFontIndirect(&description);
  SetWindowLong(window, kFontWord, copy);
  if (lParam) {
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
  }
}

void DropFontCopy(HWND window) {
  if (HFONT old = OwnFont(window)) DeleteObject(old);
  // Clearing the word keeps a later paint or destroy from using the deleted font.
  SetWindowLong(window, kFontWord, 0);
}

void PaintPanel(HWND window) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  HGDIOBJ oldFont = OwnFont(window) ? SelectObject(dc, OwnFont(window)) : 0;
  RECT r;
  GetClientRect(window, &r);
  LONG style = GetWindowLong(window, GWL_STYLE);
  // Raised wins if both bits are set. With neither there is no frame and the class background
  // shows.
  if (style & kPanelRaised) Draw3DFrame(window, dc, &r, 1, kGrey, kWhite, kSilver);
  else if (style & kPanelSunken) Draw3DFrame(window, dc, &r, 1, kWhite, kGrey, kSilver);
  std::string text = WholeWindowText(window);
  if (!text.empty()) {
    SIZE size;
    GetTextExtentPoint(dc, text.c_str(), int(text.size()), &size);
    int x = 4;
    // For a client width of 200 and text 60 wide, right alignment gives x = 136 and centring gives
    // 69.
    if (style & kPanelRight) x = r.right - size.cx - 4;
    else if (style & kPanelCentred) x = (r.right - size.cx - 2) / 2;
    int y = (r.bottom - size.cy) / 2;
    SetBkColor(dc, kSilver);
    SetBkMode(dc, TRANSPARENT);
    // The clipping area shrinks by one pixel so that long text cannot overwrite the frame lines;
    // the position was worked out from the full area.
    InflateRect(&r, -1, -1);
    ExtTextOut(dc, x, y, ETO_CLIPPED, &r, text.c_str(), UINT(text.size()), nullptr);
  }
  if (oldFont) SelectObject(dc, oldFont);
  EndPaint(window, &ps);
}

void PaintGauge(HWND window) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  HGDIOBJ oldFont = OwnFont(window) ? SelectObject(dc, OwnFont(window)) : 0;
  RECT r;
  GetClientRect(window, &r);
  FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  InflateRect(&r, -1, -1);
  unsigned range = static_cast<WORD>(GetWindowLong(window, kRangeWord));
  unsigned position = static_cast<WORD>(GetWindowLong(window, kPositionWord));
  // A range of 0 is treated as 1 to avoid dividing by zero.
  double fill = double(position) / double(range ? range : 1);
  // With a client 102 wide the inner right edge is 101, so position 50 of 200 fills to 25. A
  // position beyond the range is cut back to the right edge below.
  int edge = static_cast<int>(fill * r.right);
  if (edge > r.right) edge = r.right;
  LONG style = GetWindowLong(window, GWL_STYLE);
  if (edge > r.left) {
    RECT filled{r.left, r.top, edge, r.bottom};
    // Raised is the default when neither style bit is set.
    bool raised = (style & kGaugeRaised) || !(style & kGaugeSunken);
    if (raised) Draw3DFrame(window, dc, &filled, 1, kGrey, kWhite, kSilver);
    else Draw3DFrame(window, dc, &filled, 1, kWhite, kGrey, kSilver);
  }
  std::string text = WholeWindowText(window);
  if (!text.empty()) {
    SIZE size;
    GetTextExtentPoint(dc, text.c_str(), int(text.size()), &size);
    int x = (r.right - size.cx - 2) / 2;
    int y = (r.bottom - size.cy) / 2;
    InflateRect(&r, -1, -1);
    SetBkMode(dc, TRANSPARENT);
    SetBkColor(dc, kSilver);
    SetTextColor(dc, kBlack);
    // The text is drawn twice at the same spot: black over the whole gauge, then white clipped to
    // the unfilled part. The colour thus changes exactly at the fill edge, even inside a
    // character.
    ExtTextOut(dc, x, y, ETO_CLIPPED, &r, text.c_str(), UINT(text.size()), nullptr);
    // At position 0 the edge lies left of the inner area, so the unfilled part starts at r.left
    // and the whole text turns white.
    RECT empty{edge > r.left ? edge : r.left, r.top, r.right, r.bottom};
    SetTextColor(dc, kWhite);
    if (empty.left < empty.right)
      ExtTextOut(dc, x, y, ETO_CLIPPED, &empty, text.c_str(), UINT(text.size()), nullptr);
  }
  if (oldFont) SelectObject(dc, oldFont);
  EndPaint(window, &ps);
}

void Refresh(HWND window) {
  InvalidateRect(window, nullptr, TRUE);
  UpdateWindow(window);
}

// The messages both controls take the same way; false for any other.
bool CommonMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  result = 0;
  switch (message) {
    case WM_DESTROY: DropFontCopy(window); return true;
    case WM_SETFONT: TakeFontCopy(window, wParam, lParam); return true;
    case WM_GETFONT: result = OwnFont(window); return true;
    case WM_SETTEXT:
      // The default procedure must store the text first, because the repaint that follows reads it
      // back from the window.
      result = DefWindowProc(window, message, wParam, lParam);
      Refresh(window);
      return true;
    case WM_MOVE: UpdateWindow(window); return true;
    default: return false;
  }
}

bool RegisterControl(HINSTANCE instance, const char* name, WNDPROC proc, int stockBrush) {
  WNDCLASS wc{};
  wc.lpfnWndProc = proc;
  wc.cbWndExtra = kControlBytes;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  // A stock brush belongs to the system and needs no deleting.
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(stockBrush));
  wc.lpszClassName = name;
  return RegisterClass(&wc) != 0;
}

HWND CreatePane(HWND parent, HINSTANCE instance, int id, LONG style, const char* text, HFONT font) {
  // Created with no size; LayoutStatusPanes gives the panes their places.
  HWND pane = CreateWindow(kStatusBarClass, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
                           static_cast<HMENU>(id), instance, nullptr);
  if (pane && font) SendMessage(pane, WM_SETFONT, font, 0);
  return pane;
}

}  // namespace

void Draw3DFrame(HWND window, HDC dc, const RECT* area, int lineWidth, COLORREF lowerRight,
                 COLORREF upperLeft, COLORREF fill) {
  // A caller's DC is used as it is and left for the caller to release. Only one fetched here is
  // released at the end.
  HDC own = dc ? 0 : GetDC(window);
  HDC target = dc ? dc : own;
  RECT r;
  if (area) r = *area;
  else GetClientRect(window, &r);
  HPEN lowerPen = CreatePen(PS_SOLID, lineWidth, lowerRight);
  HPEN upperPen = CreatePen(PS_SOLID, lineWidth, upperLeft);
  HBRUSH brush = CreateSolidBrush(fill);
  // The fill comes first, as it would cover the lines.
  FillRect(target, &r, brush);
  HGDIOBJ oldPen = SelectObject(target, upperPen);
  MoveToEx(target, r.right - lineWidth, r.top, nullptr);
  LineTo(target, r.left, r.top);
  LineTo(target, r.left, r.bottom);
  SelectObject(target, lowerPen);
  MoveToEx(target, r.left + lineWidth, r.bottom - lineWidth, nullptr);
  LineTo(target, r.right - lineWidth, r.bottom - lineWidth);
  LineTo(target, r.right - lineWidth, r.top);
  // The pens must be out of the DC before they are deleted.
  SelectObject(target, oldPen);
  if (own) ReleaseDC(window, own);
  DeleteObject(lowerPen);
  DeleteObject(upperPen);
  DeleteObject(brush);
}

LRESULT CALLBACK STATUSBAR3D(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result;
  if (CommonMessage(window, message, wParam, lParam, result)) return result;
  switch (message) {
    case WM_CREATE: SetWindowLong(window, kFontWord, 0); return 0;
    case WM_PAINT: PaintPanel(window); return 0;
    case WM_SIZE: UpdateWindow(window); return 0;
    default: return DefWindowProc(window, message, wParam, lParam);
  }
}

LRESULT CALLBACK GASGUAGEWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result;
  if (CommonMessage(window, message, wParam, lParam, result)) return result;
  switch (message) {
    case WM_CREATE:
      SetWindowLong(window, kFontWord, 0);
      SetWindowLong(window, kRangeWord, 1);
      SetWindowLong(window, kPositionWord, 0);
      return 0;
    case WM_PAINT: PaintGauge(window); return 0;
    // Only the stored value changes; the gauge shows the new range at its next repaint.
    case KXM_GAUGESETRANGE: SetWindowLong(window, kRangeWord, static_cast<WORD>(wParam)); return 0;
    case KXM_GAUGESETPOS: {
      uint32_t range = static_cast<WORD>(GetWindowLong(window, kRangeWord));
      uint32_t position = static_cast<WORD>(wParam);
      // The product is taken in 32 bits, since 65535 * 100 would not fit in 16. Position 50 of 200
      // gives 25, shown as " 25%".
      unsigned percent = static_cast<WORD>(position * 100 / (range ? range : 1));
      // Stored before the text is set, because SetWindowText triggers the repaint that reads it.
      // That holds for an empty text too, so a gauge without a percentage still moves.
      SetWindowLong(window, kPositionWord, position);
      char text[16] = "";
      if (!(GetWindowLong(window, GWL_STYLE) & kGaugeNoPercent)) std::snprintf(text, sizeof text, "%3u%%", percent);
      SetWindowText(window, text);
      return 0;
    }
    case WM_SIZE: Refresh(window); return 0;
    default: return DefWindowProc(window, message, wParam, lParam);
  }
}

bool RegisterStatusClasses(HINSTANCE instance) {
  return RegisterControl(instance, kStatusBarClass, STATUSBAR3D, LTGRAY_BRUSH) &&
         RegisterControl(instance, kGaugeClass, GASGUAGEWNDPROC, DKGRAY_BRUSH);
}

void CreateStatusBar(HWND frame, HINSTANCE instance, HFONT font) {
  // The outer panel gets no font, having no text of its own; the four panes are its children.
  statusBar = CreatePane(frame, instance, kStatusBarId, kPanelRaised, "", 0);
  std::string ready, mode;
  LoadStringText(2000, ready, 128);
  LoadStringText(kStringSwitchToManager, mode, 128);
  statusText = ready;
  statusMessagePane = CreatePane(statusBar, instance, kMessagePaneId, kPanelSunken, ready.c_str(), font);
  statusSelectionPane = CreatePane(statusBar, instance, kSelectionPaneId, kPanelSunken | kPanelCentred, "", font);
  statusModePane = CreatePane(statusBar, instance, kModePaneId, kPanelSunken | kPanelCentred, mode.c_str(), font);
  statusArchivePane = CreatePane(statusBar, instance, kArchivePaneId, kPanelSunken | kPanelCentred, "", font);
}

RECT StatusPaneRect(int index, int barWidth, int barHeight, int modeWidth) {
  // The mode pane takes an eighth of the bar, or more if its text needs it. For a bar 800 wide and
  // a mode width of 80 it gets 100 and spans 694 to 794. The other three share the remaining 700:
  // 3 to 226, 233 to 456 and 466 to 689.
  const int mode = std::max(barWidth / 8, modeWidth);
  const int v = barWidth - mode;
  if (index == 3) return RECT{barWidth - mode - 6, 3, barWidth - 6, barHeight - 3};
  const int x = index == 0 ? 3 : index * v / 3;
  return RECT{x, 3, x + v / 3 - 10, barHeight - 3};
}

int ModePaneWidth() {
  // A width of 0 lets StatusPaneRect fall back to an eighth of the bar.
  if (!statusModePane) return 0;
  std::string switchText;
  LoadStringText(kStringSwitchToManager, switchText, 128);
  HDC dc = GetDC(statusModePane);
  // Measured with the pane's own font copy, since another font would give other widths.
  HGDIOBJ old = OwnFont(statusModePane) ? SelectObject(dc, OwnFont(statusModePane)) : 0;
  int widest = 0;
  // Taking the widest of the three lets the pane hold whichever is shown without a new layout.
  for (const std::string& text : {std::string(kTextManagerMode), std::string(kTextExpressMode), switchText}) {
    SIZE size{};
    GetTextExtentPoint(dc, text.c_str(), static_cast<int>(text.size()), &size);
    widest = std::max(widest, static_cast<int>(size.cx));
  }
  if (old) SelectObject(dc, old);
  ReleaseDC(statusModePane, dc);
  // The text's margins and the sunken frame on both sides.
  return widest + 10;
}

void LayoutStatusPanes() {
  if (!statusBar) return;
  RECT bar;
  GetClientRect(statusBar, &bar);
  // The order must match the indexes of StatusPaneRect, where 3 is the mode pane; it differs from
  // the creation order.
  HWND panes[] = {statusMessagePane, statusSelectionPane, statusArchivePane, statusModePane};
  const int modeWidth = ModePaneWidth();
  for (int i = 0; i < 4; ++i) {
    RECT r = StatusPaneRect(i, bar.right, bar.bottom, modeWidth);
    if (panes[i]) MoveWindow(panes[i], r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
  }
}

void ShowStatusText(const char* text) {
  statusText = text;
  // Setting the text repaints at once, and mouse moves over the drive bar ask for the same string
  // again and again. Comparing first avoids the flicker.
  if (statusMessagePane && WholeWindowText(statusMessagePane) != statusText) SetWindowText(statusMessagePane, text);
}

void ShowStatusString(int stringId) {
  std::string text;
  LoadStringText(stringId, text, 128);
  ShowStatusText(text.c_str());
}

const char* CurrentStatusText() { return statusText.c_str(); }

std::string SelectionSummaryText(int64_t bytes, int files) {
  static_assert(sizeof(long) >= sizeof(int64_t), "string 3051 prints the bytes with %ld");
  std::string format;
  // If the string cannot be loaded the result is empty, which clears the pane.
  if (!LoadStringText(3051, format, 128)) return {};
  char text[160];
  // The resource string is the format, so it must take a long and then an int. Output beyond 159
  // characters is cut off.
  std::snprintf(text, sizeof text, format.c_str(), static_cast<long>(bytes), files);
  return text;
}

void ShowSelectionSummary(int64_t bytes, int files) {
  if (!statusSelectionPane) return;
  SetWindowText(statusSelectionPane, SelectionSummaryText(bytes, files).c_str());
}

void ShowArchiveSummary(int files, double percent) {
  if (!statusArchivePane) return;
  std::string format;
  LoadStringText(3052, format, 128);
  char text[160];
  // Here the format must take the int first and then the double.
  std::snprintf(text, sizeof text, format.c_str(), files, percent);
  SetWindowText(statusArchivePane, text);
}
