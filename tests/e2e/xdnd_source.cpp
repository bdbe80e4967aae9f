// xdnd_source HOSTFILE [X Y]: a window of the platform that drags a file out as the program does.
// A press in it takes the mouse; while the button is held each move asks WindowFromPoint what lies
// under the pointer; at the release over a window that takes files it posts that window WM_DROPFILES
// with the file's DOS path. With X Y it drops at that screen point at once, with no button held.
// What it finds is printed on stdout: "over CLASS" when the window under the pointer changes,
// with the point, "dropped" or "no target".
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/dos.h"
#include "platform/shell.h"
#include "platform/user.h"

namespace {

std::string dosPath;
bool held = false;
HWND lastOver = 0;

std::string classOf(HWND h) {
  char name[64] = {};
  if (h) GetClassName(h, name, sizeof name);
  return name;
}

void dropAt(POINT screen) {
  HWND target = WindowFromPoint(screen);
  bool takesFiles = target && (GetWindowLong(target, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
  if (!takesFiles || classOf(target) != "KxForeignWindow") {
    std::printf("no target %s\n", classOf(target).c_str());
    std::fflush(stdout);
    return;
  }
  bool client = SendMessage(target, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)) == HTCLIENT;
  POINT local = screen;
  ScreenToClient(target, &local);
  HDROP drop = KxCreateDrop({dosPath}, local, !client);
  std::printf(drop && PostMessage(target, WM_DROPFILES, drop, 0) ? "dropped\n" : "not dropped\n");
  std::fflush(stdout);
}

POINT screenOf(HWND hwnd, LPARAM lParam) {
  POINT p{short(LOWORD(lParam)), short(HIWORD(lParam))};
  ClientToScreen(hwnd, &p);
  return p;
}

LRESULT CALLBACK SourceProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_LBUTTONDOWN:
      SetCapture(hwnd);
      held = true;
      return 0;
    case WM_MOUSEMOVE:
      if (held) {
        POINT at = screenOf(hwnd, lParam);
        HWND over = WindowFromPoint(at);
        if (over != lastOver) std::printf("over %s at %ld,%ld\n", classOf(over).c_str(), long(at.x), long(at.y));
        std::fflush(stdout);
        lastOver = over;
      }
      return 0;
    case WM_LBUTTONUP:
      if (!held) return 0;
      held = false;
      ReleaseCapture();
      dropAt(screenOf(hwnd, lParam));
      return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) {
    std::fprintf(stderr, "usage: xdnd_source HOSTFILE [X Y]\n");
    return 64;
  }
  dosPath = HostPathToDos(argv[1]);
  if (dosPath.empty()) {
    std::fprintf(stderr, "xdnd_source: no drive holds %s\n", argv[1]);
    return 65;
  }
  WNDCLASS wc{};
  wc.lpfnWndProc = SourceProc;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
  wc.lpszClassName = "kxdragsource";
  RegisterClass(&wc);
  HWND w = CreateWindow("kxdragsource", "drag source", WS_POPUP | WS_BORDER | WS_VISIBLE, 40, 40, 300, 200, 0, 0, 0,
                        nullptr);
  if (!w) return 66;
  UpdateWindow(w);
  if (argc == 4) dropAt(POINT{std::atoi(argv[2]), std::atoi(argv[3])});
  std::printf("ready\n");
  std::fflush(stdout);
  MSG m;
  while (GetMessage(&m, 0, 0, 0)) {
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  return 0;
}
