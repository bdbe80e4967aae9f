/*
 * Shows how far a run has come and records a wish to cancel it. Open resets one static state, Show
 * updates it and requests a repaint, and the window procedure draws from it and sets its cancelled
 * flag. Nothing here dispatches messages: the caller must do so, or the window is not repainted
 * and Cancelled does not change.
 */
#include "engines/dll/progress_window.h"

#include <cstdio>
#include <string>

#include "engines/dll/popup.h"
#include "platform/gdi.h"
#include "platform/user.h"

namespace kxengine {
namespace {

constexpr char kProgressClass[] = "KXEngineProgress";
constexpr int kWidth = 380, kHeight = 130;

struct ProgressState {
  std::string title, item;
  uint64_t total = 0, done = 0;
  bool gauge = true;
  bool cancelled = false;
};
ProgressState* progressState = nullptr;

// Used for both drawing and the click test, so the two agree. A client width of 370 gives 140 to
// 230.
RECT CancelRect(HWND hwnd) {
  RECT c;
  GetClientRect(hwnd, &c);
  return {c.right / 2 - 45, c.bottom - 36, c.right / 2 + 45, c.bottom - 10};
}

RECT GaugeRect(HWND hwnd) {
  RECT c;
  GetClientRect(hwnd, &c);
  return {12, 36, c.right - 12, 56};
}

void Paint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT c;
  GetClientRect(hwnd, &c);
  FillRect(dc, &c, GetSysColorBrush(COLOR_BTNFACE));
  SetBkMode(dc, TRANSPARENT);
  if (progressState) {
    RECT text = {12, 8, c.right - 12, 30};
    DrawText(dc, progressState->item.c_str(), int(progressState->item.size()), &text, DT_SINGLELINE);
  }
  if (progressState && progressState->gauge) {
    RECT g = GaugeRect(hwnd);
    FillRect(dc, &g, HBRUSH(GetStockObject(WHITE_BRUSH)));
    RECT filled = g;
    // A total of 0 counts as 1 to avoid dividing by zero, and `done` is capped at the total. With
    // 50 of 200 done, a gauge 300 wide is filled for 75 and reads 25%.
    uint64_t total = progressState->total ? progressState->total : 1;
    uint64_t done = progressState->done > total ? total : progressState->done;
    filled.right = g.left + int((g.right - g.left) * done / total);
    FillRect(dc, &filled, GetSysColorBrush(COLOR_HIGHLIGHT));
    FrameRect(dc, &g, HBRUSH(GetStockObject(BLACK_BRUSH)));
    char pct[16];
    std::snprintf(pct, sizeof pct, "%d%%", int(done * 100 / total));
    DrawText(dc, pct, -1, &g, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  }
  DrawButtonFace(dc, CancelRect(hwnd), "Cancel");
  EndPaint(hwnd, &ps);
}

LRESULT CALLBACK ProgressProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT:
      Paint(hwnd);
      return 0;
    case WM_LBUTTONDOWN: {
      POINT p = MousePoint(lParam);
      RECT b = CancelRect(hwnd);
      if (progressState && PtInRect(&b, p)) progressState->cancelled = true;
      return 0;
    }
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE && progressState) progressState->cancelled = true;
      return 0;
    // Returning 0 keeps the window open; it goes away only when Close is called.
    case WM_CLOSE:
      if (progressState) progressState->cancelled = true;
      return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

void ProgressWindow::Open(HWND owner, std::string_view title, uint64_t total, bool modal, bool gauge) {
  Close();
  static ProgressState state;
  state = ProgressState{};
  state.title = title;
  state.total = total;
  state.gauge = gauge;
  // Set before the window is made, since creating it already sends messages to the procedure.
  progressState = &state;
  owner_ = owner;
  window_ = OpenPopup(kProgressClass, ProgressProc, state.title.c_str(), kWidth, kHeight, owner);
  // EnableWindow returns nonzero if the window was already disabled, so Close re-enables only an
  // owner that was disabled here.
  if (modal && window_ && owner_ && IsWindow(owner_)) ownerWasEnabled_ = !EnableWindow(owner_, FALSE);
}

void ProgressWindow::Show(std::string_view item, uint64_t done) {
  if (!window_ || !progressState) return;
  if (progressState->item != item) progressState->item = item;
  progressState->done = done;
  InvalidateRect(window_, nullptr, FALSE);
}

void ProgressWindow::Close() {
  if (!window_) return;
  if (owner_ && IsWindow(owner_) && ownerWasEnabled_) EnableWindow(owner_, TRUE);
  ownerWasEnabled_ = false;
  ClosePopup(window_, kProgressClass);
  window_ = 0;
  progressState = nullptr;
}

bool ProgressWindow::Cancelled() const { return window_ && progressState && progressState->cancelled; }

}  // namespace kxengine
