// Window classes and the window tree: creation, destruction, words, text, geometry and z-order.
#include <algorithm>
#include <cstring>

#include "platform/backend/backend.h"
#include "platform/shell.h"
#include "platform/user/handles.h"
#include "platform/user/queue.h"
#include "platform/user/window.h"

namespace kx {
namespace {

// Window handles start above the special values of SetWindowPos (HWND_BOTTOM is 1).
HandleTable<Window>& windows() {
  static HandleTable<Window> t(0x0010);
  return t;
}

// A numbered name (MAKEINTRESOURCE) is kept as "#" and the number.
std::string numberedName(const char* name) {
  // The pointer's value is the number, so MAKEINTRESOURCE(5) becomes "#5" without reading through
  // the pointer.
  std::string s = "#";
  s.append(std::to_string(uintptr_t(name)));
  return s;
}

// Looks a class up by the same folded key that registration stores it under. The shared pointer
// keeps the class alive for its holder even if it is unregistered later.
std::shared_ptr<WindowClass> findClass(const char* name) {
  if (!name) return nullptr;
  std::string key = IS_INTRESOURCE(name) ? numberedName(name) : lowerName(name);
  auto& classes = userState().classes;
  auto it = classes.find(key);
  return it == classes.end() ? nullptr : it->second;
}

// The z-order list that holds this window: its parent's children, or the top-level list. It is a
// reference into live state, so don't hold it while sending messages, which can change the tree.
std::vector<HWND>& siblingsOf(Window& w) {
  if (isChildWindow(w))
    if (Window* p = window(w.parent)) return p->children;
  return userState().topLevels;
}

void removeFromList(std::vector<HWND>& list, HWND h) {
  list.erase(std::remove(list.begin(), list.end(), h), list.end());
}

// Zero until GetDesktopWindow first runs, hence the extra non-zero tests where a caller's 0 might
// otherwise match it.
HWND desktopHandle = 0;

LRESULT CALLBACK DesktopProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Counts default-placed top-level windows; CreateWindowEx takes it modulo 8 for the cascade.
int defaultCascade = 0;

template <typename T>
bool readExtra(const std::vector<BYTE>& extra, int offset, T& out) {
  // The negative test comes first because the cast to size_t would turn -1 into a huge offset.
  // With 4 extra bytes a two-byte value fits at offset 2 but not at 3. On failure out keeps its
  // value, so callers start it at zero.
  if (offset < 0 || size_t(offset) + sizeof(T) > extra.size()) return false;
  // Copied bytewise because the offset need not be aligned for T.
  std::memcpy(&out, extra.data() + offset, sizeof(T));
  return true;
}

template <typename T>
bool writeExtra(std::vector<BYTE>& extra, int offset, T value) {
  // A value that would run past the reserved bytes is refused whole; nothing is written in part.
  if (offset < 0 || size_t(offset) + sizeof(T) > extra.size()) return false;
  std::memcpy(extra.data() + offset, &value, sizeof(T));
  return true;
}

// Lists a window before its descendants. DestroyWindow relies on this order: forwards it reaches
// parents first, backwards it reaches children first.
void collectSubtree(HWND h, std::vector<HWND>& out) {
  Window* w = window(h);
  if (!w) return;
  out.push_back(h);
  for (HWND c : w->children) collectSubtree(c, out);
}

}  // namespace

UserState& userState() {
  static UserState s;
  return s;
}

// Null means the handle names no window. A message handler can destroy the window it is called
// for, so a pointer obtained before SendMessage must be looked up again afterwards.
Window* window(HWND hwnd) {
  Window* w = windows().get(hwnd);
  return w;
}

std::string lowerName(const char* s) {
  // A null name folds to the empty string, so callers may pass it on unchecked.
  std::string out = s ? s : "";
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Both are needed: a window with WS_CHILD but no parent is handled as top-level.
bool isChildWindow(const Window& w) { return (w.style & WS_CHILD) && w.parent; }

// Climbs the parent links; a top-level window yields itself, and an unknown handle or a parent
// that is gone yields 0.
HWND topLevelOf(HWND hwnd) {
  Window* w = window(hwnd);
  while (w && isChildWindow(*w)) w = window(w->parent);
  return w ? w->handle : 0;
}

bool visibleChain(HWND hwnd) {
  for (Window* w = window(hwnd); w; w = isChildWindow(*w) ? window(w->parent) : nullptr)
    if (!shownChild(*w)) return false;
  // For an unknown handle the loop body doesn't run, so this test is what makes the answer false.
  return window(hwnd) != nullptr;
}

// Looks one level up, not at the whole chain; visibleChain repeats it for the ancestors. A
// minimised window still counts as shown itself, while its children do not.
bool shownChild(const Window& w) {
  if (!(w.style & WS_VISIBLE)) return false;
  Window* p = isChildWindow(w) ? window(w.parent) : nullptr;
  return !p || !(p->style & WS_MINIMIZE);
}

HICON iconOf(HWND hwnd) {
  Window* w = window(hwnd);
  if (!w) return 0;
  if (w->cls->icon) return w->cls->icon;
  // A class without an icon: the icon the window names for itself, else its top-level window's.
  if (HICON own = HICON(SendMessage(hwnd, WM_QUERYDRAGICON, 0, 0))) return own;
  // The handler of the message above may have destroyed the window; topLevelOf then gives 0 and
  // the result is no icon.
  Window* top = window(topLevelOf(hwnd));
  return top ? top->cls->icon : 0;
}

// A disabled ancestor disables the window too, unlike IsWindowEnabled, which reads the window's
// own bit.
bool enabledChain(HWND hwnd) {
  for (Window* w = window(hwnd); w; w = isChildWindow(*w) ? window(w->parent) : nullptr)
    if (w->style & WS_DISABLED) return false;
  return window(hwnd) != nullptr;
}

// Works with clientRectInTop in turns, climbing to the top-level window, whose rectangle starts at
// 0,0 on its own surface. If the parent's client area starts at (4,23), a child at (10,10) starts
// at (14,33).
RECT windowRectInTop(HWND hwnd) {
  Window* w = window(hwnd);
  if (!w) return RECT{0, 0, 0, 0};
  if (!isChildWindow(*w)) return RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
  RECT pc = clientRectInTop(w->parent);
  return rectOffset(w->rect, pc.left, pc.top);
}

RECT clientRectInTop(HWND hwnd) {
  Window* w = window(hwnd);
  if (!w) return RECT{0, 0, 0, 0};
  RECT wr = windowRectInTop(hwnd);
  // The client rectangle is stored relative to the window's corner, so that corner is all that has
  // to be added.
  return rectOffset(w->client, wr.left, wr.top);
}

POINT topOrigin(HWND top) {
  Window* w = window(top);
  return w ? POINT{w->rect.left, w->rect.top} : POINT{0, 0};
}

// Starts with the whole rectangle, then climbs: each ancestor's client area limits it, and
// siblings lying above are cut out where the clip style asks for it. Hidden windows get an empty
// region. Other top-level windows are not subtracted, since each has its own surface.
Region visibleRegion(HWND hwnd, bool clientOnly) {
  Window* w = window(hwnd);
  if (!w || !visibleChain(hwnd)) return Region();
  Region r(clientOnly ? clientRectInTop(hwnd) : windowRectInTop(hwnd));
  for (Window* x = w; isChildWindow(*x);) {
    Window* p = window(x->parent);
    if (!p) break;
    r.intersect(clientRectInTop(p->handle));
    if (x->style & WS_CLIPSIBLINGS) {
      for (HWND s : p->children) {
        // The list runs from the top down, so the siblings before this one cover it and those
        // after it don't.
        if (s == x->handle) break;
        Window* sw = window(s);
        // Testing WS_VISIBLE is enough here: visibleChain has already shown that the common parent
        // isn't minimised.
        if (sw && (sw->style & WS_VISIBLE)) r.subtract(windowRectInTop(s));
      }
    }
    x = p;
  }
  if (w->style & WS_CLIPCHILDREN)
    for (HWND c : w->children) {
      Window* cw = window(c);
      // Children of a minimised window are not shown, so they must not cut holes in the icon drawn
      // there.
      if (cw && shownChild(*cw)) r.subtract(windowRectInTop(c));
    }
  return r;
}

void windowSurfaceTouched(HWND hwnd) {
  // Drawing in a child lands on the top-level window's surface, so the mark goes there for
  // presentDirty to find.
  if (Window* t = window(topLevelOf(hwnd))) t->surfaceDirty = true;
}

// Lets the window procedure shrink the window rectangle to its client area, then stores the result
// relative to the window's corner. For a window at (100,50), an answer starting at (104,73) is
// stored as starting at (4,23).
void recalcClient(HWND hwnd) {
  Window* w = window(hwnd);
  if (!w) return;
  RECT r = w->rect;
  SendMessage(hwnd, WM_NCCALCSIZE, 0, reinterpret_cast<LPARAM>(&r));
  w = window(hwnd);
  if (!w) return;
  // A frame larger than the window can leave the edges crossed; the client area then becomes empty
  // instead of negative.
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  w->client = rectOffset(r, -w->rect.left, -w->rect.top);
}

// The hooks start out null, so test a hook before calling it, as CreateWindowEx does.
NonClientHooks& nonClientHooks() {
  static NonClientHooks h;
  return h;
}

// Moves and sizes a window, sends what the change means, and repaints what it exposes.
bool placeWindow(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  Window* w = window(hwnd);
  if (!w) return false;
  WINDOWPOS pos{hwnd, insertAfter, x, y, std::max(cx, 0), std::max(cy, 0), flags};
  // With SWP_NOMOVE or SWP_NOSIZE the caller's numbers are ignored and the present ones filled in,
  // so the message below carries a full rectangle.
  if (flags & SWP_NOMOVE) {
    pos.x = w->rect.left;
    pos.y = w->rect.top;
  }
  if (flags & SWP_NOSIZE) {
    pos.cx = w->rect.right - w->rect.left;
    pos.cy = w->rect.bottom - w->rect.top;
  }
  // The handler may edit pos; the new rectangle is built from it afterwards. It may also destroy
  // the window, so w is fetched again.
  SendMessage(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  if (!(w = window(hwnd))) return false;
  RECT old = w->rect;
  bool wasVisible = w->style & WS_VISIBLE;
  RECT next{pos.x, pos.y, pos.x + pos.cx, pos.y + pos.cy};
  bool moved = next.left != old.left || next.top != old.top;
  bool sized = (next.right - next.left) != (old.right - old.left) ||
               (next.bottom - next.top) != (old.bottom - old.top);
  // Records what did not really change, so receivers of WM_WINDOWPOSCHANGED can tell a true move
  // or resize from a call that repeated the old numbers.
  if (!moved) pos.flags |= SWP_NOMOVE;
  if (!sized) pos.flags |= SWP_NOSIZE;
  // Uses the old rectangle, because that is the part of the parent being uncovered. Top-level
  // windows have no parent surface to repaint.
  if (wasVisible && (moved || sized || (flags & SWP_HIDEWINDOW)) && isChildWindow(*w))
    exposeInParent(hwnd, old);
  w->rect = next;
  if (!(flags & SWP_NOZORDER)) {
    auto& list = siblingsOf(*w);
    // Taken out first so that the handle can't appear twice and the search below sees the
    // remaining order.
    removeFromList(list, hwnd);
    if (insertAfter == HWND_BOTTOM) list.push_back(hwnd);
    else if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST)
      list.insert(list.begin(), hwnd);
    else {
      auto it = std::find(list.begin(), list.end(), insertAfter);
      // The list is topmost first, so "after" means just beneath: in A, B, C, placing C after A
      // gives A, C, B. An insertAfter that isn't a sibling puts the window at the bottom.
      list.insert(it == list.end() ? list.end() : it + 1, hwnd);
    }
  }
  if (flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
  if (flags & SWP_HIDEWINDOW) w->style &= ~WS_VISIBLE;
  // Comes after the new rectangle and style are stored, since the client area is computed from
  // them. It sends a message, hence the new lookup that follows.
  if (sized || (flags & SWP_FRAMECHANGED)) recalcClient(hwnd);
  if (!(w = window(hwnd))) return false;
  if (!isChildWindow(*w)) {
    // The surface covers the whole window, frame included, and gets its new size before the back
    // end is told of the move or shown the window.
    w->surface.resize(next.right - next.left, next.bottom - next.top, 0xFFFFFF);
    if (moved || sized) backend().windowMoved(hwnd);
    if (flags & SWP_SHOWWINDOW) backend().windowShown(hwnd, true);
    if (flags & SWP_HIDEWINDOW) backend().windowShown(hwnd, false);
  }
  bool visible = w->style & WS_VISIBLE;
  // A change of z-order alone also repaints, because parts that were covered may now be in view.
  // SWP_NOREDRAW suppresses this.
  if (visible && (moved || sized || (flags & (SWP_SHOWWINDOW | SWP_FRAMECHANGED)) ||
                  !(flags & SWP_NOZORDER)) && !(flags & SWP_NOREDRAW)) {
    // ncDirty asks for the frame; the invalidate call covers the client area and the children.
    w->ncDirty = true;
    invalidate(hwnd, nullptr, true, true);
  }
  SendMessage(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  return true;
}

}  // namespace kx

using namespace kx;

ATOM WINAPI RegisterClass(const WNDCLASS* wc) {
  if (!wc || !wc->lpszClassName || !wc->lpfnWndProc) return 0;
  // Registering a name twice fails and leaves the first class as it was.
  if (findClass(wc->lpszClassName)) return 0;
  auto cls = std::make_shared<WindowClass>();
  cls->name = wc->lpszClassName;
  cls->style = wc->style;
  cls->proc = wc->lpfnWndProc;
  // Negative counts become 0 and large ones stop at 4096, so the sizes are fit for the allocations
  // made from them.
  cls->clsExtra = std::clamp(wc->cbClsExtra, 0, 4096);
  cls->wndExtra = std::clamp(wc->cbWndExtra, 0, 4096);
  cls->instance = wc->hInstance;
  cls->icon = wc->hIcon;
  cls->cursor = wc->hCursor;
  cls->background = wc->hbrBackground;
  // A menu given by number is stored as text, such as "#7", the form the loadClassMenu hook takes.
  if (wc->lpszMenuName)
    cls->menuName = IS_INTRESOURCE(wc->lpszMenuName)
                        ? numberedName(wc->lpszMenuName)
                        : std::string(wc->lpszMenuName);
  cls->extra.assign(size_t(cls->clsExtra), 0);
  userState().classes[lowerName(wc->lpszClassName)] = cls;
  return ATOM(userState().classes.size() + 0xC000);
}

// Removes the name from the table. Existing windows share ownership of the class, so they go on
// working with it.
BOOL WINAPI UnregisterClass(LPCSTR className, HINSTANCE) {
  if (!className || IS_INTRESOURCE(className)) return FALSE;
  return userState().classes.erase(lowerName(className)) > 0;
}

BOOL WINAPI GetClassInfo(HINSTANCE, LPCSTR className, WNDCLASS* wc) {
  auto cls = findClass(className);
  if (!cls || !wc) return FALSE;
  wc->style = cls->style;
  wc->lpfnWndProc = cls->proc;
  wc->cbClsExtra = cls->clsExtra;
  wc->cbWndExtra = cls->wndExtra;
  wc->hInstance = cls->instance;
  wc->hIcon = cls->icon;
  wc->hCursor = cls->cursor;
  wc->hbrBackground = cls->background;
  wc->lpszMenuName = nullptr;
  // The caller's own pointer is handed back, so it is good for as long as the caller's string is.
  wc->lpszClassName = className;
  return TRUE;
}

int WINAPI GetClassName(HWND hwnd, LPSTR buffer, int bufferSize) {
  Window* w = window(hwnd);
  if (!w || !buffer || bufferSize <= 0) return 0;
  // Long names are cut to leave room for the closing zero; the return value doesn't count that
  // zero.
  int n = std::min(int(w->cls->name.size()), bufferSize - 1);
  std::memcpy(buffer, w->cls->name.data(), size_t(n));
  buffer[n] = 0;
  return n;
}

// The GCW_ offsets select stored fields, and other offsets read the class's extra bytes. An offset
// outside them yields 0.
WORD WINAPI GetClassWord(HWND hwnd, int offset) {
  Window* w = window(hwnd);
  if (!w) return 0;
  WindowClass& c = *w->cls;
  switch (offset) {
    case GCW_HBRBACKGROUND: return c.background;
    case GCW_HCURSOR: return c.cursor;
    case GCW_HICON: return c.icon;
    case GCW_HMODULE: return c.instance;
    case GCW_CBWNDEXTRA: return WORD(c.wndExtra);
    case GCW_CBCLSEXTRA: return WORD(c.clsExtra);
    case GCW_STYLE: return WORD(c.style);
    default: {
      WORD v = 0;
      readExtra(c.extra, offset, v);
      return v;
    }
  }
}

// The class is shared, so a change shows in all its windows. Fields without a case here, such as
// the extra-byte counts, have negative offsets that writeExtra refuses; the result is then 0 and
// nothing changes.
WORD WINAPI SetClassWord(HWND hwnd, int offset, WORD value) {
  Window* w = window(hwnd);
  if (!w) return 0;
  WindowClass& c = *w->cls;
  WORD old = GetClassWord(hwnd, offset);
  switch (offset) {
    case GCW_HBRBACKGROUND: c.background = value; break;
    case GCW_HCURSOR: c.cursor = value; break;
    case GCW_HICON: c.icon = value; break;
    case GCW_STYLE: c.style = value; break;
    default:
      if (!writeExtra(c.extra, offset, value)) return 0;
  }
  return old;
}

LONG WINAPI GetClassLong(HWND hwnd, int offset) {
  Window* w = window(hwnd);
  if (!w) return 0;
  // Negative offsets name the class fields, which are held as words; from 0 up the full LONG is
  // read from the extra bytes.
  if (offset < 0) return GetClassWord(hwnd, offset);
  LONG v = 0;
  readExtra(w->cls->extra, offset, v);
  return v;
}

LONG WINAPI SetClassLong(HWND hwnd, int offset, LONG value) {
  Window* w = window(hwnd);
  if (!w) return 0;
  if (offset < 0) return SetClassWord(hwnd, offset, WORD(value));
  LONG old = GetClassLong(hwnd, offset);
  // Zero means either that the old value was 0 or that the offset didn't fit, so a caller can't
  // tell the two apart.
  return writeExtra(w->cls->extra, offset, value) ? old : 0;
}

// Builds the desktop window on first use. It bypasses CreateWindowEx, so it receives no creation
// messages and isn't in the top-level list, which keeps it out of EnumWindows and FindWindow.
HWND WINAPI GetDesktopWindow(void) {
  if (!desktopHandle) {
    static bool registered = false;
    if (!registered) {
      WNDCLASS wc{};
      wc.lpfnWndProc = DesktopProc;
      wc.lpszClassName = "#32769";
      wc.hbrBackground = HBRUSH(COLOR_BACKGROUND + 1);
      RegisterClass(&wc);
      userState().classes["#32769"]->system = true;
      registered = true;
    }
    auto w = std::make_unique<Window>();
    w->cls = findClass("#32769");
    w->proc = DesktopProc;
    w->style = WS_VISIBLE;
    // The screen is measured once, when the desktop window is made.
    SIZE s = backend().screenSize();
    w->rect = RECT{0, 0, s.cx, s.cy};
    w->client = w->rect;
    desktopHandle = windows().add(std::move(w));
    // The handle is known only after the table has taken the window, so it is stored in a second
    // step.
    window(desktopHandle)->handle = desktopHandle;
  }
  return desktopHandle;
}

// Builds the window hidden, links it into the tree, then sends WM_NCCREATE, WM_NCCALCSIZE,
// WM_CREATE, WM_SIZE and WM_MOVE before it may be shown. Handlers can destroy the window at these
// points, so the handle is tested again and 0 returned if it has gone.
HWND WINAPI CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                           int y, int width, int height, HWND parent, HMENU menuOrId,
                           HINSTANCE inst, LPVOID param) {
  auto cls = findClass(className);
  if (!cls) return 0;
  // The desktop as parent means no parent; the second test keeps this from firing before the
  // desktop window exists.
  if (parent == desktopHandle && desktopHandle) parent = 0;
  bool child = style & WS_CHILD;
  if (child && !window(parent)) return 0;
  if (parent && !window(parent)) return 0;
  auto w = std::make_unique<Window>();
  w->cls = cls;
  w->proc = cls->proc;
  // Visibility is held back so that ShowWindow at the end sees a hidden window and goes through
  // the full showing steps.
  w->style = style & ~WS_VISIBLE;
  w->exStyle = exStyle;
  w->text = windowName ? windowName : "";
  w->instance = inst;
  w->extra.assign(size_t(cls->wndExtra), 0);
  // The menuOrId argument has two meanings: a child's control id, or a top-level window's menu.
  // Without a menu, a top-level window falls back on the one its class names.
  if (child) {
    w->parent = parent;
    w->id = menuOrId;
  } else {
    // Ownership is between top-level windows, so a child passed as parent stands for the top-level
    // window containing it.
    w->owner = topLevelOf(parent);
    w->menu = menuOrId;
    if (!w->menu && !cls->menuName.empty() && nonClientHooks().loadClassMenu)
      w->menu = nonClientHooks().loadClassMenu(inst, cls->menuName);
  }
  SIZE screen = backend().screenSize();
  if (x == CW_USEDEFAULT) {
    if (child) {
      x = y = 0;
    } else {
      int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
      // With a step of 24 the windows start at 20, 44 and so on up to 188; the ninth is back at
      // 20.
      x = y = 20 + step * (defaultCascade++ % 8);
    }
  }
  // The default is chosen by the width alone, and the height passed in is then ignored. On an 800
  // by 600 screen a top-level window gets 600 by 450, a child 0 by 0.
  if (width == CW_USEDEFAULT) {
    width = child ? 0 : screen.cx * 3 / 4;
    height = child ? 0 : screen.cy * 3 / 4;
  }
  w->rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
  HWND h = windows().add(std::move(w));
  if (!h) return 0;
  Window* nw = window(h);
  nw->handle = h;
  // A new child goes to the bottom of its siblings, a new top-level window to the top of the list.
  if (child) window(parent)->children.push_back(h);
  else userState().topLevels.insert(userState().topLevels.begin(), h);
  if (!child) nw->surface.resize(std::max(width, 0), std::max(height, 0), 0xFFFFFF);

  // Carries the position and size after defaults were resolved, but the style as the caller gave
  // it, WS_VISIBLE included.
  CREATESTRUCT cs{param, inst, menuOrId, parent, height, width, y, x, LONG(style), windowName,
                  className, exStyle};
  // Answering 0 here, or -1 to WM_CREATE below, cancels the creation. DestroyWindow then undoes
  // the links, so the procedure also receives the destroy messages.
  if (!SendMessage(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    DestroyWindow(h);
    return 0;
  }
  // Must run before WM_CREATE, so that a handler asking for the client rectangle gets the real
  // one.
  recalcClient(h);
  if (!window(h)) return 0;
  if (SendMessage(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(h);
    return 0;
  }
  if (!(nw = window(h))) return 0;
  RECT c = nw->client;
  SendMessage(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.right - c.left, c.bottom - c.top));
  if (!(nw = window(h))) return 0;
  // WM_MOVE reports the corner of the client area, not of the window, so the client offset is
  // added.
  SendMessage(h, WM_MOVE, 0, MAKELPARAM(nw->rect.left + nw->client.left, nw->rect.top + nw->client.top));
  if (!(nw = window(h))) return 0;
  if (child && !(exStyle & WS_EX_NOPARENTNOTIFY))
    SendMessage(parent, WM_PARENTNOTIFY, WM_CREATE, MAKELPARAM(h, nw->id));
  if (!window(h)) return 0;
  if (style & WS_MAXIMIZE) ShowWindow(h, (style & WS_VISIBLE) ? SW_SHOWMAXIMIZED : SW_MAXIMIZE);
  else if (style & WS_MINIMIZE) ShowWindow(h, (style & WS_VISIBLE) ? SW_SHOWMINIMIZED : SW_MINIMIZE);
  else if (style & WS_VISIBLE) ShowWindow(h, SW_SHOW);
  // Showing sends messages as well, so the window may have gone by now.
  return window(h) ? h : 0;
}

HWND WINAPI CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                         int height, HWND parent, HMENU menuOrId, HINSTANCE inst, LPVOID param) {
  return CreateWindowEx(0, className, windowName, style, x, y, width, height, parent, menuOrId,
                        inst, param);
}

// Hides the window, destroys the windows it owns, sends the destroy messages through the subtree,
// and then releases the handles. Handles stay valid during both message passes so that handlers
// can still query their windows. The desktop window is refused.
BOOL WINAPI DestroyWindow(HWND hwnd) {
  Window* w = window(hwnd);
  if (!w || hwnd == desktopHandle) return FALSE;
  // A handler that calls DestroyWindow again for a window already on its way out gets TRUE,
  // without a second round of messages.
  if (w->destroying) return TRUE;
  w->destroying = true;
  bool child = isChildWindow(*w);
  if (w->style & WS_VISIBLE) {
    if (child) exposeInParent(hwnd, w->rect);
    w->style &= ~WS_VISIBLE;
    if (!child) backend().windowShown(hwnd, false);
  }
  if (child && !(w->exStyle & WS_EX_NOPARENTNOTIFY))
    SendMessage(w->parent, WM_PARENTNOTIFY, WM_DESTROY, MAKELPARAM(hwnd, w->id));
  // Owned windows go first, then the window and its subtree.
  std::vector<HWND> owned;
  // Gathered first, because destroying an owned window removes it from the list being walked.
  for (HWND t : userState().topLevels)
    if (Window* o = window(t); o && o->owner == hwnd) owned.push_back(t);
  for (HWND o : owned) DestroyWindow(o);
  std::vector<HWND> subtree;
  collectSubtree(hwnd, subtree);
  UserState& st = userState();
  // Noted now, since the active handle is cleared further down, before a successor is chosen.
  bool hadActive = std::find(subtree.begin(), subtree.end(), st.active) != subtree.end();
  for (HWND h : subtree) {
    // Marks the descendants too, so a parent's WM_DESTROY handler that destroys its children does
    // nothing twice.
    if (Window* x = window(h)) x->destroying = true;
    if (st.capture == h) st.capture = 0;
  }
  // WM_DESTROY goes to parents before children, while WM_NCDESTROY below runs backwards, so a
  // parent is told last. The lookups skip windows that a handler has removed.
  for (HWND h : subtree)
    if (window(h)) SendMessage(h, WM_DESTROY, 0, 0);
  for (HWND h : subtree)
    if (st.focus == h) st.focus = 0;
  for (auto it = subtree.rbegin(); it != subtree.rend(); ++it)
    if (window(*it)) SendMessage(*it, WM_NCDESTROY, 0, 0);
  // Done while the handles still exist, so that no queued message or timer outlives its window.
  for (HWND h : subtree) {
    caretWindowGone(h);
    forgetWindowMessages(h);
  }
  if ((w = window(hwnd))) {
    // Unlinking the root is enough: the descendants' links sit in lists that vanish with their
    // parents.
    removeFromList(siblingsOf(*w), hwnd);
    if (!child) backend().windowDestroyed(hwnd);
  }
  for (HWND h : subtree) {
    if (st.active == h) st.active = 0;
    DragAcceptFiles(h, FALSE);
    windows().remove(h);
  }
  if (hadActive) {
    // Activate the owner, or else the next visible top-level window.
    HWND next = 0;
    // The list is topmost first, so this picks the highest window that is visible and enabled. The
    // destroyed one has already left the list.
    for (HWND t : st.topLevels)
      if (Window* o = window(t); o && (o->style & WS_VISIBLE) && !(o->style & WS_DISABLED)) {
        next = t;
        break;
      }
    if (next) SetActiveWindow(next);
  }
  return TRUE;
}

BOOL WINAPI IsWindow(HWND hwnd) {
  return window(hwnd) != nullptr;
}

// True at any depth below parent, but a window is not its own child. The climb ends at the
// top-level window, so owned windows don't count.
BOOL WINAPI IsChild(HWND parent, HWND hwnd) {
  for (Window* w = window(hwnd); w && isChildWindow(*w); w = window(w->parent))
    if (w->parent == parent) return TRUE;
  return FALSE;
}

HWND WINAPI GetParent(HWND hwnd) {
  Window* w = window(hwnd);
  if (!w) return 0;
  // A top-level window reports its owner here; use isChildWindow when the difference matters.
  return isChildWindow(*w) ? w->parent : w->owner;
}

// Moves a child to another parent and makes it the topmost child there. Its rectangle keeps its
// numbers, which now count from the new parent's client area.
HWND WINAPI SetParent(HWND child, HWND newParent) {
  Window* w = window(child);
  // Moving a window into itself or its own descendant is refused, since it would form a ring that
  // the loops climbing to the top-level window could not leave.
  if (!w || !isChildWindow(*w) || !window(newParent) || child == newParent ||
      IsChild(child, newParent))
    return 0;
  HWND old = w->parent;
  bool visible = w->style & WS_VISIBLE;
  // Must come before the move, while the rectangle still refers to the old parent.
  if (visible) exposeInParent(child, w->rect);
  removeFromList(window(old)->children, child);
  w->parent = newParent;
  window(newParent)->children.insert(window(newParent)->children.begin(), child);
  if (visible) invalidate(child, nullptr, true, true);
  return old;
}

HWND WINAPI GetWindow(HWND hwnd, UINT relation) {
  Window* w = window(hwnd);
  if (!w) return 0;
  if (relation == GW_CHILD) return w->children.empty() ? 0 : w->children.front();
  if (relation == GW_OWNER) return isChildWindow(*w) ? 0 : w->owner;
  auto& list = siblingsOf(*w);
  auto it = std::find(list.begin(), list.end(), hwnd);
  if (it == list.end()) return 0;
  switch (relation) {
    case GW_HWNDFIRST: return list.front();
    case GW_HWNDLAST: return list.back();
    // The next window lies beneath this one and the previous lies above; at either end the answer
    // is 0.
    case GW_HWNDNEXT: return it + 1 == list.end() ? 0 : *(it + 1);
    case GW_HWNDPREV: return it == list.begin() ? 0 : *(it - 1);
    default: return 0;
  }
}

HWND WINAPI GetTopWindow(HWND parent) {
  if (!parent || parent == desktopHandle)
    return userState().topLevels.empty() ? 0 : userState().topLevels.front();
  return GetWindow(parent, GW_CHILD);
}

HWND WINAPI GetNextWindow(HWND hwnd, UINT relation) { return GetWindow(hwnd, relation); }

HWND WINAPI FindWindow(LPCSTR className, LPCSTR windowName) {
  // Own windows are tried from the top down before other instances are asked. A null argument
  // matches anything; class names ignore case, while titles must match exactly.
  for (HWND t : userState().topLevels) {
    Window* w = window(t);
    if (!w) continue;
    if (className && !IS_INTRESOURCE(className) && lowerName(className) != lowerName(w->cls->name.c_str()))
      continue;
    if (windowName && w->text != windowName) continue;
    return t;
  }
  return KxFindOtherInstanceWindow(className, windowName);
}

BOOL WINAPI EnumWindows(WNDENUMPROC proc, LPARAM param) {
  // Works on a copy because the callback may create, destroy or reorder windows. Those destroyed
  // meanwhile are skipped.
  std::vector<HWND> list = userState().topLevels;
  for (HWND h : list)
    if (window(h) && !proc(h, param)) return FALSE;
  return TRUE;
}

BOOL WINAPI EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM param) {
  std::vector<HWND> all;
  collectSubtree(parent, all);
  // Entry 0 is the parent itself. The rest are descendants at all depths, not just direct
  // children.
  for (size_t i = 1; i < all.size(); ++i)
    if (window(all[i]) && !proc(all[i], param)) return FALSE;
  return TRUE;
}

// The point is in the parent's client coordinates. Outside the client area gives 0, inside but on
// no shown child gives the parent; grandchildren are not searched.
HWND WINAPI ChildWindowFromPoint(HWND parent, POINT pt) {
  Window* p = window(parent);
  if (!p) return 0;
  RECT c{0, 0, p->client.right - p->client.left, p->client.bottom - p->client.top};
  if (!PtInRect(&c, pt)) return 0;
  for (HWND h : p->children) {
    Window* w = window(h);
    if (w && shownChild(*w) && PtInRect(&w->rect, pt)) return h;
  }
  return parent;
}

HWND WINAPI WindowFromPoint(POINT pt) {
  // Another program's window may lie over ours, so the back end is asked first.
  if (HWND foreign = backend().foreignWindowAt(pt)) return foreign;
  return ownWindowFromPoint(pt);
}

// Takes the topmost visible top-level window holding the point, then descends through the topmost
// shown child at each level until none contains it.
HWND kx::ownWindowFromPoint(POINT pt) {
  for (HWND t : userState().topLevels) {
    Window* w = window(t);
    if (!w || !(w->style & WS_VISIBLE) || !PtInRect(&w->rect, pt)) continue;
    HWND h = t;
    for (;;) {
      Window* cur = window(h);
      POINT local = pt;
      ScreenToClient(h, &local);
      HWND next = 0;
      RECT c{0, 0, cur->client.right - cur->client.left, cur->client.bottom - cur->client.top};
      // A point on the frame or caption belongs to this window, so the search doesn't go on into
      // its children.
      if (!PtInRect(&c, local)) break;
      for (HWND ch : cur->children) {
        Window* cw = window(ch);
        if (cw && shownChild(*cw) && PtInRect(&cw->rect, local)) {
          next = ch;
          break;
        }
      }
      if (!next) break;
      h = next;
    }
    return h;
  }
  return 0;
}

int WINAPI GetDlgCtrlID(HWND hwnd) {
  Window* w = window(hwnd);
  return w && isChildWindow(*w) ? w->id : 0;
}

// Known offsets read stored fields and the others the window's extra bytes, giving 0 when the
// value would not fit.
LONG WINAPI GetWindowLong(HWND hwnd, int offset) {
  Window* w = window(hwnd);
  if (!w) return 0;
  switch (offset) {
    case GWL_STYLE: return LONG(w->style);
    case GWL_EXSTYLE: return LONG(w->exStyle);
    case GWW_ID: return w->id;
    case GWW_HINSTANCE: return w->instance;
    case GWW_HWNDPARENT: return GetParent(hwnd);
    default: {
      LONG v = 0;
      readExtra(w->extra, offset, v);
      return v;
    }
  }
}

LONG WINAPI SetWindowLong(HWND hwnd, int offset, LONG value) {
  Window* w = window(hwnd);
  if (!w) return 0;
  LONG old = GetWindowLong(hwnd, offset);
  switch (offset) {
    case GWL_STYLE: {
      // WS_CHILD can't be changed this way, since the parent links depend on it. A change of
      // WS_VISIBLE goes through ShowWindow, so the messages and repainting happen; the other bits
      // are stored directly.
      DWORD keep = w->style & (WS_VISIBLE | WS_CHILD);
      w->style = (DWORD(value) & ~(WS_VISIBLE | WS_CHILD)) | keep;
      if ((DWORD(value) & WS_VISIBLE) != (keep & WS_VISIBLE)) ShowWindow(hwnd, (value & WS_VISIBLE) ? SW_SHOWNA : SW_HIDE);
      break;
    }
    case GWL_EXSTYLE: w->exStyle = DWORD(value); break;
    case GWW_ID: w->id = int(value); break;
    case GWW_HINSTANCE: w->instance = HINSTANCE(value); break;
    case GWW_HWNDPARENT:
      // Sets the owner of a top-level window. For a child this does nothing; SetParent moves
      // those.
      if (!isChildWindow(*w)) w->owner = HWND(value);
      break;
    default:
      if (!writeExtra(w->extra, offset, value)) return 0;
  }
  return old;
}

WORD WINAPI GetWindowWord(HWND hwnd, int offset) {
  Window* w = window(hwnd);
  if (!w) return 0;
  // Negative offsets go through the LONG version and keep the low 16 bits; others read two bytes
  // of the extra area.
  if (offset < 0) return WORD(GetWindowLong(hwnd, offset));
  WORD v = 0;
  readExtra(w->extra, offset, v);
  return v;
}

WORD WINAPI SetWindowWord(HWND hwnd, int offset, WORD value) {
  Window* w = window(hwnd);
  if (!w) return 0;
  if (offset < 0) return WORD(SetWindowLong(hwnd, offset, value));
  WORD old = GetWindowWord(hwnd, offset);
  return writeExtra(w->extra, offset, value) ? old : 0;
}

// Reads a pointer-sized value from the extra bytes, so the class must reserve sizeof(LPARAM) bytes
// from that offset. Too little room, or an unknown window, yields 0.
LPARAM WINAPI GetWindowPtr(HWND hwnd, int offset) {
  Window* w = window(hwnd);
  LPARAM v = 0;
  if (w) readExtra(w->extra, offset, v);
  return v;
}

LPARAM WINAPI SetWindowPtr(HWND hwnd, int offset, LPARAM value) {
  Window* w = window(hwnd);
  if (!w) return 0;
  LPARAM old = GetWindowPtr(hwnd, offset);
  return writeExtra(w->extra, offset, value) ? old : 0;
}

WNDPROC WINAPI GetWindowProc(HWND hwnd) {
  Window* w = window(hwnd);
  return w ? w->proc : nullptr;
}

// Replaces the procedure of this window alone, leaving the class and its other windows as they
// are. The old one is returned so that the new one can pass messages on to it.
WNDPROC WINAPI SetWindowProc(HWND hwnd, WNDPROC proc) {
  Window* w = window(hwnd);
  if (!w || !proc) return nullptr;
  WNDPROC old = w->proc;
  w->proc = proc;
  return old;
}

BOOL WINAPI SetProp(HWND hwnd, LPCSTR name, HANDLE data) {
  Window* w = window(hwnd);
  if (!w || !name) return FALSE;
  // Names ignore case, so setting "Data" and then "data" replaces the first value.
  w->props[lowerName(name)] = data;
  return TRUE;
}

HANDLE WINAPI GetProp(HWND hwnd, LPCSTR name) {
  Window* w = window(hwnd);
  if (!w || !name) return 0;
  auto it = w->props.find(lowerName(name));
  return it == w->props.end() ? 0 : it->second;
}

// Forgets the entry and returns its handle; whatever the handle refers to is not released here.
HANDLE WINAPI RemoveProp(HWND hwnd, LPCSTR name) {
  Window* w = window(hwnd);
  if (!w || !name) return 0;
  auto it = w->props.find(lowerName(name));
  if (it == w->props.end()) return 0;
  HANDLE v = it->second;
  w->props.erase(it);
  return v;
}

void WINAPI SetWindowText(HWND hwnd, LPCSTR text) {
  // Goes through the window procedure, so a control can handle its own text. Null is sent as an
  // empty text.
  SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""));
}

int WINAPI GetWindowText(HWND hwnd, LPSTR buffer, int bufferSize) {
  if (!buffer || bufferSize <= 0) return 0;
  // Emptied first, so the caller has a valid string even if the handler writes nothing.
  buffer[0] = 0;
  return int(SendMessage(hwnd, WM_GETTEXT, WPARAM(bufferSize), reinterpret_cast<LPARAM>(buffer)));
}

int WINAPI GetWindowTextLength(HWND hwnd) { return int(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0)); }

BOOL WINAPI IsWindowVisible(HWND hwnd) { return visibleChain(hwnd); }

// Returns whether the window was disabled before. A call that changes nothing returns early,
// without a message or a repaint.
BOOL WINAPI EnableWindow(HWND hwnd, BOOL enable) {
  Window* w = window(hwnd);
  if (!w) return FALSE;
  BOOL wasDisabled = (w->style & WS_DISABLED) != 0;
  if (bool(enable) == !wasDisabled) return wasDisabled;
  if (enable) w->style &= ~WS_DISABLED;
  else w->style |= WS_DISABLED;
  if (!enable) {
    UserState& st = userState();
    // Focus and mouse capture must not stay with a disabled window or anything inside it.
    if (st.focus == hwnd || IsChild(hwnd, st.focus)) SetFocus(0);
    if (st.capture == hwnd || IsChild(hwnd, st.capture)) ReleaseCapture();
  }
  SendMessage(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  // A control may look greyed; a top-level window looks the same (a message box disables its
  // owner, which need not repaint).
  if ((w = window(hwnd)) && isChildWindow(*w)) InvalidateRect(hwnd, nullptr, TRUE);
  return wasDisabled;
}

BOOL WINAPI IsWindowEnabled(HWND hwnd) {
  Window* w = window(hwnd);
  return w && !(w->style & WS_DISABLED);
}

BOOL WINAPI IsIconic(HWND hwnd) {
  Window* w = window(hwnd);
  return w && (w->style & WS_MINIMIZE);
}

BOOL WINAPI IsZoomed(HWND hwnd) {
  Window* w = window(hwnd);
  return w && (w->style & WS_MAXIMIZE);
}

// Turns the command into a target rectangle and a state, lets placeWindow apply them, then reports
// a change of state with WM_SIZE and may activate the window. The result is whether it was visible
// before.
BOOL WINAPI ShowWindow(HWND hwnd, int cmd) {
  Window* w = window(hwnd);
  if (!w) return FALSE;
  BOOL wasVisible = (w->style & WS_VISIBLE) != 0;
  bool child = isChildWindow(*w);
  if (cmd == SW_HIDE) {
    if (!wasVisible) return FALSE;
    SendMessage(hwnd, WM_SHOWWINDOW, FALSE, 0);
    placeWindow(hwnd, 0, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    UserState& st = userState();
    // Focus must leave a hidden window: a child hands it to its parent, a top-level window gives
    // it up.
    if (window(hwnd) && (st.focus == hwnd || IsChild(hwnd, st.focus))) {
      Window* hw = window(hwnd);
      SetFocus(child ? hw->parent : 0);
    }
    if (!child && st.active == hwnd) {
      st.active = 0;
      for (HWND t : st.topLevels)
        if (Window* o = window(t); o && t != hwnd && (o->style & WS_VISIBLE)) {
          SetActiveWindow(t);
          break;
        }
    }
    return TRUE;
  }
  RECT target = w->rect;
  DWORD state = w->style & (WS_MINIMIZE | WS_MAXIMIZE);
  DWORD newState = state;
  switch (cmd) {
    case SW_SHOWMAXIMIZED: newState = WS_MAXIMIZE; break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE: newState = WS_MINIMIZE; break;
    case SW_RESTORE:
    case SW_SHOWNORMAL: newState = 0; break;
    default: break;
  }
  if (newState != state) {
    // Saved only when leaving the normal state. A window that goes from minimised to maximised
    // therefore keeps its original placement.
    if (!state) w->restored = w->rect;
    if (newState == WS_MAXIMIZE) {
      if (child) {
        Window* p = window(w->parent);
        RECT pc{0, 0, p->client.right - p->client.left, p->client.bottom - p->client.top};
        RECT adj = pc;
        // Widens the rectangle by the frame, so that the child's client area fills the parent's
        // and its borders fall outside the visible part.
        AdjustWindowRectEx(&adj, w->style & ~(WS_MINIMIZE | WS_MAXIMIZE), FALSE, w->exStyle);
        target = adj;
      } else {
        SIZE s = backend().screenSize();
        target = RECT{0, 0, s.cx, s.cy};
      }
    } else if (newState == WS_MINIMIZE) {
      int cx = GetSystemMetrics(SM_CXICON) + 4, cy = GetSystemMetrics(SM_CYICON) + 4;
      if (child) {
        Window* p = window(w->parent);
        int ph = p->client.bottom - p->client.top;
        // A minimised child sits in the parent's lower left corner: with a client height of 400
        // and a 32-pixel icon it covers (0,364) to (36,400). A top-level window shrinks at its
        // present corner.
        target = RECT{0, ph - cy, cx, ph};
      } else {
        target = RECT{w->rect.left, w->rect.top, w->rect.left + cx, w->rect.top + cy};
      }
    } else {
      target = w->restored;
    }
    w->style = (w->style & ~(WS_MINIMIZE | WS_MAXIMIZE)) | newState;
  }
  // SWP_FRAMECHANGED has the client area computed again even when the size stays the same, as the
  // frame can differ between states.
  UINT flags = SWP_NOZORDER | SWP_FRAMECHANGED;
  if (!wasVisible) {
    SendMessage(hwnd, WM_SHOWWINDOW, TRUE, 0);
    flags |= SWP_SHOWWINDOW;
  }
  if (!window(hwnd)) return wasVisible;
  placeWindow(hwnd, 0, target.left, target.top, target.right - target.left,
              target.bottom - target.top, flags);
  if (!(w = window(hwnd))) return wasVisible;
  if (newState != state) {
    RECT c = w->client;
    SendMessage(hwnd, WM_SIZE,
                newState == WS_MAXIMIZE ? SIZE_MAXIMIZED : newState == WS_MINIMIZE ? SIZE_MINIMIZED : SIZE_RESTORED,
                MAKELPARAM(c.right - c.left, c.bottom - c.top));
  }
  // These commands leave the active window as it is; children are not activated here either.
  bool activate = cmd != SW_SHOWNOACTIVATE && cmd != SW_SHOWNA && cmd != SW_SHOWMINNOACTIVE &&
                  cmd != SW_MINIMIZE;
  if (!child && activate && window(hwnd)) SetActiveWindow(hwnd);
  return wasVisible;
}

BOOL WINAPI CloseWindow(HWND hwnd) { return ShowWindow(hwnd, SW_MINIMIZE), TRUE; }
BOOL WINAPI OpenIcon(HWND hwnd) { return ShowWindow(hwnd, SW_RESTORE), TRUE; }

BOOL WINAPI SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  Window* w = window(hwnd);
  if (!w) return FALSE;
  // WM_SHOWWINDOW goes out before the change, and just when visibility will really switch.
  if (flags & SWP_SHOWWINDOW) {
    if (!(w->style & WS_VISIBLE)) SendMessage(hwnd, WM_SHOWWINDOW, TRUE, 0);
  } else if (flags & SWP_HIDEWINDOW) {
    if (w->style & WS_VISIBLE) SendMessage(hwnd, WM_SHOWWINDOW, FALSE, 0);
  }
  if (!placeWindow(hwnd, insertAfter, x, y, cx, cy, flags)) return FALSE;
  w = window(hwnd);
  // placeWindow reorders the list kept here; the back end must be told separately to raise the
  // window on the host screen.
  if (w && !isChildWindow(*w) && !(flags & SWP_NOZORDER) && (w->style & WS_VISIBLE))
    backend().windowRaised(hwnd);
  if (w && !isChildWindow(*w) && (flags & SWP_SHOWWINDOW) && !(flags & SWP_NOACTIVATE))
    SetActiveWindow(hwnd);
  return TRUE;
}

void WINAPI MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  SetWindowPos(hwnd, 0, x, y, width, height,
               SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

void WINAPI BringWindowToTop(HWND hwnd) { SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

BOOL WINAPI GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* p) {
  Window* w = window(hwnd);
  if (!w || !p) return FALSE;
  p->length = sizeof(*p);
  p->flags = 0;
  // Hidden outranks the other states, so a hidden minimised window reports SW_HIDE.
  p->showCmd = !(w->style & WS_VISIBLE) ? SW_HIDE
               : (w->style & WS_MINIMIZE) ? SW_SHOWMINIMIZED
               : (w->style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED
                                          : SW_SHOWNORMAL;
  p->ptMinPosition = POINT{-1, -1};
  p->ptMaxPosition = POINT{-1, -1};
  // While minimised or maximised, rect holds the temporary placement and restored the normal one.
  p->rcNormalPosition = (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) ? w->restored : w->rect;
  return TRUE;
}

BOOL WINAPI SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* p) {
  Window* w = window(hwnd);
  if (!w || !p) return FALSE;
  const RECT& r = p->rcNormalPosition;
  // In these states the rectangle is just remembered, and ShowWindow applies it when the window
  // returns to normal; otherwise the window moves at once.
  if (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) w->restored = r;
  else SetWindowPos(hwnd, 0, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(hwnd, int(p->showCmd));
  return TRUE;
}

void WINAPI GetWindowRect(HWND hwnd, LPRECT rect) {
  if (!rect) return;
  Window* w = window(hwnd);
  if (!w) {
    *rect = RECT{0, 0, 0, 0};
    return;
  }
  // Surface coordinates plus the top-level window's corner give screen coordinates, for a child at
  // any depth.
  RECT r = windowRectInTop(hwnd);
  POINT o = topOrigin(topLevelOf(hwnd));
  *rect = rectOffset(r, o.x, o.y);
}

void WINAPI GetClientRect(HWND hwnd, LPRECT rect) {
  if (!rect) return;
  Window* w = window(hwnd);
  *rect = w ? RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top}
            : RECT{0, 0, 0, 0};
}

// With the client area at (4,23) on the surface and the top-level window at (100,50), the point
// (10,10) becomes (114,83). An unknown window leaves the point unchanged.
void WINAPI ClientToScreen(HWND hwnd, LPPOINT point) {
  if (!point || !window(hwnd)) return;
  RECT c = clientRectInTop(hwnd);
  POINT o = topOrigin(topLevelOf(hwnd));
  point->x += c.left + o.x;
  point->y += c.top + o.y;
}

void WINAPI ScreenToClient(HWND hwnd, LPPOINT point) {
  if (!point || !window(hwnd)) return;
  RECT c = clientRectInTop(hwnd);
  POINT o = topOrigin(topLevelOf(hwnd));
  point->x -= c.left + o.x;
  point->y -= c.top + o.y;
}

// Converts through screen coordinates. A window of 0, or the desktop, stands for the screen
// itself, so that half of the conversion is skipped.
void WINAPI MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  for (UINT i = 0; i < count; ++i) {
    if (from && from != desktopHandle) ClientToScreen(from, &points[i]);
    if (to && to != desktopHandle) ScreenToClient(to, &points[i]);
  }
}
