#include "engines/dll/window_ui.h"

#include <cstdio>

#include "engines/commands/command_line.h"
#include "engines/commands/run.h"
#include "engines/dll/popup.h"
#include "engines/dll/text_entry.h"
#include "engines/engine.h"
#include "platform/gdi.h"
#include "platform/user.h"

namespace kxengine {
namespace {

constexpr char kProgressClass[] = "KXEngineProgress";
constexpr int kWidth = 380, kHeight = 130;

// One progress window at a time: an engine runs one command per call, on the caller's thread.
struct ProgressState {
  std::string title, file;
  uint64_t total = 0, done = 0;
  bool cancelled = false;
};
ProgressState* progressState = nullptr;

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
    DrawText(dc, progressState->file.c_str(), int(progressState->file.size()), &text, DT_SINGLELINE);
    RECT g = GaugeRect(hwnd);
    FillRect(dc, &g, HBRUSH(GetStockObject(WHITE_BRUSH)));
    RECT filled = g;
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
    case WM_CLOSE:
      if (progressState) progressState->cancelled = true;
      return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

WindowUi::~WindowUi() { EndProgress(); }

void WindowUi::Report(std::string_view line) { report_.emplace_back(line); }

void WindowUi::List(std::string_view line) { listing_.emplace_back(line); }

void WindowUi::Pump() {
  MSG msg;
  while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

void WindowUi::BeginProgress(std::string_view title, uint64_t total) {
  EndProgress();
  static ProgressState state;
  state = ProgressState{};
  state.title = title;
  state.total = total;
  progressState = &state;
  progress_ = OpenPopup(kProgressClass, ProgressProc, state.title.c_str(), kWidth, kHeight, owner_);
  // Modal while it works: the owner takes no input until the engine returns.
  if (progress_ && owner_ && IsWindow(owner_)) {
    ownerWasEnabled_ = !EnableWindow(owner_, FALSE);
  }
  Pump();
}

void WindowUi::Progress(std::string_view file, uint64_t done) {
  if (!progress_ || !progressState) return;
  if (progressState->file != file) progressState->file = file;
  progressState->done = done;
  InvalidateRect(progress_, nullptr, FALSE);
  Pump();
}

void WindowUi::EndProgress() {
  if (!progress_) return;
  if (owner_ && IsWindow(owner_) && ownerWasEnabled_) EnableWindow(owner_, TRUE);
  ClosePopup(progress_, kProgressClass);
  progress_ = 0;
  progressState = nullptr;
  Pump();
}

bool WindowUi::Cancelled() {
  if (!progress_ || !progressState) return false;
  Pump();
  return progressState && progressState->cancelled;
}

std::optional<std::string> WindowUi::AskComment(std::string_view prompt, std::string_view current) {
  return AskText(owner_, caption_, std::string(prompt) + ":", std::string(current), false, 4000);
}

OverwriteAnswer WindowUi::AskOverwrite(std::string_view path) {
  std::string text = std::string(path) +
                     "\nalready exists. Replace it?\n\nYes: replace it.\nNo: keep it.\n"
                     "Cancel: keep it and every other file that exists.";
  switch (MessageBox(owner_, text.c_str(), caption_, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES: return OverwriteAnswer::Yes;
    case IDNO: return OverwriteAnswer::No;
    default: return OverwriteAnswer::None;
  }
}

bool WindowUi::AskNextMedium(std::string_view text) {
  std::string t(text);
  return MessageBox(owner_, t.c_str(), caption_, MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
}

std::optional<std::string> WindowUi::AskPassword(std::string_view prompt) {
  return AskText(owner_, caption_, std::string(prompt) + ":", "", true, 64);
}

void WindowUi::ShowReport(int result) {
  if (!listing_.empty()) {
    std::vector<std::string> all = listing_;
    if (result == KX_ENGINE_OK) all.insert(all.end(), report_.begin(), report_.end());
    MessageBox(owner_, ShortReport(all).c_str(), caption_, MB_OK);
  }
  if (result == KX_ENGINE_OK || report_.empty()) return;
  MessageBox(owner_, ShortReport(report_).c_str(), caption_, MB_OK | MB_ICONEXCLAMATION);
}

int16_t RunEntry(HWND owner, const char* command, DWORD caller, bool zip) {
  if (caller != KX_ENGINE_CALLER || !command) return KX_ENGINE_BAD_CALLER;
  WindowUi ui(owner, zip ? "Kestrix Zip" : "Kestrix Unzip");
  int result;
  try {
    std::vector<std::string> items = SplitCommandText(command);
    result = zip ? RunZipItems(items, ui, PasswordSource::AskOnly)
                 : RunUnzipItems(items, ui, PasswordSource::AskOnly);
  } catch (const std::exception& e) {
    ui.Report(e.what());
    result = KX_ENGINE_WRITE_FAILED;
  }
  ui.EndProgress();
  ui.ShowReport(result);
  return int16_t(result);
}

}  // namespace kxengine
