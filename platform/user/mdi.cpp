// MDI: the client window and its children, activation, maximised children merged into the
// frame's bar, cascading, tiling, icons, the window menu and the keys of MDI.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/user/controls/control.h"
#include "platform/user/menu_items.h"
#include "platform/user/window.h"

namespace kx {
namespace {

// The state of one client window, kept in clients from WM_NCCREATE to WM_NCDESTROY. Messages sent
// along the way can destroy the client and this object with it, so code that goes on afterwards
// must fetch it again with clients.get, as createChild and destroyChild do.
struct MdiClient {
  HMENU windowMenu = 0;
  UINT firstId = 0;
  std::vector<HWND> children;  // in creation order: their ids follow it
  HWND active = 0;
  bool merged = false;         // a maximised child's system menu is in the frame's bar
  // The bar and the child of the current merge. The program may since have given the frame another
  // bar or activated another child, so merge compares both with the present state.
  HMENU mergedInto = 0;
  HWND mergedChild = 0;
  bool separatorAdded = false;
  std::vector<UINT> listed;  // the ids of the window list's items in the window menu
  // The title without the child's name; it counts only while titleKnown is set.
  std::string frameTitle;
  bool titleKnown = false;
  // Scrolling: which bars the client was made with, the view's origin in the coordinates the
  // children had when the bars last appeared, and a recalculation posted or under way.
  bool canScrollH = false, canScrollV = false;
  POINT scroll{0, 0};
  // calcPosted keeps a single request in the queue; calculating stops re-entry, since changing the
  // bars resizes the client area and can send WM_SIZE back here.
  bool calcPosted = false, calculating = false;
};

// Posted to the client when its children moved: the scroll bars follow at the next idle moment.
const UINT kCalcChildScroll = WM_KXQUERYKIND + 1;
const int kScrollLine = 16;

ControlStates<MdiClient> clients;

// Null when the window's parent is no MDI client; clientOut is then left untouched.
MdiClient* clientOfChild(HWND child, HWND* clientOut = nullptr) {
  HWND c = GetParent(child);
  MdiClient* m = clients.get(c);
  if (m && clientOut) *clientOut = c;
  return m;
}

HWND frameOf(HWND client) { return GetParent(client); }

// Nine, so that every entry has a single digit as its mnemonic.
const int kWindowMenuMax = 9;

void refreshWindowMenu(MdiClient& m) {
  // The program may have destroyed the menu in the meantime.
  if (!m.windowMenu || !menuOf(m.windowMenu)) return;
  // The items listed last time, by the ids they had then: the children may have gone since, or
  // be hidden from this call (a change of menus lists none).
  for (UINT id : m.listed)
    while (RemoveMenu(m.windowMenu, id, MF_BYCOMMAND)) {
    }
  m.listed.clear();
  // With the listed items gone, the separator added last time should be the last item. It is
  // removed only if the last item really is one, so that no item of the program's is lost.
  if (m.separatorAdded) {
    int n = GetMenuItemCount(m.windowMenu);
    if (n > 0 && (GetMenuState(m.windowMenu, UINT(n - 1), MF_BYPOSITION) & MF_SEPARATOR))
      RemoveMenu(m.windowMenu, UINT(n - 1), MF_BYPOSITION);
    m.separatorAdded = false;
  }
  int shown = 0;
  // The label counts the items shown, but the id comes from the place in children, as renumber and
  // DefFrameProc expect. With firstId 100 and the second of three children gone, the entries are
  // "1" with id 100 and "2" with id 102.
  for (size_t i = 0; i < m.children.size() && shown < kWindowMenuMax; ++i) {
    HWND c = m.children[i];
    if (!IsWindow(c)) continue;
    // Added with the first entry, so a client without children leaves the menu as the program made
    // it.
    if (!m.separatorAdded) {
      AppendMenu(m.windowMenu, MF_SEPARATOR, 0, nullptr);
      m.separatorAdded = true;
    }
    std::string label = "&";
    label.append(std::to_string(shown + 1)).append(" ").append(windowText(c));
    AppendMenu(m.windowMenu, MF_STRING | (c == m.active ? MF_CHECKED : 0), m.firstId + UINT(i), label.c_str());
    m.listed.push_back(m.firstId + UINT(i));
    ++shown;
  }
}

// Closing a child moves the later ones down by one id, so the window menu has to be rebuilt
// afterwards; createChild and destroyChild both do that.
void renumber(MdiClient& m) {
  for (size_t i = 0; i < m.children.size(); ++i) SetWindowWord(m.children[i], GWW_ID, WORD(m.firstId + i));
}

std::string baseFrameTitle(HWND client, MdiClient& m) {
  // Read from the window only while no title is stored. During a merge the window's text has the
  // child's name in it and must not be taken for the base title.
  if (!m.titleKnown) {
    m.frameTitle = windowText(frameOf(client));
    m.titleKnown = true;
  }
  return m.frameTitle;
}

// "Frame - [Child]": the frame's title while a child is maximised.
std::string mergedTitle(const std::string& base, HWND child) {
  std::string t = base;
  t.append(" - [").append(windowText(child)).append("]");
  return t;
}

// The frame's title changes under DefFrameProc, which would take it for a new base title.
void setFrameText(HWND frame, const std::string& text) {
  DefWindowProc(frame, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// A maximised active child lends the frame its system menu, a restore button and its title.
void merge(HWND client, MdiClient& m) {
  HWND frame = frameOf(client);
  HMENU bar = GetMenu(frame);
  // Compares what the bar should show with what it shows and changes only the difference, so it
  // may be called after any change of the active child, its size or the bar.
  bool want = m.active && IsZoomed(m.active);
  // If just the bar or the child has changed, want still holds: the old items come out here and
  // the new ones go in further down, in the same call.
  if (m.merged && (!want || m.mergedInto != bar || m.mergedChild != m.active)) {
    // The old bar may be gone already. The system menu is removed by position, so it has to be
    // still the first item of the bar.
    if (menuOf(m.mergedInto)) {
      RemoveMenu(m.mergedInto, 0, MF_BYPOSITION);
      RemoveMenu(m.mergedInto, SC_RESTORE, MF_BYCOMMAND);
    }
    m.merged = false;
    // Once no child is maximised the plain title returns and is forgotten, so that the next merge
    // reads it afresh.
    if (m.titleKnown && !want) {
      setFrameText(frame, m.frameTitle);
      m.titleKnown = false;
    }
    DrawMenuBar(frame);
  }
  if (want && !m.merged && bar) {
    std::string title = baseFrameTitle(client, m);
    // The popup is the child's own system menu, not a copy. RemoveMenu later detaches it without
    // destroying it, so the child keeps it.
    InsertMenu(bar, 0, MF_BYPOSITION | MF_POPUP | MF_BITMAP, GetSystemMenu(m.active, FALSE),
               reinterpret_cast<LPCSTR>(uintptr_t(kSysMenuBitmap)));
    AppendMenu(bar, MF_BITMAP | MF_HELP, SC_RESTORE, reinterpret_cast<LPCSTR>(uintptr_t(kRestoreBitmap)));
    m.merged = true;
    m.mergedInto = bar;
    m.mergedChild = m.active;
    setFrameText(frame, mergedTitle(title, m.active));
    m.titleKnown = true;
    m.frameTitle = title;
    DrawMenuBar(frame);
  } else if (want && m.merged) {
    // Nothing in the bar changes, but the child may have a new title.
    setFrameText(frame, mergedTitle(m.frameTitle, m.active));
  }
}

void activate(HWND client, MdiClient& m, HWND child) {
  // A child of 0 is allowed and leaves no child active; a window that is not in the list is
  // ignored.
  if (child && std::find(m.children.begin(), m.children.end(), child) == m.children.end()) return;
  HWND old = m.active;
  // Already active: at most the focus comes back to it, and only while the frame is the active
  // window.
  if (old == child) {
    if (child && IsWindowVisible(frameOf(client)) && GetActiveWindow() == frameOf(client) &&
        !IsChild(child, GetFocus()) && GetFocus() != child)
      SetFocus(child);
    return;
  }
  // Read before any message goes out, because the maximised state passes on to the new child
  // below.
  bool wasZoomed = old && IsWindow(old) && IsZoomed(old);
  // Set before the messages: a nested WM_SETFOCUS or WM_CHILDACTIVATE in DefMDIChildProc then
  // finds the child active and does not start a second activation.
  m.active = child;
  if (old && IsWindow(old)) {
    SendMessage(old, WM_NCACTIVATE, FALSE, 0);
    SendMessage(old, WM_MDIACTIVATE, FALSE, MAKELPARAM(child, old));
  }
  if (child) {
    SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // The new child is maximised before the old one is restored, so the client stays covered
    // during the change.
    if (wasZoomed && !IsZoomed(child)) {
      ShowWindow(child, SW_SHOWMAXIMIZED);
      if (old && IsWindow(old)) ShowWindow(old, SW_RESTORE);
    }
    SendMessage(child, WM_NCACTIVATE, TRUE, 0);
    SendMessage(child, WM_MDIACTIVATE, TRUE, MAKELPARAM(child, old));
    // SetFocus would also activate the frame, so it is called only when the frame is active
    // already.
    if (GetActiveWindow() == frameOf(client) && IsWindow(child)) SetFocus(child);
  }
  // The handlers may have destroyed the client, and m with it; only an entry that still exists may
  // be used.
  if (clients.get(client)) {
    merge(client, m);
    refreshWindowMenu(m);
  }
}

// The next child in z-order that may be activated (visible, not disabled).
HWND nextChild(HWND client, MdiClient& m, HWND from, bool previous) {
  // Collected from front to back, leaving out hidden and disabled children.
  std::vector<HWND> z;
  for (HWND h = GetWindow(client, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
    if (std::find(m.children.begin(), m.children.end(), h) != m.children.end() && IsWindowVisible(h) &&
        IsWindowEnabled(h))
      z.push_back(h);
  if (z.empty()) return 0;
  auto it = std::find(z.begin(), z.end(), from);
  if (it == z.end()) return z.front();
  // Previous takes the rearmost child: with A, B, C from the front, A leads to C. If the current
  // one is itself the rearmost, the one before it is taken, so C leads to B. A lone child leads to
  // itself.
  if (previous) return z.back() == from ? (z.size() > 1 ? z[z.size() - 2] : from) : z.back();
  // Ctrl+F6 sends the current window to the bottom and shows the one beneath it.
  return z.size() > 1 ? z[1] : from;
}

int iconRowHeight() { return GetSystemMetrics(SM_CYICONSPACING); }

// Picks either the minimised or the other visible children, in creation order.
std::vector<HWND> arrangeable(MdiClient& m, bool iconic, bool skipDisabled) {
  std::vector<HWND> out;
  for (HWND h : m.children)
    if (IsWindow(h) && IsWindowVisible(h) && bool(IsIconic(h)) == iconic && (!skipDisabled || IsWindowEnabled(h)))
      out.push_back(h);
  return out;
}

RECT areaAboveIcons(HWND client, MdiClient& m) {
  RECT c;
  GetClientRect(client, &c);
  // One row of icons is kept clear as soon as one child is minimised. The max keeps the rectangle
  // from turning over in a very low client.
  if (!arrangeable(m, true, false).empty()) c.bottom = std::max(c.top, c.bottom - iconRowHeight());
  return c;
}

void restoreMaximised(MdiClient& m) {
  for (HWND h : m.children)
    if (IsWindow(h) && IsZoomed(h)) ShowWindow(h, SW_RESTORE);
}

void cascade(HWND client, MdiClient& m) {
  // Maximised children go back to normal size first, and the icons are lined up, before any
  // rectangle is set.
  restoreMaximised(m);
  ArrangeIconicWindows(client);
  std::vector<HWND> wins = arrangeable(m, false, true);
  RECT a = areaAboveIcons(client, m);
  int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
  int n = int(wins.size());
  // The windows shrink so that the last one still fits, but not below two thirds of the area. With
  // a width of 600 and a step of 24, 4 windows get 600 - 72 = 528, while 12 would get 336 and so
  // get 400.
  int w = std::max((a.right - a.left) - step * (n - 1), (a.right - a.left) * 2 / 3);
  int h = std::max((a.bottom - a.top) - step * (n - 1), (a.bottom - a.top) * 2 / 3);
  // The active window ends on top, cascaded last.
  std::stable_partition(wins.begin(), wins.end(), [&](HWND x) { return x != m.active; });
  for (int i = 0; i < n; ++i) {
    // The ninth window starts again at the corner. As each one is placed on top, the later ones
    // lie above the earlier.
    int off = step * (i % 8);
    SetWindowPos(wins[size_t(i)], HWND_TOP, a.left + off, a.top + off, w, h, SWP_NOACTIVATE);
  }
}

void tile(HWND client, MdiClient& m, UINT how) {
  restoreMaximised(m);
  ArrangeIconicWindows(client);
  std::vector<HWND> wins = arrangeable(m, false, how & MDITILE_SKIPDISABLED);
  if (wins.empty()) return;
  RECT a = areaAboveIcons(client, m);
  int n = int(wins.size());
  bool horizontal = how & MDITILE_HORIZONTAL;
  // Vertical tiling puts windows side by side in columns; horizontal stacks them in rows.
  int lanes = n < 4 ? n : int(std::sqrt(double(n)));
  // Lanes follow one another along this axis, and the windows of a lane divide the other one.
  int along = horizontal ? a.bottom - a.top : a.right - a.left;
  int across = horizontal ? a.right - a.left : a.bottom - a.top;
  int k = 0;
  for (int lane = 0; lane < lanes; ++lane) {
    // Left-over windows go to the last lanes: 5 windows make 2 lanes, the first with 2 and the
    // second with 3.
    int inLane = n / lanes + (lane >= lanes - n % lanes ? 1 : 0);
    // Both edges come from the same formula, so neighbours meet without a gap: 100 pixels in 3
    // lanes are cut at 33 and 66.
    int l0 = along * lane / lanes, l1 = along * (lane + 1) / lanes;
    for (int j = 0; j < inLane; ++j, ++k) {
      int c0 = across * j / inLane, c1 = across * (j + 1) / inLane;
      RECT r = horizontal ? RECT{a.left + c0, a.top + l0, a.left + c1, a.top + l1}
                          : RECT{a.left + l0, a.top + c0, a.left + l1, a.top + c1};
      SetWindowPos(wins[size_t(k)], 0, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SWP_NOACTIVATE | SWP_NOZORDER);
    }
  }
}

void requestScrollCalc(HWND client, MdiClient& m) {
  // One posted message covers any number of moves before it is handled. A client made without
  // scroll bars posts none.
  if (m.calcPosted || !(m.canScrollH || m.canScrollV)) return;
  m.calcPosted = true;
  PostMessage(client, kCalcChildScroll, 0, 0);
}

// The bars cover the union of the client area and every visible child; a bar whose range is
// empty (everything fits that way) is hidden. While a child is maximised no bar is shown.
void calcChildScroll(HWND client, MdiClient& m) {
  // Cleared first, so that a child moving during the calculation can ask for another one.
  m.calcPosted = false;
  if (m.calculating) return;
  m.calculating = true;
  bool maximised = false;
  for (HWND h : m.children) maximised = maximised || (IsWindow(h) && IsZoomed(h));
  // Showing or hiding one bar changes the client area, which may change the other.
  for (int pass = 0; pass < 2; ++pass) {
    RECT c;
    GetClientRect(client, &c);
    // The union starts as the client area. While a child is maximised nothing is added to it, so
    // both ranges come out empty and the bars disappear.
    RECT u = c;
    if (!maximised)
      for (HWND h : m.children) {
        if (!IsWindow(h) || !IsWindowVisible(h)) continue;
        RECT r;
        GetWindowRect(h, &r);
        POINT o{0, 0};
        ClientToScreen(client, &o);
        OffsetRect(&r, -o.x, -o.y);
        UnionRect(&u, &u, &r);
      }
    // low is how far children reach past the left or top edge (zero or less), high how far past
    // the right or bottom.
    struct Axis {
      bool allowed;
      int bar, low, high;
      LONG& origin;
    } axes[] = {{m.canScrollH, SB_HORZ, int(u.left), int(u.right - c.right), m.scroll.x},
                {m.canScrollV, SB_VERT, int(u.top), int(u.bottom - c.bottom), m.scroll.y}};
    for (Axis& a : axes) {
      if (!a.allowed) continue;
      if (a.low >= 0 && a.high <= 0) {
        // Everything fits, so the present positions become the new zero point, and the empty range
        // hides the bar.
        a.origin = 0;
        SetScrollRange(client, a.bar, 0, 0, TRUE);
        continue;
      }
      // Adding the origin keeps the range steady while scrolling. In a client 400 wide, a child
      // from -30 to 500 gives -30..100. Scrolled to 100 it lies at -130..400, and -130 + 100 to 0
      // + 100 is the same range.
      SetScrollRange(client, a.bar, a.low + int(a.origin), a.high + int(a.origin), FALSE);
      SetScrollPos(client, a.bar, int(a.origin), TRUE);
    }
  }
  m.calculating = false;
}

// Scrolls the view along the bar's axis as the scroll code asks, by moving the children.
void scrollChildren(HWND client, MdiClient& m, int bar, UINT code, int thumb) {
  int low = 0, high = 0;
  GetScrollRange(client, bar, &low, &high);
  // An empty range means that the bar is hidden and there is nowhere to scroll.
  if (low == high) return;
  RECT c;
  GetClientRect(client, &c);
  const bool horizontal = bar == SB_HORZ;
  // A reference, so that the new position is written back to the right axis.
  LONG& origin = horizontal ? m.scroll.x : m.scroll.y;
  const int page = horizontal ? c.right - c.left : c.bottom - c.top;
  int pos = int(origin);
  switch (code) {
    case SB_LINEUP: pos -= kScrollLine; break;
    case SB_LINEDOWN: pos += kScrollLine; break;
    case SB_PAGEUP: pos -= page; break;
    case SB_PAGEDOWN: pos += page; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: pos = thumb; break;
    case SB_TOP: pos = low; break;
    case SB_BOTTOM: pos = high; break;
    case SB_ENDSCROLL: requestScrollCalc(client, m); return;
    default: return;
  }
  pos = std::clamp(pos, low, high);
  const int delta = pos - int(origin);
  if (delta == 0) return;
  origin = pos;
  SetScrollPos(client, bar, pos, TRUE);
  // The children move against the view: scrolling right by 16 shifts them by -16.
  ScrollWindow(client, horizontal ? -delta : 0, horizontal ? 0 : -delta, nullptr, nullptr);
  requestScrollCalc(client, m);
}

HWND createChild(HWND client, MdiClient& m, const MDICREATESTRUCT& mcs) {
  DWORD style = DWORD(mcs.style);
  // Unless the client was made with MDIS_ALLCHILDSTYLES, a child gets the full frame whatever
  // styles the caller chose.
  if (!(GetWindowLong(client, GWL_STYLE) & MDIS_ALLCHILDSTYLES))
    style |= WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  style |= WS_CHILD | WS_CLIPSIBLINGS;
  // While the active child is maximised, a new one opens maximised too.
  bool maximise = (style & WS_MAXIMIZE) || (m.active && IsZoomed(m.active));
  // Created hidden and at normal size; the wanted state is applied once the child is in the list,
  // because activate ignores windows that are not.
  style &= ~(WS_MAXIMIZE | WS_VISIBLE);
  RECT c;
  GetClientRect(client, &c);
  int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
  int x = mcs.x, y = mcs.y, cx = mcs.cx, cy = mcs.cy;
  int index = int(m.children.size());
  // A default x replaces y as well. With a step of 24 the third child starts at 48, 48, and the
  // ninth begins again at 0, 0.
  if (x == CW_USEDEFAULT) {
    x = y = step * (index % 8);
  }
  if (cx == CW_USEDEFAULT) {
    cx = std::max(100, (c.right - c.left) * 3 / 4);
    cy = std::max(60, (c.bottom - c.top) * 3 / 4);
  }
  UINT id = m.firstId + UINT(index);
  // The child finds this structure through lpCreateParams while it is being created; it gets a
  // copy because the caller's is const.
  MDICREATESTRUCT copy = mcs;
  HWND child = CreateWindowEx(0, mcs.szClass, mcs.szTitle, style, x, y, cx, cy, client, HMENU(id),
                              mcs.hOwner, &copy);
  // Creating the child runs program code that may destroy the client, so from here on m is
  // replaced by a fresh lookup.
  MdiClient* mm = clients.get(client);
  if (!child || !mm) return 0;
  mm->children.push_back(child);
  renumber(*mm);
  if (maximise) {
    HWND was = mm->active;
    // The old child is restored first, so that two children are not maximised at once.
    if (was && IsZoomed(was)) ShowWindow(was, SW_RESTORE);
    ShowWindow(child, SW_SHOWMAXIMIZED);
  } else if (mcs.style & WS_MINIMIZE) {
    ShowWindow(child, SW_SHOWMINNOACTIVE);
  } else {
    ShowWindow(child, SW_SHOW);
  }
  if ((mm = clients.get(client))) activate(client, *mm, child);
  if ((mm = clients.get(client))) {
    refreshWindowMenu(*mm);
    requestScrollCalc(client, *mm);
  }
  return child;
}

void destroyChild(HWND client, MdiClient& m, HWND child) {
  auto it = std::find(m.children.begin(), m.children.end(), child);
  if (it == m.children.end()) return;
  bool wasActive = m.active == child;
  bool zoomed = IsZoomed(child);
  // Chosen while the child still has its place in the z-order. nextChild returns the same window
  // when there is no other, which here means no successor.
  HWND next = wasActive ? nextChild(client, m, child, false) : m.active;
  if (next == child) next = 0;
  if (wasActive) {
    if (zoomed) {
      // With no active child, merge takes the system menu out of the bar while its owner still
      // exists. The child is then active again for the message that tells it otherwise.
      m.active = 0;
      merge(client, m);
      m.active = child;
    }
    SendMessage(child, WM_MDIACTIVATE, FALSE, MAKELPARAM(next, child));
    m.active = 0;
  }
  // Searched again, since the handlers may have changed the list and made the earlier iterator
  // invalid. The child leaves the list before it is destroyed, so nothing that runs during its
  // destruction finds it there.
  m.children.erase(std::find(m.children.begin(), m.children.end(), child));
  DestroyWindow(child);
  MdiClient* mm = clients.get(client);
  if (!mm) return;
  renumber(*mm);
  if (wasActive && next && IsWindow(next)) {
    // The maximised state passes on to the successor.
    if (zoomed && !IsZoomed(next)) ShowWindow(next, SW_SHOWMAXIMIZED);
    activate(client, *mm, next);
  } else if (wasActive) {
    merge(client, *mm);
  }
  refreshWindowMenu(*mm);
  requestScrollCalc(client, *mm);
}

LRESULT setMenus(HWND client, MdiClient& m, HMENU frameMenu, HMENU windowMenu) {
  HWND frame = frameOf(client);
  HMENU old = GetMenu(frame);
  // Take the merged items and the window list out of the old menus first.
  bool wasMerged = m.merged;
  if (wasMerged) {
    // With no active child merge only removes its items. The active child is put back before the
    // new bar is merged below.
    HWND keep = m.active;
    m.active = 0;
    merge(client, m);
    m.active = keep;
  }
  if (m.windowMenu) {
    // An empty list makes refreshWindowMenu remove the old entries and the separator without
    // adding new ones.
    std::vector<HWND> saved;
    saved.swap(m.children);
    refreshWindowMenu(m);
    saved.swap(m.children);
  }
  // Without a new frame menu the bar stays, while the window menu is still replaced.
  if (frameMenu) SetMenu(frame, frameMenu);
  m.windowMenu = windowMenu;
  merge(client, m);
  refreshWindowMenu(m);
  DrawMenuBar(frame);
  return old;
}

// An icon's title in lines of about `width` pixels, broken after blanks and backslashes (a word
// wider than that keeps its line); a long title keeps its last two lines, where a path's name is.
std::vector<std::string> iconTitleLines(HDC hdc, const std::string& title, int width) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : title) {
    SIZE sz;
    std::string wider = line + c;
    GetTextExtentPoint(hdc, wider.c_str(), int(wider.size()), &sz);
    size_t cut = line.find_last_of(" \\");
    // The width is tested before the character is added, and the break goes back to the last blank
    // or backslash. If "C:\DATA\REPO" is too wide, "C:\DATA\" becomes a line and "REPO" goes on in
    // the next.
    if (sz.cx > width && cut != std::string::npos) {
      lines.push_back(line.substr(0, cut + 1));
      line.erase(0, cut + 1);
    }
    line += c;
  }
  if (!line.empty()) lines.push_back(line);
  if (lines.size() > 2) lines.erase(lines.begin(), lines.end() - 2);
  return lines;
}

// A minimised child's title sits under its icon, on the client's background.
void drawIconTitles(HWND client, MdiClient& m, HDC hdc) {
  // Created on first use and kept, so every client shares it.
  static HFONT font = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
  HGDIOBJ old = SelectObject(hdc, font);
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
  int spacing = GetSystemMetrics(SM_CXICONSPACING);
  TEXTMETRIC tm{};
  GetTextMetrics(hdc, &tm);
  for (HWND h : m.children) {
    if (!IsWindow(h) || !IsIconic(h) || !IsWindowVisible(h)) continue;
    RECT r;
    GetWindowRect(h, &r);
    POINT o{0, 0};
    ClientToScreen(client, &o);
    OffsetRect(&r, -o.x, -o.y);
    int cx = (r.left + r.right) / 2, y = r.bottom;
    for (const std::string& line : iconTitleLines(hdc, windowText(h), spacing - 4)) {
      SIZE sz;
      GetTextExtentPoint(hdc, line.c_str(), int(line.size()), &sz);
      // At least as wide as an icon's space, and wider for a word that could not be broken, so
      // that it is centred and not cut off.
      int half = std::max(spacing, int(sz.cx)) / 2;
      RECT t{cx - half, y, cx + half + 1, y + tm.tmHeight};
      DrawText(hdc, line.c_str(), -1, &t, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
      y += tm.tmHeight;
    }
  }
  // The device context is the caller's and gets its own font back.
  SelectObject(hdc, old);
}

LRESULT CALLBACK MdiClientProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The state is made at WM_NCCREATE, so it is there for WM_CREATE and the sizing that follows;
  // any message without a state goes to DefWindowProc.
  if (msg == WM_NCCREATE) {
    MdiClient* m = clients.make(hwnd);
    auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
    if (auto* ccs = static_cast<CLIENTCREATESTRUCT*>(cs->lpCreateParams)) {
      m->windowMenu = ccs->hWindowMenu;
      m->firstId = ccs->idFirstChild;
    }
    m->canScrollH = cs->style & WS_HSCROLL;
    m->canScrollV = cs->style & WS_VSCROLL;
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }
  MdiClient* m = clients.get(hwnd);
  if (!m) return DefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_NCDESTROY:
      // m is not valid after this, hence the immediate return.
      clients.drop(hwnd);
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_KXQUERYKIND: return KXKIND_MDICLIENT;
    case WM_CREATE:
      // Made with both bars, it shows them only once a child lies beyond it.
      calcChildScroll(hwnd, *m);
      return 0;
    case kCalcChildScroll: calcChildScroll(hwnd, *m); return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
      // The thumb position is read as signed, because the range starts below zero when children
      // reach past the left or top edge.
      scrollChildren(hwnd, *m, msg == WM_HSCROLL ? SB_HORZ : SB_VERT, UINT(wParam), short(LOWORD(lParam)));
      return 0;
    case WM_MDICREATE: {
      auto* mcs = reinterpret_cast<MDICREATESTRUCT*>(lParam);
      return mcs ? createChild(hwnd, *m, *mcs) : 0;
    }
    case WM_MDIDESTROY: destroyChild(hwnd, *m, HWND(wParam)); return 0;
    case WM_MDIACTIVATE: activate(hwnd, *m, HWND(wParam)); return 0;
    // The child is in the low word; the high word is 1 when it is maximised.
    case WM_MDIGETACTIVE: return MAKELRESULT(m->active, m->active && IsZoomed(m->active) ? 1 : 0);
    case WM_MDINEXT: {
      HWND from = wParam ? HWND(wParam) : m->active;
      HWND next = nextChild(hwnd, *m, from, lParam != 0);
      if (next && next != from) {
        activate(hwnd, *m, next);
        // Going forward, the window left behind sinks to the bottom, so repeated steps pass
        // through all the children: A, B, C becomes B, C, A.
        if (!lParam && IsWindow(from)) SetWindowPos(from, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      }
      return 0;
    }
    case WM_MDIMAXIMIZE: ShowWindow(HWND(wParam), SW_SHOWMAXIMIZED); return 0;
    case WM_MDIRESTORE: ShowWindow(HWND(wParam), SW_RESTORE); return 0;
    case WM_MDICASCADE: cascade(hwnd, *m); return TRUE;
    case WM_MDITILE: tile(hwnd, *m, UINT(wParam)); return TRUE;
    case WM_MDIICONARRANGE: ArrangeIconicWindows(hwnd); return 0;
    case WM_MDISETMENU: return setMenus(hwnd, *m, HMENU(LOWORD(lParam)), HMENU(HIWORD(lParam)));
    case WM_SETFOCUS:
      // A minimised child does not get the focus, which then stays with the client.
      if (m->active && IsWindow(m->active) && !IsIconic(m->active)) SetFocus(m->active);
      return 0;
    case WM_SIZE: {
      for (HWND h : m->children)
        if (IsWindow(h) && IsZoomed(h)) {
          // The child's client area is to fill the new client size, so the rectangle grows by the
          // frame and caption, which end up outside the visible part.
          RECT r{0, 0, LOWORD(lParam), HIWORD(lParam)};
          AdjustWindowRectEx(&r, DWORD(GetWindowLong(h, GWL_STYLE)) & ~(WS_MAXIMIZE | WS_MINIMIZE), FALSE, 0);
          MoveWindow(h, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
        }
      ArrangeIconicWindows(hwnd);
      if ((m = clients.get(hwnd))) requestScrollCalc(hwnd, *m);
      return 0;
    }
    case WM_ERASEBKGND: {
      RECT c;
      GetClientRect(hwnd, &c);
      // A system colour number plus one stands for its brush, by the platform's convention.
      FillRect(HDC(wParam), &c, HBRUSH(COLOR_APPWORKSPACE + 1));
      drawIconTitles(hwnd, *m, HDC(wParam));
      return 1;
    }
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

// The constructor of this static object registers the window class at program start, before a
// frame can create a client.
struct Registration {
  Registration() { registerSystemClass("mdiclient", MdiClientProc, 0, COLOR_APPWORKSPACE); }
} registration;

}  // namespace
}  // namespace kx

using namespace kx;

LRESULT WINAPI DefFrameProc(HWND frame, HWND client, UINT msg, WPARAM wParam, LPARAM lParam) {
  MdiClient* m = clients.get(client);
  if (m) switch (msg) {
      case WM_COMMAND: {
        UINT id = UINT(wParam);
        // The ids of the window list are firstId plus the place in children, so the subtraction
        // gives the child.
        if (id >= m->firstId && id < m->firstId + m->children.size()) {
          HWND child = m->children[id - m->firstId];
          if (IsIconic(child)) ShowWindow(child, SW_RESTORE);
          activate(client, *m, child);
          return 0;
        }
        // Commands from 0xF000 up are system commands. While a child is maximised they come from
        // its system menu or the restore button in the frame's bar, so the child gets them.
        if (id >= 0xF000 && m->active && IsZoomed(m->active)) {
          SendMessage(m->active, WM_SYSCOMMAND, id, lParam);
          return 0;
        }
        break;
      }
      case WM_SETFOCUS:
        // The focus travels on in steps: the client's own WM_SETFOCUS hands it to the active
        // child.
        SetFocus(client);
        return 0;
      case WM_SIZE:
        MoveWindow(client, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        return 0;
      case WM_SETTEXT:
        // What the program sets is the base title. While a child is merged the window shows it
        // with the child's name added, and the base stays stored for later.
        m->frameTitle = lParam ? reinterpret_cast<const char*>(lParam) : "";
        m->titleKnown = true;
        if (m->merged && m->active) {
          std::string t = mergedTitle(m->frameTitle, m->active);
          return DefWindowProc(frame, msg, wParam, reinterpret_cast<LPARAM>(t.c_str()));
        }
        break;
      default: break;
    }
  return DefWindowProc(frame, msg, wParam, lParam);
}

LRESULT WINAPI DefMDIChildProc(HWND child, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND client = 0;
  MdiClient* m = clientOfChild(child, &client);
  if (!m) return DefWindowProc(child, msg, wParam, lParam);
  switch (msg) {
    case WM_CLOSE:
      // The client does the closing, so that the next child is activated and the menus and ids are
      // brought up to date.
      SendMessage(client, WM_MDIDESTROY, child, 0);
      return 0;
    case WM_SYSCOMMAND:
      // The system uses the low four bits of a system command itself, so they are masked off
      // before comparing.
      switch (wParam & 0xFFF0) {
        case SC_NEXTWINDOW: SendMessage(client, WM_MDINEXT, child, 0); return 0;
        case SC_PREVWINDOW: SendMessage(client, WM_MDINEXT, child, 1); return 0;
        case SC_KEYMENU:
          // Alt and a key work the frame's bar.
          return SendMessage(frameOf(client), WM_SYSCOMMAND, wParam, lParam);
        default: break;
      }
      break;
    case WM_MOUSEACTIVATE:
    case WM_CHILDACTIVATE:
      if (m->active != child) activate(client, *m, child);
      return msg == WM_MOUSEACTIVATE ? MA_ACTIVATE : 0;
    case WM_SETFOCUS:
      if (m->active != child) activate(client, *m, child);
      break;
    case WM_SIZE: {
      // Default handling comes first, so that merge and the icon arrangement work from the child's
      // new state.
      LRESULT r = DefWindowProc(child, msg, wParam, lParam);
      if ((m = clients.get(client))) {
        if (wParam == SIZE_MAXIMIZED && m->active != child) activate(client, *m, child);
        else merge(client, *m);
      }
      if (wParam == SIZE_MINIMIZED) {
        // Icons line the client's bottom, their titles beneath them.
        ArrangeIconicWindows(client);
        InvalidateRect(client, nullptr, TRUE);
      }
      if ((m = clients.get(client))) requestScrollCalc(client, *m);
      return r;
    }
    case WM_MOVE:
      requestScrollCalc(client, *m);
      break;
    case WM_SETTEXT: {
      // The new text has to be stored first, since the window menu and the frame's title read it
      // back from the window.
      LRESULT r = DefWindowProc(child, msg, wParam, lParam);
      if ((m = clients.get(client))) {
        refreshWindowMenu(*m);
        if (m->merged && m->active == child) merge(client, *m);
      }
      return r;
    }
    default: break;
  }
  return DefWindowProc(child, msg, wParam, lParam);
}

BOOL WINAPI TranslateMDISysAccel(HWND client, LPMSG msg) {
  MdiClient* m = clients.get(client);
  if (!m || !msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  // A negative key state means down: Ctrl is required, and Alt must be up.
  if (GetKeyState(VK_CONTROL) >= 0 || GetKeyState(VK_MENU) < 0) return FALSE;
  if (!m->active || !IsWindowEnabled(m->active)) return FALSE;
  if (msg->wParam == VK_F6) {
    // Sent as a system command to the child, so its own procedure sees it first; DefMDIChildProc
    // then turns it into WM_MDINEXT for the client.
    SendMessage(m->active, WM_SYSCOMMAND, GetKeyState(VK_SHIFT) < 0 ? SC_PREVWINDOW : SC_NEXTWINDOW, 0);
    return TRUE;
  }
  if (msg->wParam == VK_F4) {
    SendMessage(m->active, WM_SYSCOMMAND, SC_CLOSE, 0);
    return TRUE;
  }
  return FALSE;
}

UINT WINAPI ArrangeIconicWindows(HWND parent) {
  RECT c;
  GetClientRect(parent, &c);
  int spaceX = GetSystemMetrics(SM_CXICONSPACING), spaceY = GetSystemMetrics(SM_CYICONSPACING);
  // At least one column, however narrow the parent is. At a width of 400 and a spacing of 75 there
  // are 5, so the sixth icon (i = 5) opens the second row from the bottom.
  int perRow = std::max(1, int(c.right - c.left) / spaceX);
  int i = 0;
  for (HWND h = GetWindow(parent, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
    if (!IsIconic(h) || !IsWindowVisible(h)) continue;
    RECT r;
    GetWindowRect(h, &r);
    int w = r.right - r.left;
    int col = i % perRow, row = i / perRow;
    // Centred within its cell; the rows are counted upwards from the bottom edge.
    int x = c.left + col * spaceX + (spaceX - w) / 2;
    int y = c.bottom - (row + 1) * spaceY;  // two lines of title fit beneath
    SetWindowPos(h, 0, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ++i;
  }
  // The height of one row, or 0 when no icon was found.
  return i ? UINT(spaceY) : 0;
}
