// GDI objects and device contexts inside the platform.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi.h"
#include "platform/gdi/region.h"

namespace kx {

// Pixels are 0x00RRGGBB, rows from the top.
struct Surface {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;

  void resize(int w, int h, uint32_t fill = 0xFFFFFF);
  uint32_t* row(int y) { return pixels.data() + size_t(y) * size_t(width); }
  const uint32_t* row(int y) const { return pixels.data() + size_t(y) * size_t(width); }
  RECT bounds() const { return RECT{0, 0, width, height}; }
};

inline uint32_t toPixel(COLORREF c) {
  return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}
inline COLORREF toColorRef(uint32_t p) { return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF); }

enum class GdiKind { Pen, Brush, Font, Bitmap, Region, Icon };

class FontFace;
struct PrinterDevice;

struct GdiObject {
  explicit GdiObject(GdiKind k) : kind(k) {}
  virtual ~GdiObject() = default;
  GdiKind kind;
  bool stock = false;
};

struct PenObject : GdiObject {
  PenObject() : GdiObject(GdiKind::Pen) {}
  int style = PS_SOLID;
  int width = 1;
  COLORREF colour = 0;
};

struct BrushObject : GdiObject {
  BrushObject() : GdiObject(GdiKind::Brush) {}
  int style = BS_SOLID;
  COLORREF colour = 0;
  int hatch = 0;
  int sysColour = -1;  // a brush that follows a system colour
  Surface pattern;     // BS_PATTERN
  bool monoPattern = false;
};

struct FontObject : GdiObject {
  FontObject() : GdiObject(GdiKind::Font) {}
  LOGFONT lf{};
  std::shared_ptr<FontFace> face;
};

struct BitmapObject : GdiObject {
  BitmapObject() : GdiObject(GdiKind::Bitmap) {}
  Surface surface;
  bool mono = false;
  HDC selectedIn = 0;
};

struct RegionObject : GdiObject {
  RegionObject() : GdiObject(GdiKind::Region) {}
  Region region;
};

// Icons and cursors: an image, which pixels are transparent, and which invert the screen.
struct IconObject : GdiObject {
  IconObject() : GdiObject(GdiKind::Icon) {}
  Surface image;
  std::vector<uint8_t> transparent;
  std::vector<uint8_t> invert;
  POINT hotspot{0, 0};
  bool cursor = false;
  int standardId = 0;  // IDC_ or IDI_ number for the standard ones
  std::string name;
};

GdiObject* gdiObject(HGDIOBJ h);
template <typename T>
T* gdiObjectAs(HGDIOBJ h, GdiKind kind) {
  GdiObject* o = gdiObject(h);
  return o && o->kind == kind ? static_cast<T*>(o) : nullptr;
}
HGDIOBJ addGdiObject(std::unique_ptr<GdiObject> object);
// Icons and cursors are not deleted by DeleteObject; loaded and standard ones are never freed.
bool destroyIcon(HICON icon);
BrushObject* brushOf(HBRUSH brush);  // also accepts COLOR_ + 1 values
COLORREF brushColour(const BrushObject& b);

struct DcState {
  HPEN pen = 0;
  HBRUSH brush = 0;
  HFONT font = 0;
  COLORREF textColour = RGB(0, 0, 0);
  COLORREF bkColour = RGB(255, 255, 255);
  int bkMode = OPAQUE;
  int rop2 = R2_COPYPEN;
  UINT textAlign = TA_LEFT | TA_TOP;
  int charExtra = 0;
  int stretchMode = BLACKONWHITE;
  POINT windowOrg{0, 0};
  POINT viewportOrg{0, 0};
  POINT position{0, 0};
  std::optional<Region> userClip;  // in device coordinates
};

struct DeviceContext {
  HDC handle = 0;
  HWND hwnd = 0;         // 0 for memory and information contexts
  bool information = false;
  std::shared_ptr<PrinterDevice> printer;  // printing contexts: their pages and destination
  HBITMAP bitmap = 0;    // memory contexts draw into their selected bitmap
  HBITMAP ownBitmap = 0; // the 1x1 bitmap a memory context starts with
  Surface* target = nullptr;
  POINT origin{0, 0};    // device (0,0) in target coordinates
  Region visible;        // in target coordinates
  DcState s;
  std::vector<DcState> saved;

  Region clip() const;  // where drawing lands, in target coordinates
  POINT toTarget(int x, int y) const {
    return POINT{x - s.windowOrg.x + s.viewportOrg.x + origin.x,
                 y - s.windowOrg.y + s.viewportOrg.y + origin.y};
  }
  RECT toTarget(const RECT& r) const {
    POINT a = toTarget(r.left, r.top);
    return RECT{a.x, a.y, a.x + (r.right - r.left), a.y + (r.bottom - r.top)};
  }
  bool mono() const;
};

DeviceContext* deviceContext(HDC hdc);
// Text on a printing context, reference point (left, baseline) in device units.
void printerText(DeviceContext& dc, int x, int baseline, std::string_view s);
// A context over part of a window's surface; used by GetDC, GetWindowDC and BeginPaint.
HDC createWindowDC(HWND hwnd, Surface* target, POINT origin, const Region& visible);
void releaseDC(HDC hdc);
// Tells the platform a window surface changed under a context (so it is shown).
void surfaceTouched(DeviceContext& dc);

// Colour of a brush at a target pixel (patterns repeat from the target origin).
uint32_t brushPixel(const BrushObject& b, const DeviceContext& dc, int x, int y);
void fillTargetRect(DeviceContext& dc, RECT targetRect, const BrushObject& brush, DWORD rop);

}  // namespace kx
