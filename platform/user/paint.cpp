// Invalid areas, WM_PAINT, device contexts of windows, scrolling, and the rectangle helpers.
#include <algorithm>
#include <functional>

#include "platform/backend/backend.h"
#include "platform/user/queue.h"
#include "platform/user/window.h"

namespace kx {
namespace {

// Records which parts of windows are out of date and hands out the device contexts used to paint
// them. invalidate adds to a window's update region and findWindowToPaint picks a window that has
// something pending; BeginPaint then takes the region over and clips the drawing to it. Windows
// draw on the surface of their top-level window, so client positions are shifted into its
// coordinates first. BeginPaint and UpdateWindow look their window up again after running
// handlers, which may have destroyed it. The rectangle helpers at the end treat right and bottom
// as exclusive.
RECT clientBox(const Window& w) {
  return RECT{0, 0, w.client.right - w.client.left, w.client.bottom - w.client.top};
}

// Depth first, a parent before its children. A window that is not shown ends the search for
// everything below it.
HWND paintSearch(HWND h) {
  Window* w = window(h);
  if (!w || !shownChild(*w)) return 0;
  if (needsPaint(*w)) return h;
  for (HWND c : w->children)
    if (HWND p = paintSearch(c)) return p;
  return 0;
}

// The children under `r` (client coordinates of `w`), and theirs, are invalid too.
void invalidateChildren(const Window& w, const RECT& r, bool erase) {
  for (HWND c : w.children) {
    Window* cw = window(c);
    if (!cw || !shownChild(*cw)) continue;
    // A child's rect is in its parent's client coordinates, while its client rectangle is relative
    // to that rect.
    RECT inChild = rectIntersect(r, cw->rect);
    if (rectEmpty(inChild)) continue;
    // An area that is not wholly inside the child's client area touches its frame, so the frame is
    // painted again too.
    if (!(inChild.left >= cw->rect.left + cw->client.left &&
          inChild.top >= cw->rect.top + cw->client.top &&
          inChild.right <= cw->rect.left + cw->client.right &&
          inChild.bottom <= cw->rect.top + cw->client.bottom))
      cw->ncDirty = true;
    // Moves the area into the child's client coordinates: with the child at 10 and its client area
    // at 4, x = 30 becomes 16. The call to invalidate then goes on to the grandchildren.
    RECT local = rectOffset(inChild, -(cw->rect.left + cw->client.left), -(cw->rect.top + cw->client.top));
    invalidate(c, &local, erase, true);
  }
}

}  // namespace

bool needsPaint(const Window& w) { return !w.update.empty() || w.ncDirty; }

HWND findWindowToPaint() {
  for (HWND t : userState().topLevels)
    if (HWND p = paintSearch(t)) return p;
  return 0;
}

// A null rect means the whole client area and the frame as well; a given one is clipped to the
// client area. Nothing is recorded for a window that is hidden or has redrawing turned off.
void invalidate(HWND hwnd, const RECT* rect, bool erase, bool children) {
  Window* w = window(hwnd);
  if (!w || !visibleChain(hwnd) || !w->redraw) return;
  RECT box = clientBox(*w);
  RECT r = rect ? rectIntersect(*rect, box) : box;
  if (!rect) w->ncDirty = true;
  if (!rectEmpty(r)) {
    w->update.add(r);
    // Many scattered pieces are painted as one: the pieces cost more than the pixels.
    if (w->update.rects().size() > 16) w->update = Region(w->update.bounds());
    // One request for erasing is enough: later calls without it do not withdraw it.
    w->erase = w->erase || erase;
  }
  if (children) invalidateChildren(*w, r, erase);
}

// The rectangle is in the parent's client coordinates. Siblings lying under it are invalidated
// with the parent; for a top-level window nothing happens.
void exposeInParent(HWND hwnd, const RECT& rectInParent) {
  Window* w = window(hwnd);
  if (!w || !isChildWindow(*w)) return;
  invalidate(w->parent, &rectInParent, true, true);
}

}  // namespace kx

using namespace kx;

HDC WINAPI BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
  Window* w = window(hwnd);
  if (!w || !ps) return 0;
  *ps = PAINTSTRUCT{};
  // Pairs with ShowCaret in EndPaint, so each BeginPaint that gets this far needs its EndPaint.
  HideCaret(hwnd);
  if (w->ncDirty) {
    // Cleared before the message goes out, so a frame invalidated while it is being painted stays
    // marked.
    w->ncDirty = false;
    SendMessage(hwnd, WM_NCPAINT, 1, 0);
    if (!(w = window(hwnd))) return 0;
  }
  // The region and the erase flag are taken and reset before the erase message is sent. Whatever
  // that handler or the painting code invalidates counts for the next WM_PAINT.
  Region update = w->update;
  bool erase = w->erase;
  w->update.clear();
  w->erase = false;
  // A window that does not clip its children paints over them, so they paint again after it,
  // even those that painted since it became invalid (a child's UpdateWindow goes first).
  if (!(w->style & WS_CLIPCHILDREN))
    for (const RECT& piece : update.rects()) invalidateChildren(*w, piece, true);
  RECT c = clientRectInTop(hwnd);
  Region visible = visibleRegion(hwnd, true);
  // The update region is in client coordinates and the visible one in top-level coordinates. It is
  // shifted to be intersected and then shifted back, because rcPaint must be in client
  // coordinates.
  update.offset(c.left, c.top);
  visible.intersect(update);
  update.offset(-c.left, -c.top);
  Window* top = window(topLevelOf(hwnd));
  HDC hdc = createWindowDC(hwnd, &top->surface, POINT{c.left, c.top}, visible);
  ps->hdc = hdc;
  ps->rcPaint = update.bounds();
  ps->fErase = TRUE;
  // A non-zero answer means the background has been erased, so the program is told that it need
  // not do it.
  if (erase) ps->fErase = SendMessage(hwnd, WM_ERASEBKGND, hdc, 0) ? FALSE : TRUE;
  return hdc;
}

void WINAPI EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  if (ps) releaseDC(ps->hdc);
  ShowCaret(hwnd);
}

// The desktop gets a context without a surface and with an empty region. For other windows the
// origin is the client area's top left corner.
HDC WINAPI GetDC(HWND hwnd) {
  if (!hwnd || hwnd == GetDesktopWindow()) return createWindowDC(GetDesktopWindow(), nullptr, POINT{0, 0}, Region());
  Window* w = window(hwnd);
  if (!w) return 0;
  Window* top = window(topLevelOf(hwnd));
  RECT c = clientRectInTop(hwnd);
  return createWindowDC(hwnd, &top->surface, POINT{c.left, c.top}, visibleRegion(hwnd, true));
}

// Unlike GetDC, the origin is the corner of the whole window, so frames and captions can be drawn.
HDC WINAPI GetWindowDC(HWND hwnd) {
  if (!hwnd || hwnd == GetDesktopWindow()) return GetDC(0);
  Window* w = window(hwnd);
  if (!w) return 0;
  Window* top = window(topLevelOf(hwnd));
  RECT r = windowRectInTop(hwnd);
  return createWindowDC(hwnd, &top->surface, POINT{r.left, r.top}, visibleRegion(hwnd, false));
}

int WINAPI ReleaseDC(HWND, HDC hdc) {
  releaseDC(hdc);
  return 1;
}

void WINAPI InvalidateRect(HWND hwnd, LPCRECT rect, BOOL erase) {
  if (!hwnd) {
    // A null window means every top-level window, with frames and children.
    for (HWND t : userState().topLevels) invalidate(t, nullptr, erase, true);
    return;
  }
  Window* w = window(hwnd);
  if (!w) return;
  invalidate(hwnd, rect, erase, !(w->style & WS_CLIPCHILDREN));
}

// Only the bounding box of the region is used, so more may be painted than was asked for. A null
// region, or one whose box cannot be read, stands for the whole window.
void WINAPI InvalidateRgn(HWND hwnd, HRGN region, BOOL erase) {
  RECT box;
  if (!region || GetRgnBox(region, &box) == ERROR) InvalidateRect(hwnd, nullptr, erase);
  else InvalidateRect(hwnd, &box, erase);
}

void WINAPI ValidateRect(HWND hwnd, LPCRECT rect) {
  Window* w = window(hwnd);
  if (!w) return;
  if (rect) w->update.subtract(*rect);
  else w->update.clear();
  // The erase request lapses only when nothing is left to paint. The frame's own mark is not
  // touched.
  if (w->update.empty()) w->erase = false;
}

void WINAPI ValidateRgn(HWND hwnd, HRGN region) {
  RECT box;
  if (!region || GetRgnBox(region, &box) == ERROR) ValidateRect(hwnd, nullptr);
  else ValidateRect(hwnd, &box);
}

BOOL WINAPI GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase) {
  Window* w = window(hwnd);
  if (!w) return FALSE;
  if (rect) *rect = w->update.bounds();
  if (erase && w->erase && !w->update.empty()) {
    HDC hdc = GetDC(hwnd);
    // An answer of zero keeps the request, so BeginPaint will ask for the erase again.
    w->erase = SendMessage(hwnd, WM_ERASEBKGND, hdc, 0) == 0;
    ReleaseDC(hwnd, hdc);
  }
  return !w->update.empty();
}

// Paints at once, without going through the queue: first the window itself, then its children,
// even when the window itself had nothing to paint.
void WINAPI UpdateWindow(HWND hwnd) {
  Window* w = window(hwnd);
  if (!w || !visibleChain(hwnd)) return;
  if (needsPaint(*w)) {
    MSG m{hwnd, WM_PAINT, 0, 0, 0, POINT{0, 0}};
    DispatchMessage(&m);
  }
  if (!(w = window(hwnd))) return;
  // The handlers may add or remove children, so the walk uses a copy.
  std::vector<HWND> children = w->children;
  for (HWND c : children) UpdateWindow(c);
}

BOOL WINAPI RedrawWindow(HWND hwnd, LPCRECT rect, HRGN region, UINT flags) {
  Window* w = window(hwnd);
  if (!w) return FALSE;
  RECT box;
  const RECT* area = rect;
  // A rectangle takes precedence over a region; with neither, area stays null and means the whole
  // window.
  if (!area && region && GetRgnBox(region, &box) != ERROR) area = &box;
  // The explicit flags decide first, and the window's clipping style only when neither is given.
  bool children = (flags & RDW_ALLCHILDREN) ||
                  (!(flags & RDW_NOCHILDREN) && !(w->style & WS_CLIPCHILDREN));
  if (flags & RDW_INVALIDATE) {
    invalidate(hwnd, area, flags & RDW_ERASE, children);
    if (flags & RDW_FRAME) w->ncDirty = true;
  }
  if (flags & RDW_VALIDATE) ValidateRect(hwnd, area);
  if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) UpdateWindow(hwnd);
  return TRUE;
}

void WINAPI ScrollWindow(HWND hwnd, int dx, int dy, LPCRECT scrollRect, LPCRECT clipRect) {
  Window* w = window(hwnd);
  if (!w || (dx == 0 && dy == 0)) return;
  RECT box = clientBox(*w);
  RECT area = scrollRect ? rectIntersect(*scrollRect, box) : box;
  if (clipRect) area = rectIntersect(area, *clipRect);
  HDC hdc = GetDC(hwnd);
  // The clip keeps the moved pixels from spilling outside the scrolled area.
  IntersectClipRect(hdc, area.left, area.top, area.right, area.bottom);
  BitBlt(hdc, area.left + dx, area.top + dy, area.right - area.left, area.bottom - area.top, hdc,
         area.left, area.top, SRCCOPY);
  ReleaseDC(hwnd, hdc);
  // What the move uncovered is painted again, and whatever was already invalid moves along.
  RECT moved = rectOffset(area, dx, dy);
  RECT keep = rectIntersect(moved, area);
  w->update.offset(dx, dy);
  w->update.intersect(box);
  // The uncovered strips, one for each direction. For an area from 0 to 100, dx = 10 uncovers 0 to
  // 10 and dx = -10 uncovers 90 to 100; the limits keep a strip inside the area when the distance
  // is larger.
  RECT strips[2] = {
      dx > 0 ? RECT{area.left, area.top, std::min(area.right, area.left + dx), area.bottom}
      : dx < 0 ? RECT{std::max(area.left, area.right + dx), area.top, area.right, area.bottom}
               : RECT{0, 0, 0, 0},
      dy > 0 ? RECT{area.left, area.top, area.right, std::min(area.bottom, area.top + dy)}
      : dy < 0 ? RECT{area.left, std::max(area.top, area.bottom + dy), area.right, area.bottom}
               : RECT{0, 0, 0, 0}};
  // A move farther than the area is wide or high leaves none of the old picture in it, so all of
  // it is painted again.
  if (rectEmpty(keep)) InvalidateRect(hwnd, &area, TRUE);
  for (const RECT& s : strips)
    if (!rectEmpty(s)) InvalidateRect(hwnd, &s, TRUE);
  // Children move along only when no scroll rectangle was given.
  if (!scrollRect) {
    std::vector<HWND> children = w->children;
    for (HWND c : children) {
      Window* cw = window(c);
      if (!cw) continue;
      SetWindowPos(c, 0, cw->rect.left + dx, cw->rect.top + dy, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
}

void WINAPI SetRect(LPRECT rect, int left, int top, int right, int bottom) {
  if (rect) *rect = RECT{left, top, right, bottom};
}
void WINAPI SetRectEmpty(LPRECT rect) {
  if (rect) *rect = RECT{0, 0, 0, 0};
}
void WINAPI CopyRect(LPRECT dest, LPCRECT src) {
  if (dest && src) *dest = *src;
}
// A null rectangle counts as empty.
BOOL WINAPI IsRectEmpty(LPCRECT rect) { return !rect || rectEmpty(*rect); }
// A point on the right or bottom edge is outside, so two rectangles side by side do not share one.
BOOL WINAPI PtInRect(LPCRECT r, POINT p) {
  return r && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom;
}
void WINAPI OffsetRect(LPRECT rect, int dx, int dy) {
  if (rect) *rect = rectOffset(*rect, dx, dy);
}
void WINAPI InflateRect(LPRECT rect, int dx, int dy) {
  if (!rect) return;
  rect->left -= dx;
  rect->right += dx;
  rect->top -= dy;
  rect->bottom += dy;
}
BOOL WINAPI IntersectRect(LPRECT dest, LPCRECT a, LPCRECT b) {
  if (!dest || !a || !b) return FALSE;
  *dest = rectIntersect(*a, *b);
  return !rectEmpty(*dest);
}
BOOL WINAPI UnionRect(LPRECT dest, LPCRECT a, LPCRECT b) {
  if (!dest || !a || !b) return FALSE;
  *dest = rectUnion(*a, *b);
  return !rectEmpty(*dest);
}
BOOL WINAPI SubtractRect(LPRECT dest, LPCRECT a, LPCRECT b) {
  if (!dest || !a || !b) return FALSE;
  // Taking 0, 0, 10, 4 from 0, 0, 10, 10 leaves 0, 4, 10, 10. Cutting out just a corner leaves
  // several pieces, and then the result is a unchanged.
  Region r(*a);
  r.subtract(*b);
  // The result is a rectangle only when b cuts a whole band from a side.
  *dest = r.rects().size() == 1 ? r.rects()[0] : *a;
  // When b covers a completely there are no pieces, and the line above has chosen a, so the result
  // is emptied here.
  if (r.empty()) *dest = RECT{0, 0, 0, 0};
  return !rectEmpty(*dest);
}
BOOL WINAPI EqualRect(LPCRECT a, LPCRECT b) {
  return a && b && a->left == b->left && a->top == b->top && a->right == b->right &&
         a->bottom == b->bottom;
}
