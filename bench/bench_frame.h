// A frame for the benchmarks on the headless back end: its MDI client and one archive window.
#pragma once

#include <string>

#include "kx52/core/frame.h"
#include "kx52/core/records.h"
#include "kx52/windows/archive_window.h"
#include "kx52/windows/list_classes.h"
#include "platform/dos.h"
#include "platform/gdi.h"
#include "platform/testing.h"
#include "platform/user.h"

namespace bench {

inline LRESULT CALLBACK FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefFrameProc(hwnd, mdiClient, message, wParam, lParam);
}

// An archive window on `archive` (empty: untitled) whose directory pane shows `directory`.
inline HWND MakeArchiveWindow(const char* directory, std::string archive) {
  WNDCLASS wc{};
  wc.lpfnWndProc = FrameProc;
  wc.lpszClassName = "BenchFrame";
  RegisterClass(&wc);
  RegisterListClasses(0);
  RegisterArchiveWindowClass(0);
  RegisterResizeClass(0);
  Frame = FrameRecord{};
  Frame.listFont = static_cast<HFONT>(GetStockObject(ANSI_VAR_FONT));
  Frame.lineHeight = 16;
  Frame.charWidth = 7;
  managerMode = 1;
  frameWindow = CreateWindow("BenchFrame", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 900, 640, 0, 0, 0, nullptr);
  CLIENTCREATESTRUCT client{0, kFirstMdiChildId};
  mdiClient = CreateWindow("mdiclient", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 900, 600, frameWindow,
                           static_cast<HMENU>(kMdiClientId), 0, &client);
  _chdir(directory);
  archive.resize(archive.size() + kPathField);
  HWND window = OpenArchiveWindowWithDefaults(archive.data(), KIND_ZIP, "*.*", "*.*");
  KxTestRunUntilIdle();
  return window;
}

}  // namespace bench
