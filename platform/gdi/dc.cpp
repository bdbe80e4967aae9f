// Device contexts: window, memory and information contexts, their state, origins and clipping.
#include <algorithm>

#include <strings.h>

#include "platform/gdi/objects.h"
#include "platform/gdi/printer.h"
#include "platform/user/handles.h"
#include "platform/user/window.h"

namespace kx {
namespace {

// The table is built on first use, so it is ready even for a call made while other static objects
// are being set up.
HandleTable<DeviceContext>& contexts() {
  static HandleTable<DeviceContext> t(0x0100);
  return t;
}

// Fields not named here keep the initial values that DcState gives them.
DcState defaultState() {
  DcState s;
  s.pen = GetStockObject(BLACK_PEN);
  s.brush = GetStockObject(WHITE_BRUSH);
  s.font = GetStockObject(SYSTEM_FONT);
  return s;
}

// Replaces the whole drawing state, so a caller can set fields such as the target beforehand, but
// not anything in s. The context is moved into the table, which is why it has to be looked up
// again by handle before the handle can be stored in it.
HDC addContext(std::unique_ptr<DeviceContext> dc) {
  dc->s = defaultState();
  HDC h = contexts().add(std::move(dc));
  if (DeviceContext* d = contexts().get(h)) d->handle = h;
  return h;
}

// Judges the effective clip, not only the one set by the program: a user clip of one rectangle is
// still COMPLEXREGION when the visible part of the window cuts it in two.
int clipType(const DeviceContext& dc) {
  Region c = dc.clip();
  return c.empty() ? NULLREGION : c.rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// The user clip in device coordinates: everything the context can reach when none is set.
Region& userClip(DeviceContext& dc) {
  if (!dc.s.userClip) {
    // IntersectClipRect and ExcludeClipRect need a region to cut from, so the visible region is
    // copied in on first use. It is shifted from target to device coordinates, the form in which
    // userClip is kept.
    Region r = dc.visible;
    r.offset(-dc.origin.x, -dc.origin.y);
    dc.s.userClip = r;
  }
  return *dc.s.userClip;
}

// toTarget includes the context's origin, which is taken off again here. With the origin at (100,
// 50), a corner at target (112, 58) becomes device (12, 8).
RECT logicalToDevice(const DeviceContext& dc, int l, int t, int r, int b) {
  POINT a = dc.toTarget(l, t);
  POINT z = dc.toTarget(r, b);
  return RECT{a.x - dc.origin.x, a.y - dc.origin.y, z.x - dc.origin.x, z.y - dc.origin.y};
}

}  // namespace

DeviceContext* deviceContext(HDC hdc) { return contexts().get(hdc); }

// The result is in target coordinates. The user clip is stored relative to the origin, so a copy
// of it is shifted before the two are intersected; the stored region stays as it was. The bounds
// of the surface are not applied here, and code that touches pixels has to add them.
Region DeviceContext::clip() const {
  Region r = visible;
  if (s.userClip) {
    Region u = *s.userClip;
    u.offset(origin.x, origin.y);
    r.intersect(u);
  }
  return r;
}

// Follows the bitmap selected at the moment, so the answer can change with SelectObject. A context
// without a bitmap, such as a window's, counts as colour.
bool DeviceContext::mono() const {
  auto* bm = gdiObjectAs<BitmapObject>(bitmap, GdiKind::Bitmap);
  return bm && bm->mono;
}

// The visible region must be in target coordinates, like the origin. Only the pointer to the
// surface is kept, so the surface has to stay alive as long as the context.
HDC createWindowDC(HWND hwnd, Surface* target, POINT origin, const Region& visible) {
  auto dc = std::make_unique<DeviceContext>();
  dc->hwnd = hwnd;
  dc->target = target;
  dc->origin = origin;
  dc->visible = visible;
  return addContext(std::move(dc));
}

// Touches window contexts only; memory, information and printer contexts end in DeleteDC.
void releaseDC(HDC hdc) {
  DeviceContext* dc = deviceContext(hdc);
  if (!dc || !dc->hwnd) return;
  contexts().remove(hdc);
}

// Drawing code calls this after changing pixels, so that the window learns of it. For contexts
// without a window there is nobody to tell.
void surfaceTouched(DeviceContext& dc) {
  if (dc.hwnd) windowSurfaceTouched(dc.hwnd);
}

}  // namespace kx

using namespace kx;

HDC WINAPI CreateCompatibleDC(HDC) {
  auto dc = std::make_unique<DeviceContext>();
  HDC h = addContext(std::move(dc));
  DeviceContext* d = deviceContext(h);
  // A memory context needs some bitmap before the program selects its own, so it gets one
  // black-and-white pixel. The context remembers it as ownBitmap, because DeleteDC must delete it.
  d->ownBitmap = CreateBitmap(1, 1, 1, 1, nullptr);
  SelectObject(h, d->ownBitmap);
  return h;
}

BOOL WINAPI DeleteDC(HDC hdc) {
  DeviceContext* dc = deviceContext(hdc);
  if (!dc || dc->hwnd) return FALSE;
  // The bitmap may outlive the context, so its note of where it is selected is cleared while the
  // context still exists.
  if (auto* bm = gdiObjectAs<BitmapObject>(dc->bitmap, GdiKind::Bitmap)) bm->selectedIn = 0;
  // The handles are read out first, because remove ends the context that holds them. The objects
  // themselves are deleted afterwards, when no context refers to them any more.
  HBITMAP own = dc->ownBitmap;
  HFONT printFont = dc->printer ? printerFont(*dc) : 0;
  contexts().remove(hdc);
  if (own) DeleteObject(own);
  if (printFont) DeleteObject(printFont);
  return TRUE;
}

// Drawing on these contexts lands nowhere; they answer questions about the screen.
HDC WINAPI CreateIC(LPCSTR, LPCSTR, LPCSTR, const void*) {
  auto dc = std::make_unique<DeviceContext>();
  dc->information = true;
  return addContext(std::move(dc));
}

// The display gives an information context; any other device is a printer.
HDC WINAPI CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* init) {
  // An empty device name is enough for an information context, whatever the driver is called.
  if (!device || !*device || (driver && !strcasecmp(driver, "DISPLAY"))) return CreateIC(driver, device, output, init);
  return createPrinterDC(device, output);
}

int WINAPI SaveDC(HDC hdc) {
  DeviceContext* dc = deviceContext(hdc);
  if (!dc) return 0;
  dc->saved.push_back(dc->s);
  return int(dc->saved.size());
}

BOOL WINAPI RestoreDC(HDC hdc, int saved) {
  DeviceContext* dc = deviceContext(hdc);
  if (!dc || dc->saved.empty()) return FALSE;
  int n = int(dc->saved.size());
  // With three saved states, -1 becomes 3 and -3 becomes 1, while -4 becomes 0 and is refused by
  // the next check.
  if (saved < 0) saved = n + 1 + saved;
  if (saved < 1 || saved > n) return FALSE;
  dc->s = dc->saved[size_t(saved - 1)];
  // The restored level goes too: after restoring level 2 of 3, one saved state remains.
  dc->saved.resize(size_t(saved - 1));
  return TRUE;
}

int WINAPI GetDeviceCaps(HDC hdc, int index) {
  DeviceContext* dc = deviceContext(hdc);
  if (dc && dc->printer) return printerCaps(*dc, index);
  SIZE screen{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  switch (index) {
    case HORZRES: return screen.cx;
    case VERTRES: return screen.cy;
    // At 96 pixels an inch a pixel is 25.4 / 96 millimetres, written as 254 / 960 to stay in whole
    // numbers: 1920 pixels give 508.
    case HORZSIZE: return screen.cx * 254 / 960;
    case VERTSIZE: return screen.cy * 254 / 960;
    case BITSPIXEL: return dc && dc->mono() ? 1 : 24;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case ASPECTX:
    case ASPECTY: return 36;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case RASTERCAPS: return RC_BITBLT | RC_STRETCHBLT;
    default: return 0;
  }
}

int WINAPI SetMapMode(HDC hdc, int) { return deviceContext(hdc) ? MM_TEXT : 0; }
int WINAPI GetMapMode(HDC hdc) { return deviceContext(hdc) ? MM_TEXT : 0; }

// Only the low 16 bits of each part survive: -1 becomes 0xFFFF, and 70000 becomes 4464.
static DWORD packPoint(POINT p) { return DWORD(MAKELONG(WORD(p.x), WORD(p.y))); }

DWORD WINAPI SetWindowOrg(HDC hdc, int x, int y) {
  DeviceContext* dc = deviceContext(hdc);
  if (!dc) return 0;
  POINT old = dc->s.windowOrg;
  dc->s.windowOrg = POINT{x, y};
  return packPoint(old);
}

DWORD WINAPI GetWindowOrg(HDC hdc) {
  DeviceContext* dc = deviceContext(hdc);
  return dc ? packPoint(dc->s.windowOrg) : 0;
}

DWORD WINAPI SetViewportOrg(HDC hdc, int x, int y) {
  DeviceContext* dc = deviceContext(hdc);
  if (!dc) return 0;
  POINT old = dc->s.viewportOrg;
  dc->s.viewportOrg = POINT{x, y};
  return packPoint(old);
}

DWORD WINAPI GetViewportOrg(HDC hdc) {
  DeviceContext* dc = deviceContext(hdc);
  return dc ? packPoint(dc->s.viewportOrg) : 0;
}

DWORD WINAPI OffsetViewportOrg(HDC hdc, int dx, int dy) {
  DeviceContext* dc = deviceContext(hdc);
  if (!dc) return 0;
  POINT old = dc->s.viewportOrg;
  dc->s.viewportOrg = POINT{old.x + dx, old.y + dy};
  return packPoint(old);
}

BOOL WINAPI DPtoLP(HDC hdc, LPPOINT points, int count) {
  DeviceContext* dc = deviceContext(hdc);
  if (!dc || !points) return FALSE;
  for (int i = 0; i < count; ++i) {
    // The exact reverse of LPtoDP. With a window origin of 10 and a viewport origin of 30, device
    // 50 becomes logical 30, and LPtoDP turns 30 back into 50.
    points[i].x += dc->s.windowOrg.x - dc->s.viewportOrg.x;
    points[i].y += dc->s.windowOrg.y - dc->s.viewportOrg.y;
  }
  return TRUE;
}

BOOL WINAPI LPtoDP(HDC hdc, LPPOINT points, int count) {
  DeviceContext* dc = deviceContext(hdc);
  if (!dc || !points) return FALSE;
  for (int i = 0; i < count; ++i) {
    points[i].x += dc->s.viewportOrg.x - dc->s.windowOrg.x;
    points[i].y += dc->s.viewportOrg.y - dc->s.windowOrg.y;
  }
  return TRUE;
}

int WINAPI SelectClipRgn(HDC hdc, HRGN region) {
  DeviceContext* dc = deviceContext(hdc);
  if (!dc) return ERROR;
  if (!region) {
    dc->s.userClip.reset();
  } else {
    auto* r = gdiObjectAs<RegionObject>(region, GdiKind::Region);
    if (!r) return ERROR;
    dc->s.userClip = r->region;
  }
  return clipType(*dc);
}

int WINAPI IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
  DeviceContext* dc = deviceContext(hdc);
  if (!dc) return ERROR;
  // The kind returned comes from the whole clip, so an empty overlap reports NULLREGION.
  userClip(*dc).intersect(logicalToDevice(*dc, left, top, right, bottom));
  return clipType(*dc);
}

int WINAPI ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
  DeviceContext* dc = deviceContext(hdc);
  if (!dc) return ERROR;
  userClip(*dc).subtract(logicalToDevice(*dc, left, top, right, bottom));
  return clipType(*dc);
}

int WINAPI GetClipBox(HDC hdc, LPRECT rect) {
  DeviceContext* dc = deviceContext(hdc);
  if (!dc || !rect) return ERROR;
  RECT b = dc->clip().bounds();
  // The box is in target coordinates. Taking off the place where logical (0, 0) lands makes it
  // logical again, covering the context's origin and both program origins in one step.
  POINT shift = dc->toTarget(0, 0);
  *rect = rectOffset(b, -shift.x, -shift.y);
  return clipType(*dc);
}

BOOL WINAPI PtVisible(HDC hdc, int x, int y) {
  DeviceContext* dc = deviceContext(hdc);
  if (!dc) return FALSE;
  POINT p = dc->toTarget(x, y);
  // The clip is in target coordinates, so the point has to be converted before the test.
  return dc->clip().contains(p.x, p.y);
}

BOOL WINAPI RectVisible(HDC hdc, LPCRECT rect) {
  DeviceContext* dc = deviceContext(hdc);
  if (!dc || !rect) return FALSE;
  return dc->clip().intersects(dc->toTarget(*rect));
}
