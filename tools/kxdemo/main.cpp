// kxdemo: a window that shows what the platform core does: painting and fonts, a clickable box,
// typing with a caret, a child window with a caption, a timer, drag cursors and dropped files.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/gdi.h"
#include "platform/user.h"
#include "platform/shell.h"
#include "platform/testing.h"

namespace {

// Opens a frame window with three child windows and runs a message loop until the frame is
// destroyed. main registers four window classes and creates the frame, whose WM_CREATE makes the
// children and starts a one-second timer. Clicks, ticks and dropped files reach FrameProc as
// messages, which turn into status text through setStatus; that marks the bottom bar for
// repainting, and WM_PAINT draws the text later. The child procedures keep their text as window
// text and read it back when painting. They share one font from guiFont.
enum {
  ID_BOX = 101,
  ID_TYPING = 102,
  ID_PICTURE = 103,
  CMD_HELLO = 200,
  CMD_EXIT = 201,
  TIMER_CLOCK = 1,
};

// Stays 0 until CreateWindowEx returns in main, so code that runs during the frame's WM_CREATE
// cannot use it yet.
HWND frame = 0;
// Holds the bar's text as drawn, including the seconds counter that WM_TIMER puts at its end.
std::string status = "Ready";
int ticks = 0;

// The text comes through a 256-byte buffer, so a longer resource string is cut to 255 characters.
std::string loadString(UINT id) {
  char buf[256];
  LoadString(0, id, buf, sizeof buf);
  return buf;
}

// Stores the text and invalidates the bar without drawing. The 22 pixels must match the bar height
// in FrameProc's WM_PAINT: a smaller strip here would leave part of the old text on screen.
void setStatus(const std::string& s) {
  status = s;
  RECT r;
  GetClientRect(frame, &r);
  r.top = r.bottom - 22;
  InvalidateRect(frame, &r, TRUE);
}

// Fills the rectangle, then draws the left and top edges in one colour and the right and bottom
// edges in the other. Swapping the two colours makes the same box look pushed in.
void bevel(HDC dc, RECT r, bool pressed) {
  // A system colour index plus one stands for a brush, which keeps colour index 0 apart from a
  // null brush.
  FillRect(dc, &r, HBRUSH(COLOR_BTNFACE + 1));
  HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(pressed ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT));
  HPEN dark = CreatePen(PS_SOLID, 1, GetSysColor(pressed ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW));
  HGDIOBJ old = SelectObject(dc, light);
  // LineTo leaves out its end point and the next line starts there, so the four lines join at the
  // corners without a second MoveToEx, even across the change of pen.
  MoveToEx(dc, r.left, r.bottom - 1, nullptr);
  LineTo(dc, r.left, r.top);
  LineTo(dc, r.right - 1, r.top);
  SelectObject(dc, dark);
  LineTo(dc, r.right - 1, r.bottom - 1);
  LineTo(dc, r.left, r.bottom - 1);
  // The old pen goes back first because GDI does not delete an object that is still selected into
  // a device context.
  SelectObject(dc, old);
  DeleteObject(light);
  DeleteObject(dark);
}

// Creates the font on the first call and hands out the same handle afterwards. Callers select it
// but must not delete it, since the other windows go on using it. The negative height asks for a
// character height of 11 and not a cell height.
HFONT guiFont() {
  static HFONT f = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, VARIABLE_PITCH, "MS Sans Serif");
  return f;
}

// A box that counts clicks, and shows the copy cursor while the mouse drags from it.
LRESULT CALLBACK BoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Being static, the press state and the count belong to the class and not to a window; a second
  // box would share both.
  static bool pressed = false;
  static int clicks = 0;
  switch (msg) {
    case WM_LBUTTONDOWN:
      pressed = true;
      // Capture brings the button's release to this window even when the pointer has left it, so
      // pressed cannot stay set after a drag outside.
      SetCapture(hwnd);
      // The cursor is looked up by name in the instance the box was created with; the arrow that
      // replaces it on release is a system one, from instance 0.
      SetCursor(LoadCursor(GetWindowWord(hwnd, GWW_HINSTANCE), "dragcopy"));
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_LBUTTONUP:
      // A release whose press began in another window is no click.
      if (!pressed) return 0;
      pressed = false;
      ReleaseCapture();
      SetCursor(LoadCursor(0, IDC_ARROW));
      ++clicks;
      // The window text is the label: WM_PAINT reads it back, so it must be set before the
      // repaint.
      SetWindowText(hwnd, ("Clicked " + std::to_string(clicks)).c_str());
      InvalidateRect(hwnd, nullptr, FALSE);
      // Reports the click as a control does, with the id in wParam and the window in the low word
      // of lParam. FrameProc compares the whole of wParam with ID_BOX, so nothing else may be
      // packed into it.
      SendMessage(GetParent(hwnd), WM_COMMAND, ID_BOX, MAKELPARAM(hwnd, 0));
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT r;
      GetClientRect(hwnd, &r);
      FrameRect(dc, &r, HBRUSH(GetStockObject(BLACK_BRUSH)));
      InflateRect(&r, -1, -1);
      bevel(dc, r, pressed);
      char text[64];
      GetWindowText(hwnd, text, sizeof text);
      SelectObject(dc, guiFont());
      SetBkMode(dc, TRANSPARENT);
      // Moving the label one pixel right and down with the swapped bevel completes the pressed
      // look.
      if (pressed) OffsetRect(&r, 1, 1);
      DrawText(dc, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      EndPaint(hwnd, &ps);
      return 0;
    }
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

// A one-line typing area: characters go into the window text; the caret follows them.
LRESULT CALLBACK TypingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Measures the window text and puts the caret behind it. The font must be selected here too,
  // because a device context from GetDC starts with the default font. The 4 is the x at which
  // WM_PAINT draws: text 30 pixels wide puts the caret at 34.
  auto caretToEnd = [hwnd] {
    HDC dc = GetDC(hwnd);
    SelectObject(dc, guiFont());
    char text[256];
    GetWindowText(hwnd, text, sizeof text);
    SIZE s;
    GetTextExtentPoint(dc, text, -1, &s);
    ReleaseDC(hwnd, dc);
    SetCaretPos(4 + s.cx, 3);
  };
  switch (msg) {
    case WM_LBUTTONDOWN: SetFocus(hwnd); return 0;
    case WM_SETFOCUS:
      // The caret is a shared resource, so it is made on gaining focus and destroyed on losing it.
      // A new caret is hidden, which lets it be placed before ShowCaret.
      CreateCaret(hwnd, 0, 1, 14);
      caretToEnd();
      ShowCaret(hwnd);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_KILLFOCUS:
      DestroyCaret();
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_CHAR: {
      char text[256];
      GetWindowText(hwnd, text, sizeof text);
      std::string s = text;
      // Backspace arrives as a character. Otherwise printable ASCII from 0x20 to 0x7E is added
      // while the text is shorter than 60, well within the 256-byte buffers.
      if (wParam == '\b') {
        if (!s.empty()) s.pop_back();
      } else if (wParam >= 0x20 && wParam < 0x7F && s.size() < 60) {
        s.push_back(char(wParam));
      }
      SetWindowText(hwnd, s.c_str());
      // The background is erased because the text is drawn transparently and would otherwise land
      // on top of the old text.
      InvalidateRect(hwnd, nullptr, TRUE);
      caretToEnd();
      return 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT r;
      GetClientRect(hwnd, &r);
      char text[256];
      GetWindowText(hwnd, text, sizeof text);
      SelectObject(dc, guiFont());
      SetBkMode(dc, TRANSPARENT);
      TextOut(dc, 4, 2, text, -1);
      // The focus rectangle depends on the focus at paint time, which is why both focus messages
      // invalidate the window.
      if (GetFocus() == hwnd) {
        InflateRect(&r, -1, -1);
        DrawFocusRect(dc, &r);
      }
      EndPaint(hwnd, &ps);
      return 0;
    }
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

// A child window with a caption: pictures, a shape and the fonts the platform matches.
LRESULT CALLBACK PictureProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg != WM_PAINT) return DefWindowProc(hwnd, msg, wParam, lParam);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  HINSTANCE inst = GetWindowWord(hwnd, GWW_HINSTANCE);
  DrawIcon(dc, 8, 8, LoadIcon(inst, "kestrel"));
  DrawIcon(dc, 32, 4, LoadIcon(0, IDI_EXCLAMATION));
  DrawIcon(dc, 70, 4, LoadIcon(0, IDI_HAND));
  HBRUSH teal = CreateSolidBrush(RGB(0, 128, 128));
  HGDIOBJ old = SelectObject(dc, teal);
  Ellipse(dc, 110, 6, 140, 34);
  SelectObject(dc, old);
  DeleteObject(teal);
  SetBkMode(dc, TRANSPARENT);
  const char* faces[] = {"MS Sans Serif", "Courier", "System"};
  int y = 42;
  for (const char* face : faces) {
    // Of the three names just "System" starts with S. It gets a bold font with a cell height of
    // 16; the others get a character height of 11.
    HFONT f = CreateFont(face[0] == 'S' ? 16 : -11, 0, 0, 0, face[0] == 'S' ? FW_BOLD : FW_NORMAL, 0, 0, 0,
                         ANSI_CHARSET, 0, 0, 0, 0, face);
    HGDIOBJ of = SelectObject(dc, f);
    std::string line = std::string(face) + ": KX52.ZIP 12 Files";
    TextOut(dc, 8, y, line.c_str(), -1);
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    // Advances by the height of the font actually matched: from 42, a height of 13 puts the next
    // line at 57.
    y += tm.tmHeight + 2;
    SelectObject(dc, of);
    DeleteObject(f);
  }
  EndPaint(hwnd, &ps);
  return 0;
}

LRESULT CALLBACK FrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE: {
      // The children get the frame's instance, through which BoxProc and PictureProc find their
      // cursor and icon.
      HINSTANCE inst = reinterpret_cast<CREATESTRUCT*>(lParam)->hInstance;
      CreateWindow("kxdemobox", "Click me", WS_CHILD | WS_VISIBLE, 16, 48, 110, 28, hwnd, HMENU(ID_BOX), inst, nullptr);
      CreateWindowEx(0, "kxdemotyping", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 140, 50, 220, 24, hwnd,
                     HMENU(ID_TYPING), inst, nullptr);
      CreateWindow("kxdemopicture", "Picture", WS_CHILD | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME |
                   WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CLIPSIBLINGS,
                   16, 90, 300, 150, hwnd, HMENU(ID_PICTURE), inst, nullptr);
      SetTimer(hwnd, TIMER_CLOCK, 1000, nullptr);
      return 0;
    }
    case WM_TIMER:
      ++ticks;
      // Cuts the old counter off before adding the new one: "Ready [4 s]" becomes "Ready" and then
      // "Ready [5 s]". Without a counter find returns npos and substr keeps the whole text.
      setStatus(status.substr(0, status.find(" [")) + " [" + std::to_string(ticks) + " s]");
      return 0;
    case WM_COMMAND:
      if (wParam == ID_BOX) setStatus("The box was clicked");
      else if (wParam == CMD_HELLO) setStatus("Hello from WM_COMMAND");
      else if (wParam == CMD_EXIT) DestroyWindow(hwnd);
      return 0;
    case WM_DROPFILES: {
      HDROP drop = HDROP(wParam);
      std::string names;
      // Index 0xFFFF asks for the number of files instead of a name.
      UINT count = DragQueryFile(drop, 0xFFFF, nullptr, 0);
      for (UINT i = 0; i < count; ++i) {
        char path[MAX_PATH];
        DragQueryFile(drop, i, path, sizeof path);
        std::string p = path;
        // Keeps what follows the last backslash, so "C:\DOCS\A.TXT" gives "A.TXT". Without a
        // backslash npos + 1 wraps to 0 and the whole path stays.
        names += (names.empty() ? "" : ", ") + p.substr(p.find_last_of('\\') + 1);
      }
      // Frees the drop's memory, so it must come after the last DragQueryFile.
      DragFinish(drop);
      setStatus("Dropped: " + names);
      return 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT r;
      GetClientRect(hwnd, &r);
      SetBkMode(dc, TRANSPARENT);
      SelectObject(dc, GetStockObject(SYSTEM_FONT));
      std::string title = loadString(100);
      TextOut(dc, 16, 12, title.c_str(), -1);
      SelectObject(dc, guiFont());
      std::string hint = loadString(103);
      TextOut(dc, 16, 30, hint.c_str(), -1);
      RECT bar{r.left, r.bottom - 22, r.right, r.bottom};
      bevel(dc, bar, false);
      InflateRect(&bar, -6, 0);
      // DT_NOPREFIX shows an ampersand in a dropped file's name as it is, not as an underline
      // mark.
      DrawText(dc, status.c_str(), -1, &bar, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

// Registers under instance 1, the same one main passes when it creates the frame.
void registerClass(const char* name, WNDPROC proc, HBRUSH background, UINT style = 0) {
  WNDCLASS wc{};
  wc.style = style;
  wc.lpfnWndProc = proc;
  wc.hbrBackground = background;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.hIcon = LoadIcon(1, "kestrel");
  wc.hInstance = 1;
  wc.lpszClassName = name;
  RegisterClass(&wc);
}

}  // namespace

int main() {
  // Without a display nothing could end the loop but an automation client.
  if (KxTestIsHeadless() && !KxAutomationActive()) {
    std::fprintf(stderr, "kxdemo: no display (DISPLAY is not set) and no automation client\n");
    return 1;
  }
  // All four classes must exist before the frame is created, since its WM_CREATE makes the
  // children while CreateWindowEx is still running.
  registerClass("kxdemoframe", FrameProc, HBRUSH(COLOR_BTNFACE + 1));
  // The box has no background brush because BoxProc paints its whole client area itself.
  registerClass("kxdemobox", BoxProc, 0);
  registerClass("kxdemotyping", TypingProc, HBRUSH(COLOR_WINDOW + 1));
  registerClass("kxdemopicture", PictureProc, HBRUSH(COLOR_WINDOW + 1));
  frame = CreateWindowEx(WS_EX_ACCEPTFILES, "kxdemoframe", loadString(100).c_str(), WS_OVERLAPPEDWINDOW,
                         CW_USEDEFAULT, 0, 400, 300, 0, 0, 1, nullptr);
  if (!frame) {
    std::fprintf(stderr, "kxdemo: the window could not be created\n");
    return 1;
  }
  ShowWindow(frame, SW_SHOWNORMAL);
  UpdateWindow(frame);
  MSG msg;
  // GetMessage returns 0 for the quit message that WM_DESTROY posts, whose wParam becomes the exit
  // code. TranslateMessage makes the WM_CHAR messages that TypingProc needs out of key presses.
  while (GetMessage(&msg, 0, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return int(msg.wParam);
}
