// The list box: single, multiple and extended selection, sorted rows, owner-drawn fixed rows,
// tab stops, horizontal extent, directory listings, keyboard and mouse.
#include <algorithm>
#include <utility>
#include <cstring>
#include <strings.h>

#include "platform/dos.h"
#include "platform/user/controls/control.h"
#include "platform/user/controls/host_messages.h"
#include "platform/user/controls/list_items.h"

namespace kx {
namespace {

// The state of one list box window, made at WM_NCCREATE and dropped at WM_NCDESTROY. The selection
// has two forms: curSel for single-selection lists, and a flag in each item plus selCount for the
// multiple and extended styles. The top, caret, anchor and curSel fields are row indexes, so code
// that adds or removes rows has to shift them.
struct ListBox {
  ListItems items;
  DWORD style = 0;
  int top = 0;
  int caret = 0;
  int anchor = 0;
  int curSel = -1;  // single-selection lists
  // Equals the number of items whose selected flag is set. Code that changes a flag must change
  // this too, because clearSelection returns early when it is zero and LB_GETSELCOUNT reports it
  // without walking the rows.
  size_t selCount = 0;
  int itemHeight = 0;
  int extent = 0;   // horizontal extent, pixels
  int hPos = 0;     // horizontal scroll position, pixels
  HFONT font = 0;
  bool focused = false;
  // Set from a button press on a row until the release or the loss of the capture; mouse moves are
  // ignored without it.
  bool tracking = false;
  // Cleared by WM_SETREDRAW. While false, scroll bar updates and invalidations are skipped, and
  // turning it on again catches up on them.
  bool redraw = true;
  // Tab stops as the program gave them, in quarters of the average character width; drawItem turns
  // them into pixels.
  std::vector<int> tabs;
  HWND host = 0;    // the combo box this list serves
};

ControlStates<ListBox> states;

bool multiSel(const ListBox& lb) { return lb.style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL); }
bool ownerDraw(const ListBox& lb) { return lb.style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE); }
// An owner-drawn list without LBS_HASSTRINGS keeps just the 32-bit value of each row, so the text
// of its items must not be relied on.
bool hasStrings(const ListBox& lb) { return !ownerDraw(lb) || (lb.style & LBS_HASSTRINGS); }
int count(const ListBox& lb) { return int(lb.items.size()); }

// Where notifications and owner drawing go: the parent, or the parent of the combo box served.
HWND owner(HWND hwnd, const ListBox& lb) { return lb.host ? GetParent(lb.host) : GetParent(hwnd); }
// The window named in the owner-draw messages. For a list that serves a combo box it is the combo
// box, so the owner sees the control ID and handle of the control it knows.
HWND itemWindow(HWND hwnd, const ListBox& lb) { return lb.host ? lb.host : hwnd; }

// A list that serves a combo box reports each code to it, whatever LBS_NOTIFY says; a list of its
// own tells its parent only with that style.
void notify(HWND hwnd, ListBox& lb, UINT code) {
  if (lb.host) {
    SendMessage(lb.host, WM_COMMAND, WPARAM(GetDlgCtrlID(hwnd)), MAKELPARAM(hwnd, code));
    return;
  }
  if (lb.style & LBS_NOTIFY) notifyParent(hwnd, code);
}

// Counts whole rows: a client area 100 pixels high with rows of 16 gives 6. The result is at least
// 1, and the inner max guards the division before measure has set a height.
int visibleRows(HWND hwnd, const ListBox& lb) {
  RECT c;
  GetClientRect(hwnd, &c);
  return std::max(1, (c.bottom - c.top) / std::max(1, lb.itemHeight));
}

// The largest top index that still fills the window: 10 rows with 6 visible give 4. It is 0 when
// all rows fit.
int maxTop(HWND hwnd, const ListBox& lb) { return std::max(0, count(lb) - visibleRows(hwnd, lb)); }

// Brings both bars into line with the row count, extent and position. It must run after any change
// to these, and WM_SETREDRAW runs it again for the changes it skipped.
void updateScrollBars(HWND hwnd, ListBox& lb) {
  if (!lb.redraw) return;
  // The style given at creation: a bar hidden for want of rows keeps its place.
  DWORD style = lb.style;
  if (style & WS_VSCROLL) {
    int mx = maxTop(hwnd, lb);
    bool show = mx > 0 || (lb.style & LBS_DISABLENOSCROLL);
    // SetScrollRange hides a window bar whose limits are equal. With LBS_DISABLENOSCROLL the bar
    // has to stay, so a list that fits gets the range 0 to 1 and the bar is disabled below
    // instead.
    SetScrollRange(hwnd, SB_VERT, 0, std::max(mx, show ? 1 : 0), FALSE);
    SetScrollPos(hwnd, SB_VERT, lb.top, TRUE);
    if (lb.style & LBS_DISABLENOSCROLL)
      EnableScrollBar(hwnd, SB_VERT, mx > 0 ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH);
  }
  if (style & WS_HSCROLL) {
    RECT c;
    GetClientRect(hwnd, &c);
    int mx = std::max(0, lb.extent - (c.right - c.left));
    // A narrower extent or a wider window can leave the position past the end: an extent of 300 in
    // a width of 200 allows at most 100.
    if (lb.hPos > mx) lb.hPos = mx;
    SetScrollRange(hwnd, SB_HORZ, 0, mx, FALSE);
    SetScrollPos(hwnd, SB_HORZ, lb.hPos, TRUE);
  }
}

// Gives client coordinates without checking the index. A row above the top one gets a negative y:
// row 3 with top 5 and height 16 starts at -32. Sideways scrolling is not included, so drawItem
// subtracts hPos itself.
RECT itemRect(HWND hwnd, const ListBox& lb, int index) {
  RECT c;
  GetClientRect(hwnd, &c);
  int y = (index - lb.top) * lb.itemHeight;
  return RECT{c.left, y, c.right, y + lb.itemHeight};
}

// Reads whichever form of selection the style uses; an index outside the list counts as not
// selected.
bool isSelected(const ListBox& lb, int i) {
  if (i < 0 || i >= count(lb)) return false;
  return multiSel(lb) ? lb.items.at(size_t(i)).selected : lb.curSel == i;
}

// Draws one row into a DC that already has the list's font selected, which paint does. Selection,
// focus and enabled state are read here, at drawing time, so changing them needs no more than
// invalidating the row.
void drawItem(HWND hwnd, ListBox& lb, HDC hdc, int i, UINT action) {
  RECT r = itemRect(hwnd, lb, i);
  bool sel = isSelected(lb, i);
  bool focus = lb.focused && i == lb.caret;
  // An owner-drawn row is left wholly to the owner, including its background and focus mark.
  // SendMessage returns after the owner has drawn, so the structure can live on the stack.
  if (ownerDraw(lb)) {
    DRAWITEMSTRUCT dis{};
    dis.CtlType = lb.host ? ODT_COMBOBOX : ODT_LISTBOX;
    dis.CtlID = UINT(GetDlgCtrlID(itemWindow(hwnd, lb)));
    dis.itemID = UINT(i);
    dis.itemAction = action;
    dis.itemState = (sel ? ODS_SELECTED : 0) | (focus ? ODS_FOCUS : 0) |
                    (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED);
    dis.hwndItem = itemWindow(hwnd, lb);
    dis.hDC = hdc;
    // Scrolled sideways, the row starts left of the client area and is as wide as the extent.
    dis.rcItem = r;
    // With a client width of 200, an extent of 300 and hPos 50, the row runs from -50 to 250.
    dis.rcItem.right = std::max(r.right, r.left + lb.extent) - lb.hPos;
    dis.rcItem.left = r.left - lb.hPos;
    dis.itemData = i < count(lb) ? lb.items.at(size_t(i)).data : 0;
    SendMessage(owner(hwnd, lb), WM_DRAWITEM, WPARAM(dis.CtlID), reinterpret_cast<LPARAM>(&dis));
    return;
  }
  if (action == ODA_FOCUS) {
    DrawFocusRect(hdc, &r);
    return;
  }
  bool enabled = IsWindowEnabled(hwnd);
  COLORREF bg = GetSysColor(sel ? COLOR_HIGHLIGHT : COLOR_WINDOW);
  COLORREF fg = GetSysColor(!enabled ? COLOR_GRAYTEXT : sel ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
  fillSolid(hdc, r, bg);
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, fg);
  const std::string& text = lb.items.at(size_t(i)).text;
  // The text keeps a margin of two pixels and slides left as hPos grows, while the row background
  // still fills the client width.
  int x = r.left + 2 - lb.hPos;
  if (lb.style & LBS_USETABSTOPS) {
    std::vector<int> stops;
    TEXTMETRIC tm{};
    GetTextMetrics(hdc, &tm);
    int unit = std::max(1, tm.tmAveCharWidth);  // dialog units: a quarter of a character
    // With an average character width of 8, a stop at 32 units lands 64 pixels from the start of
    // the text.
    for (int t : lb.tabs) stops.push_back(t * unit / 4);
    // TabbedTextOut repeats a single stop at equal distances, so one value serves the whole row
    // when the program has set none.
    if (stops.empty()) stops.push_back(8 * unit * 2);
    // The tab origin is x as well, so the columns scroll sideways together with the text.
    TabbedTextOut(hdc, x, r.top, text.c_str(), int(text.size()), int(stops.size()), stops.data(),
                  x);
  } else {
    TextOut(hdc, x, r.top, text.c_str(), int(text.size()));
  }
  // DrawFocusRect inverts pixels, so it comes after the background and text; drawn before them it
  // would be painted over.
  if (focus) DrawFocusRect(hdc, &r);
}

// Draws the rows that touch the given area, then fills the space under the last one. It relies on
// rows being of equal height and on top being in range.
void paint(HWND hwnd, ListBox& lb, HDC hdc, const RECT& area) {
  HBRUSH bg = controlColours(itemWindow(hwnd, lb), hdc, CTLCOLOR_LISTBOX);
  HGDIOBJ oldFont = SelectObject(hdc, fontOrSystem(lb.font));
  RECT c;
  GetClientRect(hwnd, &c);
  // One row more than fit whole, for the row cut off by the bottom edge.
  int last = std::min(count(lb), lb.top + visibleRows(hwnd, lb) + 1);
  int y = 0;
  for (int i = lb.top; i < last; ++i, y += lb.itemHeight) {
    RECT r = itemRect(hwnd, lb, i);
    RECT hit;
    // A skipped row still advances y in the loop header, so y ends at the bottom of the last row,
    // where the empty space starts.
    if (!IntersectRect(&hit, &r, &area)) continue;
    drawItem(hwnd, lb, hdc, i, ODA_DRAWENTIRE);
  }
  RECT rest{c.left, std::max(y, c.top), c.right, c.bottom};
  // When controlColours yields no brush, the system window colour is used; FillRect takes a colour
  // index plus one in place of a brush.
  if (!IsRectEmpty(&rest)) FillRect(hdc, &rest, bg ? bg : HBRUSH(COLOR_WINDOW + 1));
  SelectObject(hdc, oldFont);
}

// Accepts any index. Rows out of view are ignored, and so is the -1 of an empty selection, as it
// lies below top. The row at top plus the visible count is included because part of it may show.
// No erase is requested, since drawing a row covers it.
void invalidateItem(HWND hwnd, ListBox& lb, int i) {
  if (!lb.redraw || i < lb.top || i > lb.top + visibleRows(hwnd, lb)) return;
  RECT r = itemRect(hwnd, lb, i);
  InvalidateRect(hwnd, &r, FALSE);
}

void invalidateAll(HWND hwnd, ListBox& lb) {
  if (lb.redraw) InvalidateRect(hwnd, nullptr, TRUE);
}

// The one path for scrolling vertically by request: callers may pass values outside the range,
// such as top - 1 at the first row, and rely on the clamp. An unchanged top costs no repaint.
void setTop(HWND hwnd, ListBox& lb, int top) {
  top = std::clamp(top, 0, maxTop(hwnd, lb));
  if (top == lb.top) return;
  lb.top = top;
  updateScrollBars(hwnd, lb);
  invalidateAll(hwnd, lb);
}

// Scrolls so that row i is fully visible.
void showRow(HWND hwnd, ListBox& lb, int i) {
  int rows = visibleRows(hwnd, lb);
  // Scrolls no further than needed. With 6 visible rows and top 0, row 8 gives top 3, which shows
  // rows 3 to 8.
  if (i < lb.top) setTop(hwnd, lb, i);
  else if (i >= lb.top + rows) setTop(hwnd, lb, i - rows + 1);
}

// Changes one flag of a multiple-selection list and keeps selCount in step. The early return stops
// a row from being counted twice. The index must be valid.
void setSelected(HWND hwnd, ListBox& lb, int i, bool on) {
  ListItem& item = lb.items.at(size_t(i));
  if (item.selected == on) return;
  item.selected = on;
  if (on) ++lb.selCount;
  else --lb.selCount;
  invalidateItem(hwnd, lb, i);
}

// Takes the ends in either order and clips them to the list. In an empty list the upper end
// becomes -1 and the loop does not run.
void selectRange(HWND hwnd, ListBox& lb, int from, int to, bool on) {
  if (from > to) std::swap(from, to);
  from = std::max(from, 0);
  to = std::min(to, count(lb) - 1);
  for (int i = from; i <= to; ++i) setSelected(hwnd, lb, i, on);
}

// Resets selCount once at the end rather than row by row, so it has to clear each flag that is
// set.
void clearSelection(HWND hwnd, ListBox& lb) {
  if (!lb.selCount) return;
  lb.items.forEach([&](size_t i, ListItem& item) {
    if (item.selected) {
      item.selected = false;
      invalidateItem(hwnd, lb, int(i));
    }
  });
  lb.selCount = 0;
}

// The focus rectangle is drawn on the caret row, so both the row it leaves and the row it reaches
// are repainted.
void setCaret(HWND hwnd, ListBox& lb, int i) {
  if (i == lb.caret) return;
  invalidateItem(hwnd, lb, lb.caret);
  lb.caret = i;
  invalidateItem(hwnd, lb, lb.caret);
}

// For single-selection lists. An index of -1 removes the selection, and invalidateItem ignores
// that value on either side.
void setCurSel(HWND hwnd, ListBox& lb, int i) {
  if (lb.curSel == i) return;
  invalidateItem(hwnd, lb, lb.curSel);
  lb.curSel = i;
  invalidateItem(hwnd, lb, i);
}

int compareText(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()); }

// Returns a negative, zero or positive number as a sorts before, with or after b. Without strings
// the owner decides through WM_COMPAREITEM; b is not in the list yet, so its index is sent as -1.
int compareItems(HWND hwnd, ListBox& lb, const ListItem& a, int indexA, const ListItem& b) {
  if (hasStrings(lb)) return compareText(a.text, b.text);
  COMPAREITEMSTRUCT cis{};
  cis.CtlType = lb.host ? ODT_COMBOBOX : ODT_LISTBOX;
  cis.CtlID = UINT(GetDlgCtrlID(itemWindow(hwnd, lb)));
  cis.hwndItem = itemWindow(hwnd, lb);
  cis.itemID1 = UINT(indexA);
  cis.itemData1 = a.data;
  cis.itemID2 = UINT(-1);
  cis.itemData2 = b.data;
  return int(SendMessage(owner(hwnd, lb), WM_COMPAREITEM, WPARAM(cis.CtlID),
                         reinterpret_cast<LPARAM>(&cis)));
}

// The parameter is a text pointer or a plain value depending on the style. Text is copied into the
// item, so the caller's buffer need not outlive the call, and a null pointer gives an empty row.
ListItem itemFrom(const ListBox& lb, LPARAM lParam) {
  ListItem item;
  if (hasStrings(lb)) item.text = lParam ? reinterpret_cast<const char*>(lParam) : "";
  else item.data = DWORD(lParam);
  return item;
}

// A row added after its peers: the first row that sorts above it takes its place.
int sortedPosition(HWND hwnd, ListBox& lb, const ListItem& item) {
  // A binary search that needs the rows to be in order already. Adding C to A, C, C, E: mid 2 is
  // C, so lo becomes 3; mid 3 is E, so hi becomes 3; the new row goes to 3, after its equals.
  int lo = 0, hi = count(lb);
  while (lo < hi) {
    int mid = (lo + hi) / 2;
    if (compareItems(hwnd, lb, lb.items.at(size_t(mid)), mid, item) <= 0) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

// Adds a row at the index, or at the end when the index is out of range, as with -1. It does not
// sort; the caller picks the place. Returns the index used.
int insertItem(HWND hwnd, ListBox& lb, int index, ListItem item) {
  int n = count(lb);
  if (index < 0 || index > n) index = n;
  lb.items.insert(size_t(index), std::move(item));
  // Indexes at or after the new row move down with their rows. A curSel of -1 is below any valid
  // index and stays as it is.
  if (lb.curSel >= index) ++lb.curSel;
  // In an empty list the caret and anchor rest at 0 with no row under them. The test on n keeps
  // the first row added from pushing them to 1.
  if (n > 0 && lb.caret >= index) ++lb.caret;
  if (lb.anchor >= index && n > 0) ++lb.anchor;
  if (lb.redraw) {
    updateScrollBars(hwnd, lb);
    // Rows above the new one have not moved, so the repaint runs from it to the bottom. For a row
    // inserted above top the rectangle starts at a negative y and covers the whole client area.
    if (index < lb.top + visibleRows(hwnd, lb) + 1) {
      RECT c, r = itemRect(hwnd, lb, index);
      GetClientRect(hwnd, &c);
      r.bottom = c.bottom;
      InvalidateRect(hwnd, &r, TRUE);
    }
  }
  return index;
}

// Tells the owner that a row is going, so that it can release what the item data refers to. It
// reads the item, so it must be called before the row is erased.
void deleteNotice(HWND hwnd, ListBox& lb, int i) {
  if (!ownerDraw(lb) || hasStrings(lb)) return;
  DELETEITEMSTRUCT dis{};
  dis.CtlType = lb.host ? ODT_COMBOBOX : ODT_LISTBOX;
  dis.CtlID = UINT(GetDlgCtrlID(itemWindow(hwnd, lb)));
  dis.itemID = UINT(i);
  dis.hwndItem = itemWindow(hwnd, lb);
  dis.itemData = lb.items.at(size_t(i)).data;
  SendMessage(owner(hwnd, lb), WM_DELETEITEM, WPARAM(dis.CtlID), reinterpret_cast<LPARAM>(&dis));
}

// Removes a row and returns how many remain, or LB_ERR for a bad index. The notice and the
// selCount correction both need the item, so they come before the erase.
int deleteItem(HWND hwnd, ListBox& lb, int i) {
  if (i < 0 || i >= count(lb)) return LB_ERR;
  deleteNotice(hwnd, lb, i);
  if (lb.items.at(size_t(i)).selected) --lb.selCount;
  lb.items.erase(size_t(i));
  // Deleting the selected row leaves no selection; deleting one above it shifts the index so that
  // the same row stays selected.
  if (lb.curSel == i) lb.curSel = -1;
  else if (lb.curSel > i) --lb.curSel;
  // A caret on the deleted row stays at its index and so lands on the next row. If that was the
  // last row it steps back: with 5 rows and caret 4, deleting row 4 gives caret 3.
  if (lb.caret > i || lb.caret >= count(lb)) lb.caret = std::max(0, lb.caret - 1);
  if (lb.anchor > i || lb.anchor >= count(lb)) lb.anchor = std::max(0, lb.anchor - 1);
  // Fewer rows can put top past the new limit, which would leave blank space under the last row.
  lb.top = std::clamp(lb.top, 0, maxTop(hwnd, lb));
  updateScrollBars(hwnd, lb);
  invalidateAll(hwnd, lb);
  return count(lb);
}

void resetContent(HWND hwnd, ListBox& lb) {
  // The notices go out while all the rows still exist, because each one carries its row's data.
  for (int i = 0; i < count(lb); ++i) deleteNotice(hwnd, lb, i);
  lb.items.clear();
  lb.top = lb.caret = lb.anchor = 0;
  lb.curSel = -1;
  lb.selCount = 0;
  updateScrollBars(hwnd, lb);
  invalidateAll(hwnd, lb);
}

// Prefix search from the row after `start`, wrapping; exact when asked.
int findString(const ListBox& lb, int start, const char* text, bool exact) {
  int n = count(lb);
  if (n == 0 || !text) return LB_ERR;
  size_t len = std::strlen(text);
  // A start of -1 searches from row 0. From the last row, first equals n and the modulo below
  // turns it into 0. The start row itself is tried last.
  int first = (start < 0 || start >= n) ? 0 : start + 1;
  for (int k = 0; k < n; ++k) {
    int i = (first + k) % n;
    const ListItem& item = lb.items.at(size_t(i));
    if (!hasStrings(lb)) {
      if (item.data == DWORD(reinterpret_cast<uintptr_t>(text))) return i;
      continue;
    }
    if (exact ? strcasecmp(item.text.c_str(), text) == 0
              : strncasecmp(item.text.c_str(), text, len) == 0)
      return i;
  }
  return LB_ERR;
}

// Turns a client y into a row: top 5, height 16 and y 40 give row 7. The result is clamped to the
// list, so a point below the last row yields the last row and an empty list yields 0; callers that
// care must test for both.
int rowAt(const ListBox& lb, int y) {
  int i = lb.top + (y < 0 ? -1 : y / std::max(1, lb.itemHeight));
  return std::clamp(i, 0, std::max(0, count(lb) - 1));
}

// What a click or a key does to the selection of row i, with the Shift and Ctrl state.
bool applyChoice(HWND hwnd, ListBox& lb, int i, bool shift, bool ctrl, bool toggle) {
  if (count(lb) == 0) return false;
  if (!multiSel(lb)) {
    // Choosing the row that is already selected reports no change, so the owner is not notified
    // again.
    bool changed = lb.curSel != i;
    setCurSel(hwnd, lb, i);
    setCaret(hwnd, lb, i);
    return changed;
  }
  size_t before = lb.selCount;
  bool wasSel = lb.items.at(size_t(i)).selected;
  if (lb.style & LBS_EXTENDEDSEL) {
    // The anchor stays where it is here, so repeated Shift choices stretch or shrink a range
    // around the same row. Ctrl held as well keeps what was selected before.
    if (shift) {
      if (!ctrl) clearSelection(hwnd, lb);
      selectRange(hwnd, lb, lb.anchor, i, true);
    } else if (ctrl) {
      // Moving with Ctrl and toggling with Ctrl share this branch; the anchor follows in both
      // cases.
      if (toggle) setSelected(hwnd, lb, i, !wasSel);
      lb.anchor = i;
    } else {
      // A plain choice replaces the whole selection and starts a new range at this row.
      clearSelection(hwnd, lb);
      setSelected(hwnd, lb, i, true);
      lb.anchor = i;
    }
  } else if (toggle) {
    // LBS_MULTIPLESEL rows change one at a time and leave the others alone.
    setSelected(hwnd, lb, i, !wasSel);
    lb.anchor = i;
  }
  setCaret(hwnd, lb, i);
  // Shift counts as a change by itself because count and row state can both hide one: with rows 1
  // and 5 selected and the anchor at 4, Shift on 5 selects 4 and 5, yet the count is still 2 and
  // row 5 was selected before.
  return before != lb.selCount || wasSel != lb.items.at(size_t(i)).selected || shift;
}

// The owner may handle the key first; otherwise the key becomes a target row, which the selection
// style then turns into a caret move or a choice.
void keyDown(HWND hwnd, ListBox& lb, int vk) {
  if (lb.style & LBS_WANTKEYBOARDINPUT) {
    LRESULT r = SendMessage(owner(hwnd, lb), WM_VKEYTOITEM, WPARAM(vk),
                            MAKELPARAM(itemWindow(hwnd, lb), lb.caret));
    // An answer of -2 means the owner has done everything. A valid row index is chosen in place of
    // the key's own effect, and other answers, such as -1, fall through to the default handling.
    if (r == -2) return;
    if (r >= 0 && r < count(lb)) {
      if (applyChoice(hwnd, lb, int(r), false, false, false)) notify(hwnd, lb, LBN_SELCHANGE);
      showRow(hwnd, lb, int(r));
      return;
    }
  }
  int n = count(lb);
  if (n == 0) return;
  int rows = visibleRows(hwnd, lb);
  int target = lb.caret;
  switch (vk) {
    case VK_UP: target = lb.caret - 1; break;
    case VK_DOWN: target = lb.caret + 1; break;
    // A page is one row less than the window shows, which keeps a row of context: with 6 visible
    // rows the caret goes from 10 to 5.
    case VK_PRIOR: target = lb.caret - (rows - 1); break;
    case VK_NEXT: target = lb.caret + (rows - 1); break;
    case VK_HOME: target = 0; break;
    case VK_END: target = n - 1; break;
    case VK_LEFT:
      // Sent as a message so that the keys and the scroll bar go through the same code in scroll.
      SendMessage(hwnd, WM_HSCROLL, SB_LINELEFT, 0);
      return;
    case VK_RIGHT:
      SendMessage(hwnd, WM_HSCROLL, SB_LINERIGHT, 0);
      return;
    case VK_SPACE:
      if (multiSel(lb)) {
        bool ctrl = GetKeyState(VK_CONTROL) < 0;
        // In an extended list, Space without Ctrl selects the caret row, or the range up to it
        // with Shift. With Ctrl, or in a multiple-selection list, it toggles the caret row.
        bool changed = (lb.style & LBS_EXTENDEDSEL) && !ctrl
                           ? applyChoice(hwnd, lb, lb.caret, GetKeyState(VK_SHIFT) < 0, false, false)
                           : applyChoice(hwnd, lb, lb.caret, false, true, true);
        if (changed) notify(hwnd, lb, LBN_SELCHANGE);
      }
      return;
    default: return;
  }
  // Keys that would pass either end stop at the first or last row.
  target = std::clamp(target, 0, n - 1);
  bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
  bool changed;
  // Arrows move just the caret in a multiple-selection list, where Space does the selecting. The
  // next branch gives the same behaviour to an extended list with Ctrl held.
  if (lb.style & LBS_MULTIPLESEL) {
    setCaret(hwnd, lb, target);
    changed = false;
  } else if ((lb.style & LBS_EXTENDEDSEL) && ctrl && !shift) {
    setCaret(hwnd, lb, target);
    changed = false;
  } else {
    // In the remaining cases the selection follows the caret, and Shift extends it from the
    // anchor.
    changed = applyChoice(hwnd, lb, target, shift, false, false);
  }
  showRow(hwnd, lb, target);
  // Sent last, so an owner that queries the list from its handler finds the caret, selection and
  // top row already updated.
  if (changed) notify(hwnd, lb, LBN_SELCHANGE);
}

void charTyped(HWND hwnd, ListBox& lb, char c) {
  // Rows without text cannot be searched by letter, so the owner maps the character to a row. A
  // negative or out-of-range answer leaves the list unchanged.
  if (lb.style & LBS_WANTKEYBOARDINPUT && ownerDraw(lb) && !hasStrings(lb)) {
    LRESULT r = SendMessage(owner(hwnd, lb), WM_CHARTOITEM, WPARAM(BYTE(c)),
                            MAKELPARAM(itemWindow(hwnd, lb), lb.caret));
    if (r < 0 || r >= count(lb)) return;
    if (applyChoice(hwnd, lb, int(r), false, false, false)) notify(hwnd, lb, LBN_SELCHANGE);
    showRow(hwnd, lb, int(r));
    return;
  }
  // Control characters such as Tab and Enter do not search. The BYTE cast keeps characters above
  // 127 from comparing as negative.
  if (!hasStrings(lb) || BYTE(c) < 32) return;
  char key[2] = {c, 0};
  // The search starts after the caret row and wraps, so typing the same letter again steps through
  // the rows that begin with it.
  int i = findString(lb, lb.caret, key, false);
  if (i == LB_ERR) return;
  if (applyChoice(hwnd, lb, i, false, false, false)) notify(hwnd, lb, LBN_SELCHANGE);
  showRow(hwnd, lb, i);
}

// Serves both bars. The thumb value is used just for the two thumb codes, and codes that move
// nothing, such as SB_ENDSCROLL, return early.
void scroll(HWND hwnd, ListBox& lb, int bar, int code, int thumb) {
  if (bar == SB_VERT) {
    int rows = visibleRows(hwnd, lb);
    int top = lb.top;
    switch (code) {
      case SB_LINEUP: --top; break;
      case SB_LINEDOWN: ++top; break;
      case SB_PAGEUP: top -= std::max(1, rows - 1); break;
      case SB_PAGEDOWN: top += std::max(1, rows - 1); break;
      case SB_TOP: top = 0; break;
      case SB_BOTTOM: top = maxTop(hwnd, lb); break;
      case SB_THUMBTRACK:
      case SB_THUMBPOSITION: top = thumb; break;
      default: return;
    }
    // The cases above may leave top outside the list; setTop clamps it.
    setTop(hwnd, lb, top);
    return;
  }
  RECT c;
  GetClientRect(hwnd, &c);
  int width = c.right - c.left;
  int mx = std::max(0, lb.extent - width);
  int step = 8;
  int pos = lb.hPos;
  switch (code) {
    case SB_LINELEFT: pos -= step; break;
    case SB_LINERIGHT: pos += step; break;
    // A sideways page is the client width, but at least one line step so that a very narrow window
    // still moves.
    case SB_PAGELEFT: pos -= std::max(step, width); break;
    case SB_PAGERIGHT: pos += std::max(step, width); break;
    case SB_LEFT: pos = 0; break;
    case SB_RIGHT: pos = mx; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: pos = thumb; break;
    default: return;
  }
  pos = std::clamp(pos, 0, mx);
  if (pos == lb.hPos) return;
  lb.hPos = pos;
  updateScrollBars(hwnd, lb);
  invalidateAll(hwnd, lb);
}

// Sets the height shared by all rows: the font height, which an owner-drawn list's owner may
// replace. It runs on creation and on each WM_SETFONT, which also discards a height set through
// LB_SETITEMHEIGHT.
void measure(HWND hwnd, ListBox& lb) {
  HDC hdc = GetDC(hwnd);
  HGDIOBJ old = SelectObject(hdc, fontOrSystem(lb.font));
  lb.itemHeight = fontHeight(hdc);
  // The old font goes back before the DC is released, so the list's font is not left selected in
  // it.
  SelectObject(hdc, old);
  ReleaseDC(hwnd, hdc);
  if (ownerDraw(lb)) {
    MEASUREITEMSTRUCT mis{};
    mis.CtlType = lb.host ? ODT_COMBOBOX : ODT_LISTBOX;
    mis.CtlID = UINT(GetDlgCtrlID(itemWindow(hwnd, lb)));
    mis.itemID = 0;
    mis.itemHeight = UINT(lb.itemHeight);
    SendMessage(owner(hwnd, lb), WM_MEASUREITEM, WPARAM(mis.CtlID), reinterpret_cast<LPARAM>(&mis));
    // The owner finds the font height already filled in, so leaving the field alone keeps it; zero
    // is ignored.
    if (mis.itemHeight > 0) lb.itemHeight = int(mis.itemHeight);
  }
  lb.itemHeight = std::max(lb.itemHeight, 1);
}

// Returns the index where the last listed name was placed, which in a sorted list need not be the
// highest. LB_ERR covers both a failed listing and one without rows.
int directoryListing(HWND hwnd, ListBox& lb, UINT attrs, const char* spec) {
  std::vector<std::string> rows;
  if (!spec || !KxDirectoryListing(spec, attrs, rows)) return LB_ERR;
  int last = LB_ERR;
  for (auto& row : rows) {
    ListItem item;
    item.text = row;
    int at = (lb.style & LBS_SORT) ? sortedPosition(hwnd, lb, item) : count(lb);
    last = insertItem(hwnd, lb, at, std::move(item));
  }
  return last;
}

// Copies a row out and returns its length without the terminating null. The buffer must have room
// for that null too; a null buffer just gets the length. Rows without strings give their 32-bit
// value instead.
int copyText(const ListBox& lb, int i, LPARAM buffer) {
  if (i < 0 || i >= count(lb)) return LB_ERR;
  const ListItem& item = lb.items.at(size_t(i));
  if (!hasStrings(lb)) {
    if (buffer) std::memcpy(reinterpret_cast<void*>(buffer), &item.data, sizeof(DWORD));
    return int(sizeof(DWORD));
  }
  if (buffer) std::memcpy(reinterpret_cast<char*>(buffer), item.text.c_str(), item.text.size() + 1);
  return int(item.text.size());
}

// Carries out the LB_ messages. None of them sends LBN_SELCHANGE; that code is kept for choices
// made by keyboard or mouse.
LRESULT listMessage(HWND hwnd, ListBox& lb, UINT msg, WPARAM wParam, LPARAM lParam) {
  int n = count(lb);
  // Item indexes take the whole parameter: a list holds more rows than 16 bits count.
  int index = static_cast<int>(static_cast<intptr_t>(wParam));
  switch (msg) {
    case LB_ADDSTRING: {
      ListItem item = itemFrom(lb, lParam);
      int at = (lb.style & LBS_SORT) ? sortedPosition(hwnd, lb, item) : n;
      return insertItem(hwnd, lb, at, std::move(item));
    }
    // The given place is used even in a list with LBS_SORT.
    case LB_INSERTSTRING: return insertItem(hwnd, lb, index, itemFrom(lb, lParam));
    case LB_DELETESTRING: return deleteItem(hwnd, lb, index);
    case LB_RESETCONTENT: resetContent(hwnd, lb); return LB_OKAY;
    case LB_GETCOUNT: return n;
    case LB_GETTEXT: return copyText(lb, index, lParam);
    case LB_GETTEXTLEN:
      if (index < 0 || index >= n) return LB_ERR;
      return hasStrings(lb) ? int(lb.items.at(size_t(index)).text.size()) : int(sizeof(DWORD));
    case LB_GETITEMDATA:
      if (index < 0 || index >= n) return LB_ERR;
      return LRESULT(lb.items.at(size_t(index)).data);
    case LB_SETITEMDATA:
      if (index < 0 || index >= n) return LB_ERR;
      lb.items.at(size_t(index)).data = DWORD(lParam);
      return LB_OKAY;
    case LB_GETCURSEL:
      // In a multiple-selection list this message reports the caret row, or LB_ERR when the list
      // is empty.
      if (multiSel(lb)) return lb.caret < n ? lb.caret : LB_ERR;
      return lb.curSel;
    case LB_SETCURSEL:
      if (multiSel(lb)) return LB_ERR;
      if (index < 0 || index >= n) {
        // An index of -1 is the usual way to remove the selection, and LB_ERR comes back although
        // that worked.
        setCurSel(hwnd, lb, -1);
        return LB_ERR;
      }
      setCurSel(hwnd, lb, index);
      setCaret(hwnd, lb, index);
      showRow(hwnd, lb, index);
      return index;
    case LB_GETSEL:
      if (index < 0 || index >= n) return LB_ERR;
      return isSelected(lb, index) ? 1 : 0;
    case LB_SETSEL: {
      if (!multiSel(lb)) return LB_ERR;
      int i = int(static_cast<short>(LOWORD(lParam)));
      if (i == -1) {
        if (wParam) {
          // All flags change together, so the count is set directly and one repaint replaces one
          // per row.
          lb.items.forEach([&](size_t, ListItem& item) { item.selected = true; });
          lb.selCount = size_t(n);
        } else {
          lb.items.forEach([&](size_t, ListItem& item) { item.selected = false; });
          lb.selCount = 0;
        }
        invalidateAll(hwnd, lb);
        return LB_OKAY;
      }
      if (i < 0 || i >= n) return LB_ERR;
      setSelected(hwnd, lb, i, wParam != 0);
      return LB_OKAY;
    }
    case LB_SELITEMRANGE: {
      if (!multiSel(lb)) return LB_ERR;
      selectRange(hwnd, lb, LOWORD(lParam), HIWORD(lParam), wParam != 0);
      return LB_OKAY;
    }
    case LB_SELITEMRANGEEX: {
      if (!multiSel(lb)) return LB_ERR;
      int a = int(wParam), b = int(lParam);
      // The order of the ends picks the action: 3 and 7 select rows 3 to 7, while 7 and 3 deselect
      // them.
      if (a <= b) selectRange(hwnd, lb, a, b, true);
      else selectRange(hwnd, lb, b, a, false);
      return LB_OKAY;
    }
    case LB_GETSELCOUNT:
      if (!multiSel(lb)) return LB_ERR;
      return LRESULT(lb.selCount);
    case LB_GETSELITEMS: {
      if (!multiSel(lb)) return LB_ERR;
      int* out = reinterpret_cast<int*>(lParam);
      int max = int(wParam), got = 0;
      if (!out || max <= 0) return 0;
      // Stops storing at the capacity the caller gave; the result is the number of indexes stored,
      // not the number selected.
      lb.items.forEach([&](size_t i, ListItem& item) {
        if (item.selected && got < max) out[got++] = int(i);
      });
      return got;
    }
    case LB_GETCARETINDEX: return n ? lb.caret : 0;
    case LB_SETCARETINDEX:
      if (index < 0 || index >= n) return LB_ERR;
      setCaret(hwnd, lb, index);
      showRow(hwnd, lb, index);
      return LB_OKAY;
    case LB_GETANCHORINDEX: return lb.anchor;
    case LB_SETANCHORINDEX:
      if (index < 0 || index >= n) return LB_ERR;
      lb.anchor = index;
      return LB_OKAY;
    case LB_GETTOPINDEX: return lb.top;
    case LB_SETTOPINDEX:
      // The max lets index 0 through in an empty list.
      if (index < 0 || index >= std::max(n, 1)) return LB_ERR;
      setTop(hwnd, lb, index);
      return LB_OKAY;
    case LB_FINDSTRING:
      return findString(lb, index, reinterpret_cast<const char*>(lParam), false);
    case LB_FINDSTRINGEXACT:
      return findString(lb, index, reinterpret_cast<const char*>(lParam), true);
    case LB_SELECTSTRING: {
      int i = findString(lb, index, reinterpret_cast<const char*>(lParam), false);
      if (i == LB_ERR) return LB_ERR;
      if (multiSel(lb)) setSelected(hwnd, lb, i, true);
      else setCurSel(hwnd, lb, i);
      setCaret(hwnd, lb, i);
      showRow(hwnd, lb, i);
      return i;
    }
    case LB_GETITEMRECT: {
      if (index < 0 || index >= std::max(n, 1) || !lParam) return LB_ERR;
      *reinterpret_cast<RECT*>(lParam) = itemRect(hwnd, lb, index);
      return LB_OKAY;
    }
    case LB_SETITEMHEIGHT:
      if (LOWORD(lParam) == 0 || LOWORD(lParam) > 255) return LB_ERR;
      lb.itemHeight = LOWORD(lParam);
      // A new height changes how many rows fit, and with that the highest valid top.
      lb.top = std::clamp(lb.top, 0, maxTop(hwnd, lb));
      updateScrollBars(hwnd, lb);
      invalidateAll(hwnd, lb);
      return LB_OKAY;
    case LB_GETITEMHEIGHT: return lb.itemHeight;
    case LB_SETHORIZONTALEXTENT:
      lb.extent = std::max(0, int(wParam));
      updateScrollBars(hwnd, lb);
      invalidateAll(hwnd, lb);
      return 0;
    case LB_GETHORIZONTALEXTENT: return lb.extent;
    case LB_SETTABSTOPS: {
      lb.tabs.clear();
      const int* stops = reinterpret_cast<const int*>(lParam);
      // A single value stands for a regular spacing: 20 becomes 20, 40, 60 and so on up to 640.
      // Several values are taken as they are, and a null pointer leaves no stops.
      if (wParam == 1 && stops) {
        for (int k = 1; k <= 32; ++k) lb.tabs.push_back(stops[0] * k);
      } else if (stops) {
        lb.tabs.assign(stops, stops + wParam);
      }
      invalidateAll(hwnd, lb);
      return TRUE;
    }
    case LB_SETCOLUMNWIDTH: return 0;
    case LB_DIR: return directoryListing(hwnd, lb, UINT(wParam), reinterpret_cast<const char*>(lParam));
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

// Messages that arrive before WM_NCCREATE or after WM_NCDESTROY find no state and get the default
// handling.
LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    ListBox* lb = states.make(hwnd);
    lb->style = DWORD(reinterpret_cast<CREATESTRUCT*>(lParam)->style);
    // The exchange empties the slot as it reads it, so a list created later is not tied to the
    // same combo box.
    lb->host = std::exchange(nextListHost(), HWND(0));
    // One itemHeight serves all rows in itemRect, visibleRows and rowAt, so the variable style is
    // treated as the fixed one.
    if (lb->style & LBS_OWNERDRAWVARIABLE) lb->style = (lb->style & ~LBS_OWNERDRAWVARIABLE) | LBS_OWNERDRAWFIXED;
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }
  ListBox* lb = states.get(hwnd);
  if (!lb) return DefWindowProc(hwnd, msg, wParam, lParam);
  LRESULT result = 0;
  if (handleFontMessage(hwnd, lb->font, msg, wParam, lParam, result)) {
    if (msg == WM_SETFONT) {
      // A new font changes the row height, and with it the number of visible rows and the scroll
      // range.
      measure(hwnd, *lb);
      updateScrollBars(hwnd, *lb);
    }
    return result;
  }
  if (handleFieldBorder(hwnd, msg, wParam, lParam, result)) return result;
  switch (msg) {
    case WM_CREATE:
      measure(hwnd, *lb);
      updateScrollBars(hwnd, *lb);
      return 0;
    case WM_NCDESTROY:
      // The owner must hear of the remaining rows while their data still exists, so this precedes
      // the drop.
      for (int i = 0; i < count(*lb); ++i) deleteNotice(hwnd, *lb, i);
      states.drop(hwnd);
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_KXQUERYKIND: return KXKIND_LISTBOX;
    case WM_SIZE:
      // A taller window lowers the limit: 10 rows with top 6 and 4 visible become top 2 once 8
      // fit.
      lb->top = std::clamp(lb->top, 0, maxTop(hwnd, *lb));
      updateScrollBars(hwnd, *lb);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      // BeginPaint and EndPaint run even with redraw off, because they validate the area; without
      // them WM_PAINT would keep coming.
      if (lb->redraw) paint(hwnd, *lb, hdc, ps.rcPaint);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      RECT c;
      GetClientRect(hwnd, &c);
      HBRUSH bg = controlColours(itemWindow(hwnd, *lb), HDC(wParam), CTLCOLOR_LISTBOX);
      FillRect(HDC(wParam), &c, bg ? bg : HBRUSH(COLOR_WINDOW + 1));
      return 1;
    }
    case WM_SETREDRAW:
      lb->redraw = wParam != 0;
      if (lb->redraw) {
        // Rows may have changed while redraw was off, so top, the bars and the whole picture are
        // brought up to date here.
        lb->top = std::clamp(lb->top, 0, maxTop(hwnd, *lb));
        updateScrollBars(hwnd, *lb);
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    case WM_SETFOCUS:
      lb->focused = true;
      // The caret row gains its focus mark here and loses it in WM_KILLFOCUS; other rows look the
      // same either way.
      invalidateItem(hwnd, *lb, lb->caret);
      notify(hwnd, *lb, LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      lb->focused = false;
      invalidateItem(hwnd, *lb, lb->caret);
      notify(hwnd, *lb, LBN_KILLFOCUS);
      return 0;
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN: keyDown(hwnd, *lb, int(wParam)); return 0;
    case WM_CHAR: charTyped(hwnd, *lb, char(wParam)); return 0;
    // The thumb position is in the low word of lParam, where BarSite::send puts it.
    case WM_VSCROLL: scroll(hwnd, *lb, SB_VERT, LOWORD(wParam), int(static_cast<short>(LOWORD(lParam)))); return 0;
    case WM_HSCROLL: scroll(hwnd, *lb, SB_HORZ, LOWORD(wParam), int(static_cast<short>(LOWORD(lParam)))); return 0;
    case WM_LBUTTONDOWN: {
      if (lb->host) {
        // A dropped list holds the mouse: a press outside it closes it.
        RECT c;
        GetClientRect(hwnd, &c);
        POINT p{short(LOWORD(lParam)), short(HIWORD(lParam))};
        if (!PtInRect(&c, p)) {
          SendMessage(lb->host, KXCB_LISTDONE, FALSE, 0);
          return 0;
        }
      } else if (GetFocus() != hwnd) {
        SetFocus(hwnd);
      }
      // SetFocus sends messages whose handlers may destroy this window, so the state is fetched
      // again before use.
      if (!(lb = states.get(hwnd)) || count(*lb) == 0) return 0;
      int y = int(static_cast<short>(HIWORD(lParam)));
      int i = rowAt(*lb, y);
      // rowAt clamps to the last row, so a press in the blank space below it has to be rejected
      // here: 3 rows of 16 from top 0 end at y 48.
      if (y >= (count(*lb) - lb->top) * lb->itemHeight) return 0;
      bool shift = wParam & MK_SHIFT, ctrl = wParam & MK_CONTROL;
      // A click toggles in a multiple-selection list, and in an extended list when Ctrl is down.
      bool toggle = (lb->style & LBS_MULTIPLESEL) || ctrl;
      bool changed = applyChoice(hwnd, *lb, i, shift, ctrl, toggle);
      lb->tracking = true;
      SetCapture(hwnd);
      if (changed) notify(hwnd, *lb, LBN_SELCHANGE);
      return 0;
    }
    case WM_MOUSEMOVE: {
      // Dragging does not select in a multiple-selection list; its rows change by single clicks.
      if (!lb->tracking || count(*lb) == 0 || (lb->style & LBS_MULTIPLESEL)) return 0;
      int y = int(static_cast<short>(HIWORD(lParam)));
      int i = rowAt(*lb, y);
      if (y < 0) i = std::max(0, lb->top - 1);
      // With the mouse captured the pointer can be above or below the window, and showing its row
      // is what scrolls the list during a drag. It happens as moves arrive; there is no timer.
      showRow(hwnd, *lb, i);
      bool changed;
      if (lb->style & LBS_EXTENDEDSEL) {
        // applyChoice reports a change whenever Shift is set, so without this test each small move
        // inside one row would notify the owner.
        if (i == lb->caret) return 0;
        // Passing Shift as true extends the range from the anchor that the press set.
        changed = applyChoice(hwnd, *lb, i, true, (wParam & MK_CONTROL) != 0, false);
      } else {
        changed = applyChoice(hwnd, *lb, i, false, false, false);
      }
      if (changed) notify(hwnd, *lb, LBN_SELCHANGE);
      return 0;
    }
    case WM_LBUTTONUP:
      if (lb->tracking) {
        // Cleared before ReleaseCapture, which itself brings WM_CAPTURECHANGED. The host is told
        // last, and lb is not touched after that.
        lb->tracking = false;
        ReleaseCapture();
        if (lb->host) SendMessage(lb->host, KXCB_LISTDONE, TRUE, 0);
      }
      return 0;
    case WM_CAPTURECHANGED:
      // Capture taken by another window ends the drag without a button release.
      lb->tracking = false;
      return 0;
    case WM_LBUTTONDBLCLK:
      // The second press of a double click arrives as this message in place of WM_LBUTTONDOWN, so
      // it neither changes the selection nor starts tracking.
      notify(hwnd, *lb, LBN_DBLCLK);
      return 0;
    default:
      // Relies on the LB_ message numbers lying between these two; those without a case of their
      // own end in DefWindowProc.
      if (msg >= LB_ADDSTRING && msg <= LB_FINDSTRINGEXACT) return listMessage(hwnd, *lb, msg, wParam, lParam);
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

// A single slot that hands a combo box's handle to the next list box created. It must be filled
// right before that creation, since the first list to get WM_NCCREATE takes it.
HWND& nextListHost() {
  static HWND host = 0;
  return host;
}

namespace {

struct Registration {
  // Runs during static initialization, so the class is registered without an explicit call.
  // CS_DBLCLKS is needed for WM_LBUTTONDBLCLK to arrive.
  Registration() { registerSystemClass("listbox", ListBoxProc, CS_DBLCLKS | CS_PARENTDC, COLOR_WINDOW); }
} registration;

}  // namespace
}  // namespace kx
