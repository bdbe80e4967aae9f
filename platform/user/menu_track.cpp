// Menu bars and pop-ups on the screen: their layout and look, the system menu, and the loop
// that follows the mouse and the keys while a menu is open.
#include <algorithm>
#include <cctype>
#include <unordered_map>

#include "platform/user/controls/control.h"
#include "platform/user/menu_items.h"
#include "platform/user/window.h"

namespace kx {
namespace {

// Lays out and paints menu bars and pop-ups, runs the modal loop that follows input while a menu
// is open, and builds system menus. Control enters through menuCommand, hooked into the non-client
// code by Registration, or through TrackPopupMenu; both use a Tracker, whose run method turns
// messages into highlights, opened or closed pop-ups and at last a command id. The callers post
// that id to a window. The bar highlight sits in file-wide variables and each pop-up's state in
// popupViews, where painting can reach them without the Tracker. WM_INITMENUPOPUP goes out before
// a pop-up is laid out.
const int kBarPad = 8;      // space left and right of a bar item's text
const int kPopupMargin = 18; // room for the check mark and for the submenu arrow
const int kSeparator = 8;
const UINT MSGF_MENU = 2;

HFONT menuFont() { return HFONT(GetStockObject(SYSTEM_FONT)); }

struct TextSize {
  int label = 0;  // before the tab
  int accel = 0;  // after it
  int height = 0;
};

// Splits the text at its first tab and measures both halves. For "&Save\tCtrl+S" the label is
// measured with prefix handling, so the ampersand adds no width, while the accelerator uses
// DT_NOPREFIX and counts every character. Without a tab, find gives npos, substr takes the whole
// text and accel stays 0.
TextSize measure(HDC hdc, const std::string& text) {
  TextSize s;
  size_t tab = text.find('\t');
  RECT r{0, 0, 0, 0};
  std::string label = text.substr(0, tab);
  DrawText(hdc, label.c_str(), -1, &r, DT_SINGLELINE | DT_CALCRECT);
  s.label = r.right - r.left;
  s.height = r.bottom - r.top;
  if (tab != std::string::npos) {
    RECT a{0, 0, 0, 0};
    std::string acc = text.substr(tab + 1);
    DrawText(hdc, acc.c_str(), -1, &a, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
    s.accel = a.right - a.left;
  }
  return s;
}

int itemHeight(HDC hdc) { return fontHeight(hdc) + 4; }

// Where each bar item is, in the bar's coordinates (origin at the bar's corner).
std::vector<RECT> layOutBar(HDC hdc, const Menu& m, int width) {
  std::vector<RECT> out;
  int rowH = GetSystemMetrics(SM_CYMENU);
  int x = 0, y = 0;
  // Stays at the item count when no item has MF_HELP, which turns the right alignment below off.
  size_t helpFrom = m.items.size();
  for (size_t i = 0; i < m.items.size(); ++i)
    if (m.items[i].flags & MF_HELP) {
      helpFrom = i;
      break;
    }
  for (size_t i = 0; i < m.items.size(); ++i) {
    const MenuItem& it = m.items[i];
    int w = (it.flags & MF_BITMAP) ? GetSystemMetrics(SM_CXSIZE) + 2 : measure(hdc, it.text).label + 2 * kBarPad;
    // The test x > 0 keeps an item wider than the bar from leaving an empty row before it. With
    // width 200 and items of 90, 80 and 60, the first two end at 170; 170 + 60 exceeds 200, so the
    // third starts a new row at x 0.
    if (x > 0 && (x + w > width || (it.flags & (MF_MENUBREAK | MF_MENUBARBREAK)))) {
      x = 0;
      y += rowH;
    }
    out.push_back(RECT{x, y, x + w, y + rowH});
    x += w;
  }
  // Items from the first help item on sit at the right end of their row.
  if (helpFrom < m.items.size()) {
    // In a bar 300 wide whose last item ends at 220, the shift is 80. Help items that wrapped onto
    // an earlier row stay put, and a last item reaching past the bar gives a negative shift, which
    // is ignored.
    int shift = width - out.back().right;
    for (size_t i = helpFrom; i < out.size(); ++i)
      if (out[i].top == out.back().top && shift > 0) OffsetRect(&out[i], shift, 0);
  }
  return out;
}

// Lays the bar out on a screen DC to learn how many rows it wraps to at this width. The extra
// pixel is the line that paintBar draws along the bottom, so the two must change together. The
// early return for an empty menu also keeps rects.back() from being called on an empty vector.
int barHeight(HWND hwnd, int width) {
  Window* w = window(hwnd);
  Menu* m = w ? menuOf(w->menu) : nullptr;
  int rowH = GetSystemMetrics(SM_CYMENU);
  if (!m || m->items.empty()) return rowH + 1;
  HDC hdc = GetDC(0);
  HGDIOBJ old = SelectObject(hdc, menuFont());
  auto rects = layOutBar(hdc, *m, width);
  SelectObject(hdc, old);
  ReleaseDC(0, hdc);
  return rects.back().bottom + 1;
}

// Written by Tracker::setBar and read by paintBar, which can also run from a non-client paint
// while the loop is active. It counts only together with barOwner, so other windows' bars show no
// highlight.
int barSelection = -1;  // the bar item highlighted by the running loop
HWND barOwner = 0;

// The caller selects the font and fills the background, since the text is drawn transparently.
// accelX is the left edge of the text after the tab, in the same coordinates as r; for bar items
// paintBar passes r.right, which leaves that text a rectangle without width.
void drawItemText(HDC hdc, const MenuItem& it, RECT r, bool selected, bool bar, int accelX) {
  bool grayed = it.flags & (MF_GRAYED | MF_DISABLED);
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : (it.flags & MF_GRAYED) ? COLOR_GRAYTEXT : COLOR_MENUTEXT));
  (void)grayed;
  size_t tab = it.text.find('\t');
  std::string label = it.text.substr(0, tab);
  UINT fmt = DT_SINGLELINE | DT_VCENTER | (bar ? DT_CENTER : DT_LEFT);
  DrawText(hdc, label.c_str(), -1, &r, fmt);
  if (tab != std::string::npos) {
    std::string acc = it.text.substr(tab + 1);
    RECT a{accelX, r.top, r.right, r.bottom};
    DrawText(hdc, acc.c_str(), -1, &a, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
  }
}

// The handle is only compared here and never selected into a DC. Whatever is not kSysMenuBitmap
// gets the restore picture, so a further picture needs its own branch.
void drawMdiBitmap(HDC hdc, HBITMAP which, RECT r) {
  RECT b = r;
  InflateRect(&b, -1, -1);
  if (which == kSysMenuBitmap) {
    fillSolid(hdc, b, GetSysColor(COLOR_BTNFACE));
    frameTwoTone(hdc, b, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
    int cy = (b.top + b.bottom) / 2, cx = (b.left + b.right) / 2;
    RECT bar{cx - 4, cy - 1, cx + 4, cy + 2};
    fillSolid(hdc, bar, GetSysColor(COLOR_BTNHIGHLIGHT));
    frameTwoTone(hdc, RECT{bar.left - 1, bar.top - 1, bar.right + 1, bar.bottom + 1}, RGB(0, 0, 0), RGB(0, 0, 0));
  } else {
    RECT face = drawButtonFace(hdc, b, false, false);
    RECT upper{face.left, face.top, face.right, (face.top + face.bottom) / 2 + 1};
    RECT lower{face.left, (face.top + face.bottom) / 2 - 1, face.right, face.bottom};
    drawArrow(hdc, upper, Arrow::Up, RGB(0, 0, 0));
    drawArrow(hdc, lower, Arrow::Down, RGB(0, 0, 0));
  }
}

void paintBar(HWND hwnd, HDC hdc, const RECT& bar) {
  fillSolid(hdc, bar, GetSysColor(COLOR_MENU));
  fillSolid(hdc, RECT{bar.left, bar.bottom - 1, bar.right, bar.bottom}, GetSysColor(COLOR_WINDOWFRAME));
  Window* w = window(hwnd);
  Menu* m = w ? menuOf(w->menu) : nullptr;
  if (!m) return;
  HGDIOBJ old = SelectObject(hdc, menuFont());
  // Must use the same font and width as barHeight and the hit tests, or the drawn items and the
  // places that react to the mouse drift apart.
  auto rects = layOutBar(hdc, *m, bar.right - bar.left);
  for (size_t i = 0; i < rects.size(); ++i) {
    RECT r = rects[i];
    OffsetRect(&r, bar.left, bar.top);
    const MenuItem& it = m->items[i];
    bool selected = (barOwner == hwnd && int(i) == barSelection) || (it.flags & MF_HILITE);
    if (it.flags & MF_BITMAP) {
      drawMdiBitmap(hdc, it.bitmap, r);
      // A picture has no separate highlight colours, so selection inverts it after drawing.
      if (selected) InvertRect(hdc, &r);
      continue;
    }
    if (selected) fillSolid(hdc, r, GetSysColor(COLOR_HIGHLIGHT));
    drawItemText(hdc, it, r, selected, true, r.right);
  }
  SelectObject(hdc, old);
}

// ---------------------------------------------------------------------------------------------
// Pop-up windows

struct PopupView {
  HMENU menu = 0;
  int selected = -1;
  std::vector<RECT> rects;  // item rectangles, client coordinates
  int accelX = 0;
};
// Keyed by the pop-up's window. openPopupWindow adds the entry once the window exists, and
// WM_NCDESTROY removes it, so closing a pop-up needs no other cleanup.
std::unordered_map<HWND, PopupView> popupViews;

// Fills in the item rectangles and the window size from the widest label and the widest
// accelerator. With labels up to 60 and accelerators up to 40, width is 18 + 60 + 56 + 18 = 152,
// accelX is 95 and the window is 156 wide: one pixel of frame on each side and two of shadow. The
// menu handle must be valid, as m is used without a test.
void layOutPopup(PopupView& v, SIZE& size) {
  Menu* m = menuOf(v.menu);
  v.rects.clear();
  HDC hdc = GetDC(0);
  HGDIOBJ old = SelectObject(hdc, menuFont());
  int labelW = 0, accelW = 0, h = itemHeight(hdc);
  for (const MenuItem& it : m->items) {
    TextSize s = measure(hdc, it.text);
    labelW = std::max(labelW, s.label);
    accelW = std::max(accelW, s.accel);
  }
  SelectObject(hdc, old);
  ReleaseDC(0, hdc);
  int width = kPopupMargin + labelW + (accelW ? 16 + accelW : 0) + kPopupMargin;
  int y = 1;
  for (const MenuItem& it : m->items) {
    int ih = (it.flags & MF_SEPARATOR) ? kSeparator : h;
    v.rects.push_back(RECT{1, y, 1 + width, y + ih});
    y += ih;
  }
  v.accelX = 1 + kPopupMargin + labelW + 16;
  size = SIZE{width + 2 + 2, y + 1 + 2};  // frame, and a shadow of two pixels
}

void paintPopup(HWND hwnd, HDC hdc) {
  auto it = popupViews.find(hwnd);
  if (it == popupViews.end()) return;
  PopupView& v = it->second;
  Menu* m = menuOf(v.menu);
  RECT c;
  GetClientRect(hwnd, &c);
  RECT body{0, 0, c.right - 2, c.bottom - 2};
  fillSolid(hdc, body, GetSysColor(COLOR_MENU));
  frameTwoTone(hdc, body, GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_WINDOWFRAME));
  fillSolid(hdc, RECT{2, c.bottom - 2, c.right, c.bottom}, GetSysColor(COLOR_BTNSHADOW));
  fillSolid(hdc, RECT{c.right - 2, 2, c.right, c.bottom}, GetSysColor(COLOR_BTNSHADOW));
  if (!m) return;
  HGDIOBJ old = SelectObject(hdc, menuFont());
  // The rectangles date from when the pop-up opened, while the items are read now. Checking both
  // sizes keeps the loop in bounds if the owner adds or removes items meanwhile.
  for (size_t i = 0; i < m->items.size() && i < v.rects.size(); ++i) {
    const MenuItem& item = m->items[i];
    RECT r = v.rects[i];
    if (item.flags & MF_SEPARATOR) {
      int y = (r.top + r.bottom) / 2;
      fillSolid(hdc, RECT{r.left, y, r.right, y + 1}, GetSysColor(COLOR_WINDOWFRAME));
      continue;
    }
    bool sel = int(i) == v.selected;
    if (sel) fillSolid(hdc, r, GetSysColor(COLOR_HIGHLIGHT));
    COLORREF ink = GetSysColor(sel ? COLOR_HIGHLIGHTTEXT : (item.flags & MF_GRAYED) ? COLOR_GRAYTEXT : COLOR_MENUTEXT);
    if (item.flags & MF_CHECKED) {
      // A check mark: a short stroke down and a long one up.
      int x = r.left + 4, y = (r.top + r.bottom) / 2 - 1;
      for (int k = 0; k < 7; ++k) {
        // For k from 0 to 6 this gives 0, 1, 2, 1, 0, -1, -2: down for three columns, then up past
        // the starting height. The inner loop makes the stroke two pixels thick.
        int dy = k < 3 ? k : 4 - k;
        for (int t = 0; t < 2; ++t) SetPixel(hdc, x + k, y + dy + t, ink);
      }
    }
    RECT tr{r.left + kPopupMargin, r.top, r.right - kPopupMargin, r.bottom};
    drawItemText(hdc, item, tr, sel, false, v.accelX);
    if (item.flags & MF_POPUP) drawArrow(hdc, RECT{r.right - kPopupMargin, r.top, r.right - 4, r.bottom}, Arrow::Right, ink);
  }
  SelectObject(hdc, old);
}

LRESULT CALLBACK PopupMenuProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      paintPopup(hwnd, hdc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    // Reports the erase as done, which leaves all drawing to paintPopup and avoids a flash before
    // it.
    case WM_ERASEBKGND: return 1;
    // Clicking in a pop-up must not take activation away from the owner.
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_NCDESTROY: popupViews.erase(hwnd); return DefWindowProc(hwnd, msg, wParam, lParam);
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

HWND openPopupWindow(HMENU menu, HWND owner, POINT at, UINT align) {
  PopupView v;
  v.menu = menu;
  SIZE size;
  layOutPopup(v, size);
  SIZE screen{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (align & TPM_CENTERALIGN) at.x -= size.cx / 2;
  else if (align & TPM_RIGHTALIGN) at.x -= size.cx;
  // On a screen 640 wide, a pop-up 156 wide asked for at x 600 moves to 484. The inner max keeps
  // the upper bound from falling below 0 when the pop-up is larger than the screen, which
  // std::clamp does not allow.
  at.x = std::clamp(int(at.x), 0, std::max(0, int(screen.cx - size.cx)));
  at.y = std::clamp(int(at.y), 0, std::max(0, int(screen.cy - size.cy)));
  HWND h = CreateWindowEx(WS_EX_TOPMOST, "#32768", "", WS_POPUP, at.x, at.y, size.cx, size.cy, owner, 0, 0, nullptr);
  if (!h) return 0;
  // Stored before the window is shown, because paintPopup draws nothing for a window it cannot
  // find here.
  popupViews[h] = v;
  SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
  UpdateWindow(h);
  return h;
}

// Selectable items can be highlighted, and that includes greyed ones; enabled decides whether an
// item may give a command or open its submenu.
bool selectable(const MenuItem& it) { return !(it.flags & MF_SEPARATOR); }
bool enabled(const MenuItem& it) { return !(it.flags & (MF_GRAYED | MF_DISABLED)); }

// ---------------------------------------------------------------------------------------------
// The loop

struct Level {
  HMENU menu;
  HWND win;
};

// One run of a menu. With a bar, levels_ may be empty while only a bar item is highlighted; with
// bar_ 0 the first level is the pop-up the caller opened. Input handlers only set done_ and
// chosen_, and run does the closing.
class Tracker {
 public:
  Tracker(HWND owner, HMENU bar, bool systemBar) : owner_(owner), bar_(bar), systemBar_(systemBar) {}

  // Runs until a command is chosen or the menu is left; returns the command or 0.
  UINT run();
  void openAt(HMENU popup, POINT at, UINT align) {
    HWND w = openPopupWindow(popup, owner_, at, align);
    // When no window could be created no level is added, so callers look at levels_ to learn
    // whether a pop-up opened.
    if (w) levels_.push_back(Level{popup, w});
  }
  void startOnBar(int index, bool openIt) {
    setBar(index);
    if (openIt) openBarPopup();
  }
  // The first item with a matching mnemonic wins. True means that a match was found, not that a
  // pop-up is open: a greyed title is highlighted but stays shut, hence the test of levels_ before
  // moving into it.
  bool barMnemonic(char c) {
    Menu* m = menuOf(bar_);
    if (!m) return false;
    for (size_t i = 0; i < m->items.size(); ++i)
      if (mnemonicOf(m->items[i].text.c_str()) == std::toupper(static_cast<unsigned char>(c))) {
        setBar(int(i));
        if (m->items[i].flags & MF_POPUP) {
          openBarPopup();
          if (!levels_.empty()) moveInPopup(1);
        } else {
          choose(m->items[i]);
        }
        return true;
      }
    return false;
  }
  void closeAll() {
    while (!levels_.empty()) closeTop();
    setBar(-1);
  }
  bool done() const { return done_; }

 private:
  // Takes the level off the list before destroying its window, so levels_ does not name a window
  // that is going away. The window may already be gone if its owner was destroyed, since owned
  // windows go with their owner.
  void closeTop() {
    HWND w = levels_.back().win;
    levels_.pop_back();
    if (IsWindow(w)) DestroyWindow(w);
  }
  void repaintBar() {
    if (!bar_ || !IsWindow(owner_)) return;
    Window* w = window(owner_);
    if (!w) return;
    RECT wr;
    GetWindowRect(owner_, &wr);
    HDC hdc = GetWindowDC(owner_);
    int frame = w->client.left;
    // Window DC coordinates start at the window's outer corner, and the bar ends where the client
    // area begins, so its top is found by going up by the bar's height.
    int top = w->client.top - barHeight(owner_, w->client.right - w->client.left);
    paintBar(owner_, hdc, RECT{frame, top, wr.right - wr.left - frame, w->client.top});
    ReleaseDC(owner_, hdc);
  }
  // The shared variables change first because paintBar reads them during repaintBar. An index of
  // -1 clears the highlight and sends no WM_MENUSELECT.
  void setBar(int index) {
    barSelection = index;
    barOwner = bar_ ? owner_ : 0;
    repaintBar();
    Menu* m = menuOf(bar_);
    if (m && index >= 0 && size_t(index) < m->items.size()) select(bar_, m->items[size_t(index)], systemBar_);
  }
  void select(HMENU holder, const MenuItem& it, bool sys) {
    UINT flags = (it.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_BITMAP)) | MF_HILITE |
                 (sys ? MF_SYSMENU : 0);
    // WM_MENUSELECT names a submenu by its handle and a plain item by its command id; the MF_POPUP
    // bit in flags tells the owner which it got.
    WPARAM idOrPopup = (it.flags & MF_POPUP) ? it.popup : it.id;
    SendMessage(owner_, WM_MENUSELECT, idOrPopup, MAKELPARAM(flags, holder));
  }
  // Repeats the bar's layout and moves the result from bar to screen coordinates: with the window
  // at x 100 and a client left of 4, an item at 50 lands at 154. The index must be that of an
  // existing item when the window and menu exist.
  RECT barItemScreenRect(int index) {
    Window* w = window(owner_);
    Menu* m = menuOf(bar_);
    if (!w || !m) return RECT{0, 0, 0, 0};
    HDC hdc = GetDC(0);
    HGDIOBJ old = SelectObject(hdc, menuFont());
    auto rects = layOutBar(hdc, *m, w->client.right - w->client.left);
    SelectObject(hdc, old);
    ReleaseDC(0, hdc);
    RECT wr;
    GetWindowRect(owner_, &wr);
    int top = w->client.top - barHeight(owner_, w->client.right - w->client.left);
    RECT r = rects[size_t(index)];
    OffsetRect(&r, wr.left + w->client.left, wr.top + top);
    return r;
  }
  void openBarPopup() {
    while (!levels_.empty()) closeTop();
    Menu* m = menuOf(bar_);
    if (!m || barSelection < 0 || size_t(barSelection) >= m->items.size()) return;
    const MenuItem& it = m->items[size_t(barSelection)];
    if (!(it.flags & MF_POPUP) || !enabled(it)) return;
    // Sent before the pop-up is measured, so that items the owner greys, checks or renames in
    // response are laid out and drawn in their new state.
    SendMessage(owner_, WM_INITMENUPOPUP, it.popup, MAKELPARAM(barSelection, systemBar_ ? 1 : 0));
    RECT r = barItemScreenRect(barSelection);
    openAt(it.popup, POINT{r.left, r.bottom}, 0);
  }
  void openSub(int index) {
    Level& top = levels_.back();
    Menu* m = menuOf(top.menu);
    const MenuItem& it = m->items[size_t(index)];
    if (!(it.flags & MF_POPUP) || !enabled(it)) return;
    SendMessage(owner_, WM_INITMENUPOPUP, it.popup, MAKELPARAM(index, 0));
    RECT wr;
    GetWindowRect(top.win, &wr);
    RECT ir = popupViews[top.win].rects[size_t(index)];
    // The first row of a pop-up starts at y 1, so going up one pixel puts it level with the row
    // that opened it. The two pixels to the left make the windows overlap slightly.
    openAt(it.popup, POINT{wr.left + ir.right - 2, wr.top + ir.top - 1}, 0);
  }
  void setSel(size_t level, int index) {
    HWND w = levels_[level].win;
    PopupView& v = popupViews[w];
    // Mouse moves within one item arrive here repeatedly; returning early avoids needless
    // repainting and repeated WM_MENUSELECT messages.
    if (v.selected == index) return;
    v.selected = index;
    InvalidateRect(w, nullptr, FALSE);
    UpdateWindow(w);
    Menu* m = menuOf(v.menu);
    // Only the first level of a pop-up tracked without a bar is reported as the system menu
    // itself; deeper levels are ordinary submenus.
    if (m && index >= 0) select(v.menu, m->items[size_t(index)], systemBar_ && level == 0 && !bar_);
  }
  // A greyed item ends the menu too, without a command: the menu is never left open under
  // an item that was chosen.
  void choose(const MenuItem& it) {
    // A submenu title gives no command, so releasing the mouse on it leaves the menu open.
    if (it.flags & MF_POPUP) return;
    if (enabled(it)) chosen_ = it.id;
    done_ = true;
  }
  void moveInPopup(int delta) {
    Level& top = levels_.back();
    Menu* m = menuOf(top.menu);
    int n = int(m->items.size());
    if (n == 0) return;
    int i = popupViews[top.win].selected;
    for (int k = 0; k < n; ++k) {
      // Adding n keeps the sum from going negative when moving up: with five items, going up from
      // 0 gives (0 - 1 + 5) % 5 = 4, and going down from 4 gives 0. The loop takes at most n
      // steps, so it ends even if the menu holds nothing but separators.
      i = (i + delta + n) % n;
      if (i < 0) i = n - 1;
      if (selectable(m->items[size_t(i)])) break;
    }
    setSel(levels_.size() - 1, i);
  }
  void moveOnBar(int delta) {
    Menu* m = menuOf(bar_);
    if (!m || m->items.empty()) return;
    int n = int(m->items.size());
    // With nothing highlighted the move counts from item 0. Whether a pop-up is open is kept, so
    // arrows along a closed bar only move the highlight.
    int i = (std::max(barSelection, 0) + delta + n) % n;
    bool wasOpen = !levels_.empty();
    setBar(i);
    if (wasOpen) openBarPopup();
  }
  void key(int vk);
  void charKey(char c);
  void mouse(UINT msg, POINT screen);

  HWND owner_;
  HMENU bar_;
  bool systemBar_;
  std::vector<Level> levels_;
  UINT chosen_ = 0;
  bool done_ = false;
  bool pressedOnce_ = false;
};

void Tracker::key(int vk) {
  switch (vk) {
    case VK_ESCAPE:
      // Escape goes back one step at a time. Closing the last pop-up under a bar leaves the title
      // highlighted and a second Escape ends the loop; a pop-up without a bar ends at once.
      if (levels_.size() > 1 || (levels_.size() == 1 && bar_)) closeTop();
      else done_ = true;
      return;
    case VK_MENU:
    case VK_F10: done_ = true; return;
    case VK_UP:
    case VK_DOWN:
      if (levels_.empty()) {
        openBarPopup();
        if (!levels_.empty()) moveInPopup(1);
      } else {
        moveInPopup(vk == VK_UP ? -1 : 1);
      }
      return;
    case VK_LEFT:
      if (levels_.size() > 1) closeTop();
      else if (bar_) moveOnBar(-1);
      return;
    case VK_RIGHT: {
      if (!levels_.empty()) {
        Level& top = levels_.back();
        int sel = popupViews[top.win].selected;
        Menu* m = menuOf(top.menu);
        if (sel >= 0 && (m->items[size_t(sel)].flags & MF_POPUP)) {
          openSub(sel);
          if (levels_.back().win != top.win) moveInPopup(1);
          return;
        }
      }
      if (bar_) moveOnBar(1);
      return;
    }
    case VK_RETURN: {
      if (levels_.empty()) {
        openBarPopup();
        if (!levels_.empty()) moveInPopup(1);
        return;
      }
      Level& top = levels_.back();
      int sel = popupViews[top.win].selected;
      if (sel < 0) return;
      const MenuItem& it = menuOf(top.menu)->items[size_t(sel)];
      if (it.flags & MF_POPUP) {
        openSub(sel);
        moveInPopup(1);
      } else {
        choose(it);
      }
      return;
    }
    default: return;
  }
}

void Tracker::charKey(char c) {
  if (levels_.empty()) {
    if (!barMnemonic(c)) MessageBeep(0);
    return;
  }
  Level& top = levels_.back();
  Menu* m = menuOf(top.menu);
  char want = char(std::toupper(static_cast<unsigned char>(c)));
  for (size_t i = 0; i < m->items.size(); ++i) {
    if (mnemonicOf(m->items[i].text.c_str()) != want) continue;
    // Highlighting first lets the owner get WM_MENUSELECT for the item before its command.
    setSel(levels_.size() - 1, int(i));
    if (m->items[i].flags & MF_POPUP) {
      openSub(int(i));
      moveInPopup(1);
    } else {
      choose(m->items[i]);
    }
    return;
  }
  // No mnemonic matched, so the owner decides. A high word of 2 chooses the item whose position is
  // in the low word, 1 closes the menu, and other answers beep. The position is checked against
  // the item count.
  LRESULT r = SendMessage(owner_, WM_MENUCHAR, WPARAM(BYTE(c)), MAKELPARAM(MF_POPUP, top.menu));
  if (HIWORD(r) == 2 && LOWORD(r) < m->items.size()) choose(m->items[LOWORD(r)]);
  else if (HIWORD(r) == 1) done_ = true;
  else MessageBeep(0);
}

void Tracker::mouse(UINT msg, POINT p) {
  bool down = msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_NCLBUTTONDOWN || msg == WM_NCRBUTTONDOWN;
  bool up = msg == WM_LBUTTONUP || msg == WM_RBUTTONUP || msg == WM_NCLBUTTONUP || msg == WM_NCRBUTTONUP;
  // The deepest pop-up under the pointer.
  for (size_t l = levels_.size(); l-- > 0;) {
    RECT wr;
    GetWindowRect(levels_[l].win, &wr);
    if (!PtInRect(&wr, p)) continue;
    PopupView& v = popupViews[levels_[l].win];
    POINT local{p.x - wr.left, p.y - wr.top};
    int hitIndex = -1;
    for (size_t i = 0; i < v.rects.size(); ++i)
      if (PtInRect(&v.rects[i], local)) hitIndex = int(i);
    Menu* m = menuOf(v.menu);
    if (hitIndex >= 0 && !selectable(m->items[size_t(hitIndex)])) hitIndex = -1;
    // Moving off the items with no button down keeps the highlight, for instance one set by the
    // keys. With a button held the code goes on and clears it.
    if (msg == WM_MOUSEMOVE && (GetKeyState(VK_LBUTTON) >= 0 && GetKeyState(VK_RBUTTON) >= 0) && hitIndex < 0) return;
    // Deeper pop-ups belong to the item highlighted before, so they close before the highlight
    // moves and the new item's submenu opens.
    if (hitIndex != v.selected) {
      while (levels_.size() > l + 1) closeTop();
      setSel(l, hitIndex);
      if (hitIndex >= 0 && (m->items[size_t(hitIndex)].flags & MF_POPUP)) openSub(hitIndex);
    }
    if (up && hitIndex >= 0) choose(m->items[size_t(hitIndex)]);
    return;
  }
  // The bar.
  if (bar_) {
    Menu* m = menuOf(bar_);
    for (size_t i = 0; m && i < m->items.size(); ++i) {
      RECT r = barItemScreenRect(int(i));
      if (!PtInRect(&r, p)) continue;
      // Plain hovering changes the bar item only while a pop-up is open; otherwise it takes a held
      // button or a message other than a move.
      if (int(i) != barSelection && (msg != WM_MOUSEMOVE || !levels_.empty() || GetKeyState(VK_LBUTTON) < 0)) {
        setBar(int(i));
        openBarPopup();
      } else if (down && int(i) == barSelection && !levels_.empty() && pressedOnce_) {
        done_ = true;  // a second press on an open title closes it
      }
      if (down) pressedOnce_ = true;
      if (up && !(m->items[i].flags & MF_POPUP)) choose(m->items[i]);
      return;
    }
  }
  // A press outside the pop-ups and the bar leaves the menu, while a release there does not.
  if (down) done_ = true;
}

// Capture sends mouse input to the owner even outside its windows. The loop handles mouse and key
// input itself and dispatches the rest, so painting and timers go on.
UINT Tracker::run() {
  SetCapture(owner_);
  bool idleSent = false;
  while (!done_) {
    if (!IsWindow(owner_)) break;
    MSG m;
    // WM_ENTERIDLE goes out once each time the queue runs empty. The flag then lets the loop fall
    // through to GetMessage, which waits, and is cleared when a message arrives.
    if (!PeekMessage(&m, 0, 0, 0, PM_NOREMOVE) && !idleSent) {
      idleSent = true;
      SendMessage(owner_, WM_ENTERIDLE, MSGF_MENU, LPARAM(levels_.empty() ? 0 : levels_.back().win));
      continue;
    }
    if (!GetMessage(&m, 0, 0, 0)) {
      // The quit message was taken from the queue here, so it is posted again for the program's
      // outer loop.
      PostQuitMessage(int(m.wParam));
      break;
    }
    idleSent = false;
    if ((m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) ||
        (m.message >= WM_NCMOUSEMOVE && m.message <= WM_NCMBUTTONDBLCLK)) {
      POINT p = m.pt;
      mouse(m.message, p);
      // Code run by the owner during mouse handling may have taken or released the capture.
      if (GetCapture() != owner_ && !done_) SetCapture(owner_);
      continue;
    }
    if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
      key(int(m.wParam));
      // Produces the WM_CHAR or WM_SYSCHAR that charKey needs, after key has handled the arrows
      // and other special keys.
      TranslateMessage(&m);
      continue;
    }
    if (m.message == WM_CHAR || m.message == WM_SYSCHAR) {
      // Enter (13), Escape (27) and space (32) also arrive as characters; the test stops them from
      // being looked up as mnemonics and beeping.
      if (m.wParam > ' ') charKey(char(m.wParam));
      continue;
    }
    if (m.message == WM_KEYUP || m.message == WM_SYSKEYUP) continue;
    DispatchMessage(&m);
  }
  closeAll();
  if (GetCapture() == owner_) ReleaseCapture();
  // Flags of 0xFFFF with no menu handle tell the owner that the menu has closed, so it can clear a
  // status line.
  if (IsWindow(owner_)) SendMessage(owner_, WM_MENUSELECT, 0, MAKELPARAM(0xFFFF, 0));
  return chosen_;
}

// ---------------------------------------------------------------------------------------------
// System menus

struct SystemMenuText {
  UINT id;
  const char* text;
};
// A null text stands for a separator. The table for child windows below differs in the Close
// accelerator and in its last command.
const SystemMenuText kSystemMenu[] = {
    {SC_RESTORE, "&Restore"}, {SC_MOVE, "&Move"},         {SC_SIZE, "&Size"},
    {SC_MINIMIZE, "Mi&nimize"}, {SC_MAXIMIZE, "Ma&ximize"}, {0, nullptr},
    {SC_CLOSE, "&Close\tAlt+F4"}, {0, nullptr},              {SC_TASKLIST, "S&witch To...\tCtrl+Esc"},
};
const SystemMenuText kChildSystemMenu[] = {
    {SC_RESTORE, "&Restore"}, {SC_MOVE, "&Move"},         {SC_SIZE, "&Size"},
    {SC_MINIMIZE, "Mi&nimize"}, {SC_MAXIMIZE, "Ma&ximize"}, {0, nullptr},
    {SC_CLOSE, "&Close\tCtrl+F4"}, {0, nullptr},             {SC_NEXTWINDOW, "Nex&t\tCtrl+F6"},
};

const char* const kSysMenuMark = "KxSystemMenu";
std::unordered_map<HWND, HMENU> systemMenus;

// Greys what does not apply to the window's state now.
void refreshSystemMenu(HWND hwnd, HMENU menu) {
  DWORD style = DWORD(GetWindowLong(hwnd, GWL_STYLE));
  bool iconic = style & WS_MINIMIZE, zoomed = style & WS_MAXIMIZE;
  EnableMenuItem(menu, SC_RESTORE, (iconic || zoomed) ? MF_ENABLED : MF_GRAYED);
  EnableMenuItem(menu, SC_MOVE, zoomed ? MF_GRAYED : MF_ENABLED);
  EnableMenuItem(menu, SC_SIZE, (iconic || zoomed || !(style & WS_THICKFRAME)) ? MF_GRAYED : MF_ENABLED);
  EnableMenuItem(menu, SC_MINIMIZE, (iconic || !(style & WS_MINIMIZEBOX)) ? MF_GRAYED : MF_ENABLED);
  EnableMenuItem(menu, SC_MAXIMIZE, (zoomed || !(style & WS_MAXIMIZEBOX)) ? MF_GRAYED : MF_ENABLED);
}

// The bar item of a window under a screen point, or -1.
int barIndexAt(HWND owner, POINT p) {
  Window* w = window(owner);
  Menu* m = w ? menuOf(w->menu) : nullptr;
  if (!m) return -1;
  int width = w->client.right - w->client.left;
  HDC dc = GetDC(0);
  HGDIOBJ old = SelectObject(dc, menuFont());
  auto rects = layOutBar(dc, *m, width);
  SelectObject(dc, old);
  ReleaseDC(0, dc);
  RECT wr;
  GetWindowRect(owner, &wr);
  int barTop = w->client.top - barHeight(owner, width);
  for (size_t i = 0; i < rects.size(); ++i) {
    RECT r = rects[i];
    OffsetRect(&r, wr.left + w->client.left, wr.top + barTop);
    if (PtInRect(&r, p)) return int(i);
  }
  return -1;
}

// The static object's constructor runs before main, so the pop-up class and the hooks are in place
// when the first window is made.
struct Registration {
  Registration() {
    registerSystemClass("#32768", PopupMenuProc, CS_SAVEBITS, -1);
    nonClientHooks().menuBarHeight = barHeight;
    nonClientHooks().paintMenuBar = paintBar;
    nonClientHooks().menuCommand = menuCommand;
  }
} registration;

}  // namespace

UINT trackPopup(HMENU menu, HWND owner, POINT at, UINT flags, bool systemMenu) {
  if (!menuOf(menu) || !IsWindow(owner)) return 0;
  Tracker t(owner, 0, systemMenu);
  SendMessage(owner, WM_INITMENUPOPUP, menu, MAKELPARAM(0, systemMenu ? 1 : 0));
  t.openAt(menu, at, flags);
  return t.run();
}

void menuCommand(HWND hwnd, WPARAM sysCommand, LPARAM lParam) {
  HWND top = topLevelOf(hwnd);
  Window* w = window(hwnd);
  if (!w) return;
  bool child = isChildWindow(*w);
  // The low four bits of the command carry the hit-test code: 0xF093 splits into SC_MOUSEMENU
  // (0xF090) and HTSYSMENU (3).
  bool fromMouse = (sysCommand & 0xFFF0) == SC_MOUSEMENU;
  int hit = int(sysCommand & 0x000F);
  // For a child window the menu argument of CreateWindow is its control id, so it must not be
  // taken for a bar.
  HMENU bar = child ? 0 : w->menu;
  HWND owner = child ? hwnd : top;
  UINT chosen = 0;
  bool sys = false;
  if (fromMouse && hit == HTSYSMENU) {
    HMENU sm = GetSystemMenu(hwnd, FALSE);
    SendMessage(hwnd, WM_INITMENU, sm, 0);
    RECT wr;
    GetWindowRect(hwnd, &wr);
    POINT at{wr.left + w->client.left, wr.top + w->client.top};
    if ((w->style & WS_CAPTION) == WS_CAPTION) at.y = wr.top + GetSystemMetrics(SM_CYCAPTION) + w->client.left - 1;
    chosen = trackPopup(sm, hwnd, at, 0, true);
    sys = true;
  } else if (bar && menuOf(bar)) {
    SendMessage(owner, WM_INITMENU, bar, 0);
    Tracker t(owner, bar, false);
    if (fromMouse) {
      // The casts to short keep coordinates negative when the point lies left of or above the
      // screen's origin.
      int index = barIndexAt(owner, POINT{short(LOWORD(lParam)), short(HIWORD(lParam))});
      if (index < 0) return;
      t.startOnBar(index, true);
      chosen = t.run();
    } else if (lParam && lParam != ' ') {
      if (t.barMnemonic(char(lParam))) chosen = t.done() ? 0 : t.run();
      else {
        MessageBeep(0);
        SendMessage(owner, WM_MENUSELECT, 0, MAKELPARAM(0xFFFF, 0));
        return;
      }
    } else {
      t.startOnBar(0, false);
      chosen = t.run();
    }
    // Commands of a maximised MDI child's system menu in the bar go to the frame as WM_COMMAND;
    // the frame's default procedure hands them on.
  } else if (!fromMouse && (w->style & WS_SYSMENU)) {
    HMENU sm = GetSystemMenu(hwnd, FALSE);
    SendMessage(hwnd, WM_INITMENU, sm, 0);
    RECT wr;
    GetWindowRect(hwnd, &wr);
    chosen = trackPopup(sm, hwnd, POINT{wr.left, wr.top + GetSystemMetrics(SM_CYCAPTION)}, 0, true);
    sys = true;
  }
  if (!chosen || !IsWindow(owner)) return;
  // Posted rather than sent, so the command runs from the program's own loop after menu tracking
  // has ended.
  if (sys) PostMessage(hwnd, WM_SYSCOMMAND, chosen, 0);
  else PostMessage(owner, WM_COMMAND, chosen, 0);
}

}  // namespace kx

using namespace kx;

HMENU WINAPI GetSystemMenu(HWND hwnd, BOOL revert) {
  Window* w = window(hwnd);
  if (!w) return 0;
  auto it = systemMenus.find(hwnd);
  // A window handle can be reused after its window is destroyed. The property goes with the
  // window, so an entry without the mark belongs to an earlier window and is dropped.
  if (it != systemMenus.end() && !GetProp(hwnd, kSysMenuMark)) {
    systemMenus.erase(it);
    it = systemMenus.end();
  }
  // Reverting destroys the changed menu and returns 0; the next call without revert builds a fresh
  // one.
  if (revert) {
    if (it != systemMenus.end()) {
      DestroyMenu(it->second);
      systemMenus.erase(it);
      RemoveProp(hwnd, kSysMenuMark);
    }
    return 0;
  }
  if (it == systemMenus.end()) {
    HMENU m = CreatePopupMenu();
    bool child = isChildWindow(*w);
    for (const SystemMenuText& t : child ? kChildSystemMenu : kSystemMenu) {
      if (t.text) AppendMenu(m, MF_STRING, t.id, t.text);
      else AppendMenu(m, MF_SEPARATOR, 0, nullptr);
    }
    SetProp(hwnd, kSysMenuMark, 1);
    it = systemMenus.emplace(hwnd, m).first;
  }
  // Done on every fetch, because the window may have been maximised, restored or restyled since
  // the last one.
  refreshSystemMenu(hwnd, it->second);
  return it->second;
}

BOOL WINAPI TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, LPCRECT) {
  if (!menuOf(menu) || !IsWindow(owner)) return FALSE;
  UINT chosen = trackPopup(menu, owner, POINT{x, y}, flags, false);
  // The choice reaches the owner only through this message; the return value is TRUE even if the
  // user chose nothing.
  if (chosen && IsWindow(owner)) PostMessage(owner, WM_COMMAND, chosen, 0);
  return TRUE;
}
