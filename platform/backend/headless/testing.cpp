/*
 * Lets tests drive and inspect the platform without a display. Calls that touch back-end state,
 * such as message boxes, the clock or foreign windows, go through hb(), which ends the process
 * when the headless back end is not in use. Input, window images and the window tree are handed to
 * the input and automation code. KxTestRunUntilIdle then works off the queued messages and
 * presents the changed windows.
 */
#include "platform/testing.h"

#include <algorithm>

#include "platform/automation/operations.h"
#include "platform/backend/headless/headless.h"
#include "platform/gdi/objects.h"
#include "platform/user/foreign_windows.h"
#include "platform/user/queue.h"
#include "platform/user/resources.h"
#include "platform/user/window.h"

using namespace kx;

namespace {

HeadlessBackend& hb() {
  HeadlessBackend* b = headlessBackend();
  if (!b) {
    std::fprintf(stderr, "platform/testing.h needs the headless back end: set KX_HEADLESS=1\n");
    std::abort();
  }
  return *b;
}

}  // namespace

bool KxTestIsHeadless() { return headlessBackend() != nullptr; }

void KxTestQueueMessageBoxAnswer(int answer) { hb().answers.push_back(answer); }
const std::vector<KxMessageBoxRecord>& KxTestMessageBoxes() { return hb().boxes; }
// Unused answers go too, so that one queued for an earlier box cannot answer a later one.
void KxTestClearMessageBoxes() {
  hb().boxes.clear();
  hb().answers.clear();
}
int KxTestBeepCount() { return hb().beeps; }

void KxTestAdvanceClock(DWORD ms) { hb().advance(ms); }

int KxTestRunUntilIdle(int maxMessages) {
  int n = 0;
  MSG msg;
  while (n < maxMessages && PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // PeekMessage has already taken the quit message out, so it is posted again with its exit
      // code for the loop that should end on it.
      PostQuitMessage(int(msg.wParam));
      break;
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
    ++n;
  }
  presentDirty();
  return n;
}

bool KxTestClick(HWND hwnd, int x, int y, const char* how) {
  std::string error;
  return automation::click(hwnd, x, y, how ? how : "", error);
}

void KxTestMouse(HWND hwnd, int x, int y, UINT message) {
  POINT p{x, y};
  ClientToScreen(hwnd, &p);
  if (message == WM_MOUSEMOVE) input::mouseMove(p);
  else input::mouseButton(p, message);
}

bool KxTestKeys(HWND hwnd, const std::vector<std::string>& names) {
  std::string error;
  return automation::keys(hwnd, names, error);
}

int KxTestCursorStandardId(HCURSOR cursor) {
  auto* icon = gdiObjectAs<IconObject>(cursor, GdiKind::Icon);
  return icon ? icon->standardId : 0;
}

bool KxTestSaveWindowPng(HWND hwnd, const char* path) {
  std::vector<unsigned char> png;
  std::string error;
  if (!path || !automation::shot(hwnd, png, error)) return false;
  FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
  // The file is closed even after a short write, and a failing fclose counts too, as buffered
  // bytes may reach the disk only then.
  return std::fclose(f) == 0 && ok;
}

std::vector<DWORD> KxTestWindowPixels(HWND hwnd, int* width, int* height) {
  std::vector<DWORD> out;
  int w = 0, h = 0;
  automation::pixels(hwnd, out, w, h);
  if (width) *width = w;
  if (height) *height = h;
  return out;
}

std::string KxTestWindowTree() { return automation::treeJson(); }

std::vector<std::string> KxTestResourceProblems() { return resourceProblems(); }

HWND KxTestAddForeignWindow(RECT screenRect) {
  HeadlessBackend& b = hb();
  // Stand-ins destroyed since (their handles may be in use again) are forgotten.
  auto gone = [](const HeadlessBackend::ForeignWindow& f) { return !isForeignWindow(f.standIn); };
  b.foreign.erase(std::remove_if(b.foreign.begin(), b.foreign.end(), gone), b.foreign.end());
  HWND h = createForeignWindow(screenRect);
  if (h) b.foreign.insert(b.foreign.begin(), HeadlessBackend::ForeignWindow{h, screenRect, {}});
  return h;
}

// An unknown handle gives the same empty list as a window on which nothing was dropped.
std::vector<std::string> KxTestForeignWindowDrops(HWND standIn) {
  for (const HeadlessBackend::ForeignWindow& f : hb().foreign)
    if (f.standIn == standIn) return f.drops;
  return {};
}
