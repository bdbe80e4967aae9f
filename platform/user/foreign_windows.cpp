#include "platform/user/foreign_windows.h"

#include <algorithm>

#include "platform/backend/backend.h"
#include "platform/shell.h"
#include "platform/user/window.h"

namespace kx {
namespace {

constexpr char kClassName[] = "KxForeignWindow";

// The dropped files' paths, in order, from a block the stand-in now owns.
std::vector<std::string> dropPaths(HDROP drop) {
  std::vector<std::string> paths;
  UINT count = DragQueryFile(drop, 0xFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    // The length leaves out the closing zero, so a path of 12 characters gets 13 bytes and is cut
    // back to 12.
    std::string path(DragQueryFile(drop, i, nullptr, 0) + 1, '\0');
    path.resize(DragQueryFile(drop, i, path.data(), UINT(path.size())));
    paths.push_back(std::move(path));
  }
  return paths;
}

LRESULT CALLBACK ForeignWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_NCHITTEST: return HTCLIENT;
    case WM_DROPFILES: {
      HDROP drop = HDROP(wParam);
      POINT at{};
      DragQueryPoint(drop, &at);
      ClientToScreen(hwnd, &at);
      std::vector<std::string> paths = dropPaths(drop);
      // The paths are copied out before this frees the block.
      DragFinish(drop);
      if (!paths.empty()) backend().dropOnForeignWindow(hwnd, paths, at);
      return 0;
    }
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

void registerClass() {
  auto& classes = userState().classes;
  if (classes.count(lowerName(kClassName))) return;
  WNDCLASS wc{};
  wc.lpfnWndProc = ForeignWindowProc;
  wc.lpszClassName = kClassName;
  RegisterClass(&wc);
  classes[lowerName(kClassName)]->system = true;
}

}  // namespace

HWND createForeignWindow(const RECT& screenRect) {
  registerClass();
  // Made with no size, so no surface is kept for it; hidden, and taken out of the top-level list.
  HWND h = CreateWindowEx(WS_EX_ACCEPTFILES, kClassName, "", WS_POPUP, 0, 0, 0, 0, 0, 0, 0, nullptr);
  if (!h) return 0;
  auto& tops = userState().topLevels;
  tops.erase(std::remove(tops.begin(), tops.end(), h), tops.end());
  moveForeignWindow(h, screenRect);
  return h;
}

void moveForeignWindow(HWND standIn, const RECT& screenRect) {
  Window* w = window(standIn);
  if (!w || !isForeignWindow(standIn)) return;
  // Written straight into the window record. The client area starts at 0,0, so a rectangle from
  // 100,50 to 300,200 gives one of 200 by 150.
  w->rect = screenRect;
  w->client = RECT{0, 0, screenRect.right - screenRect.left, screenRect.bottom - screenRect.top};
}

bool isForeignWindow(HWND hwnd) {
  Window* w = window(hwnd);
  return w && w->cls->system && w->cls->name == kClassName;
}

}  // namespace kx
