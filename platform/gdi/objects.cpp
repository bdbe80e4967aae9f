// The table of GDI objects, stock objects, system colours, pens, brushes, bitmaps and regions.
#include "platform/gdi/objects.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/gdi/font.h"
#include "platform/user.h"
#include "platform/user/handles.h"

namespace kx {
namespace {

// Handles start above the COLOR_ + 1 values that stand for system colour brushes.
HandleTable<GdiObject>& table() {
  // Built on the first call, so it is ready for whichever caller comes first. The table owns the
  // objects; the rest of the platform holds handles.
  static HandleTable<GdiObject> t(0x0100);
  return t;
}

// Indexed by COLOR_ number, so the order of the entries matters. It is returned by reference
// because SetSysColors writes into it.
std::array<COLORREF, COLOR_ENDCOLORS + 1>& sysColours() {
  static std::array<COLORREF, COLOR_ENDCOLORS + 1> c = {
      RGB(192, 192, 192),  // scroll bar
      RGB(192, 192, 192),  // desktop
      RGB(0, 0, 128),      // active caption
      RGB(255, 255, 255),  // inactive caption
      RGB(255, 255, 255),  // menu
      RGB(255, 255, 255),  // window
      RGB(0, 0, 0),        // window frame
      RGB(0, 0, 0),        // menu text
      RGB(0, 0, 0),        // window text
      RGB(255, 255, 255),  // caption text
      RGB(192, 192, 192),  // active border
      RGB(192, 192, 192),  // inactive border
      RGB(255, 255, 255),  // MDI workspace
      RGB(0, 0, 128),      // highlight
      RGB(255, 255, 255),  // highlight text
      RGB(192, 192, 192),  // button face
      RGB(128, 128, 128),  // button shadow
      RGB(128, 128, 128),  // grey text
      RGB(0, 0, 0),        // button text
      RGB(0, 0, 0),        // inactive caption text
      RGB(255, 255, 255),  // button highlight
  };
  return c;
}

// DeleteObject answers TRUE for a stock object without removing it, so a handle kept in a static
// cache stays valid.
HGDIOBJ addStock(std::unique_ptr<GdiObject> o) {
  o->stock = true;
  return addGdiObject(std::move(o));
}

// Leaves sysColour at -1, so brushColour takes the colour given here and not a system one.
HGDIOBJ makeBrush(int style, COLORREF colour, int hatch = 0) {
  auto b = std::make_unique<BrushObject>();
  b->style = style;
  b->colour = colour;
  b->hatch = hatch;
  return addGdiObject(std::move(b));
}

HGDIOBJ makePen(int style, int width, COLORREF colour) {
  auto p = std::make_unique<PenObject>();
  p->style = style;
  // Widths of 0 and below become 1, so a pen is at least one pixel wide.
  p->width = std::max(width, 1);
  p->colour = colour;
  return addGdiObject(std::move(p));
}

}  // namespace

// Refills the whole surface; earlier pixels are not kept, and pointers from row() must be fetched
// again. Negative sizes become 0, which gives an empty surface.
void Surface::resize(int w, int h, uint32_t fill) {
  width = std::max(w, 0);
  height = std::max(h, 0);
  pixels.assign(size_t(width) * size_t(height), fill);
}

// Callers must test for null and must not keep the pointer past a removal of the object from the
// table.
GdiObject* gdiObject(HGDIOBJ h) { return table().get(h); }

HGDIOBJ addGdiObject(std::unique_ptr<GdiObject> object) { return table().add(std::move(object)); }

// False only when the handle is no icon or cursor. Shared ones report success and stay in the
// table.
bool destroyIcon(HICON icon) {
  auto* ic = gdiObjectAs<IconObject>(icon, GdiKind::Icon);
  if (!ic) return false;
  if (!ic->stock) table().remove(icon);
  return true;
}

BrushObject* brushOf(HBRUSH brush) {
  // Small values are a system colour number plus one: 3 means GetSysColorBrush(2), the active
  // caption. The recursion stops after one step, because real handles start at 0x0100, above this
  // range.
  if (brush >= 1 && brush <= COLOR_ENDCOLORS + 1) return brushOf(GetSysColorBrush(brush - 1));
  return gdiObjectAs<BrushObject>(brush, GdiKind::Brush);
}

// A system colour is looked up at each use, so brushes made before a SetSysColors call paint with
// the new colour afterwards.
COLORREF brushColour(const BrushObject& b) {
  return b.sysColour >= 0 ? GetSysColor(b.sysColour) : b.colour;
}

}  // namespace kx

using namespace kx;

COLORREF WINAPI GetSysColor(int index) {
  // COLOR_ENDCOLORS is itself a valid index, hence the array size of one more. Other numbers give
  // 0, which is black.
  if (index < 0 || index > COLOR_ENDCOLORS) return 0;
  return sysColours()[index];
}

// Entries with an index out of range are skipped and the others still take effect. Nothing is
// repainted from here.
void WINAPI SetSysColors(int count, const int* indexes, const COLORREF* colours) {
  for (int i = 0; i < count; ++i)
    if (indexes[i] >= 0 && indexes[i] <= COLOR_ENDCOLORS) sysColours()[indexes[i]] = colours[i];
}

// Makes one brush for each index on first request and returns it from then on. Only the index is
// stored, not the colour, which is what lets the brush follow later changes.
HBRUSH WINAPI GetSysColorBrush(int index) {
  static std::array<HBRUSH, COLOR_ENDCOLORS + 1> brushes{};
  if (index < 0 || index > COLOR_ENDCOLORS) return 0;
  if (!brushes[index]) {
    auto b = std::make_unique<BrushObject>();
    b->sysColour = index;
    brushes[index] = addStock(std::move(b));
  }
  return brushes[index];
}

HGDIOBJ WINAPI GetStockObject(int index) {
  static std::array<HGDIOBJ, SYSTEM_FIXED_FONT + 1> stock{};
  // Number 9 lies in the gap between the stock pens and the stock fonts and has no object.
  if (index < 0 || index > SYSTEM_FIXED_FONT || index == 9) return 0;
  if (stock[index]) return stock[index];
  HGDIOBJ h = 0;
  switch (index) {
    case WHITE_BRUSH: h = makeBrush(BS_SOLID, RGB(255, 255, 255)); break;
    case LTGRAY_BRUSH: h = makeBrush(BS_SOLID, RGB(192, 192, 192)); break;
    case GRAY_BRUSH: h = makeBrush(BS_SOLID, RGB(128, 128, 128)); break;
    case DKGRAY_BRUSH: h = makeBrush(BS_SOLID, RGB(64, 64, 64)); break;
    case BLACK_BRUSH: h = makeBrush(BS_SOLID, RGB(0, 0, 0)); break;
    case NULL_BRUSH: h = makeBrush(BS_NULL, 0); break;
    case WHITE_PEN: h = makePen(PS_SOLID, 1, RGB(255, 255, 255)); break;
    case BLACK_PEN: h = makePen(PS_SOLID, 1, RGB(0, 0, 0)); break;
    case NULL_PEN: h = makePen(PS_NULL, 1, 0); break;
    case DEFAULT_PALETTE: h = makeBrush(BS_NULL, 0); break;
    // The numbers not listed above are the stock fonts.
    default: h = CreateFontIndirect(&stockFontLogFont(index)); break;
  }
  // The helpers above return ordinary objects, so the mark is set here, before the handle is given
  // out. If creation failed, 0 is stored and the next call tries again.
  if (GdiObject* o = gdiObject(h)) o->stock = true;
  stock[index] = h;
  return h;
}

HPEN WINAPI CreatePen(int style, int width, COLORREF colour) {
  // An unknown style is drawn solid instead of failing; the width is corrected in makePen.
  if (style < PS_SOLID || style > PS_INSIDEFRAME) style = PS_SOLID;
  return makePen(style, width, colour);
}

HPEN WINAPI CreatePenIndirect(const LOGPEN* pen) {
  // Only the x part of lopnWidth is the width; y is ignored.
  return pen ? CreatePen(pen->lopnStyle, pen->lopnWidth.x, pen->lopnColor) : 0;
}

HBRUSH WINAPI CreateSolidBrush(COLORREF colour) { return makeBrush(BS_SOLID, colour); }

HBRUSH WINAPI CreateHatchBrush(int hatch, COLORREF colour) {
  // A hatch number out of range takes the nearest valid one: -1 becomes HS_HORIZONTAL.
  return makeBrush(BS_HATCHED, colour, std::clamp(hatch, HS_HORIZONTAL, HS_DIAGCROSS));
}

HBRUSH WINAPI CreatePatternBrush(HBITMAP bitmap) {
  auto* bm = gdiObjectAs<BitmapObject>(bitmap, GdiKind::Bitmap);
  if (!bm || bm->surface.width == 0 || bm->surface.height == 0) return 0;
  auto b = std::make_unique<BrushObject>();
  b->style = BS_PATTERN;
  // The brush takes its own copy of the pixels, so the bitmap can be redrawn or deleted afterwards
  // without changing the brush.
  b->pattern = bm->surface;
  b->monoPattern = bm->mono;
  return addGdiObject(std::move(b));
}

HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH* brush) {
  if (!brush) return 0;
  switch (brush->lbStyle) {
    case BS_NULL: return makeBrush(BS_NULL, 0);
    case BS_HATCHED: return CreateHatchBrush(brush->lbHatch, brush->lbColor);
    // For a pattern brush lbHatch carries the bitmap handle, not a hatch number.
    case BS_PATTERN: return CreatePatternBrush(HBITMAP(brush->lbHatch));
    default: return CreateSolidBrush(brush->lbColor);
  }
}

HBITMAP WINAPI CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel,
                            const void* bits) {
  // The limit bounds the memory one call can ask for, since each pixel takes four bytes whatever
  // the depth.
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return 0;
  auto bm = std::make_unique<BitmapObject>();
  bm->mono = planes * bitsPerPixel == 1;
  bm->surface.resize(width, height, bm->mono ? 0 : 0);
  if (bits) {
    const auto* in = static_cast<const BYTE*>(bits);
    if (bm->mono) {
      // Rows of bits, most significant first, padded to 16 bits; 1 is white.
      int stride = ((width + 15) / 16) * 2;
      // A width of 10 gives 25 / 16 * 2 = 2 bytes a row; pixel 9 is then bit 0x80 >> 1 = 0x40 of
      // the second byte.
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
          bool on = in[y * stride + x / 8] & (0x80 >> (x % 8));
          bm->surface.row(y)[x] = on ? 0xFFFFFF : 0;
        }
    } else if (bitsPerPixel == 32 || bitsPerPixel == 24) {
      int bpp = int(bitsPerPixel) / 8;
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
          const BYTE* p = in + (size_t(y) * width + x) * bpp;
          // Source bytes run blue, green, red: 10 20 30 in hex becomes 0x302010. The fourth byte
          // of a 32-bit pixel is dropped, which keeps the top byte 0 as Surface requires.
          bm->surface.row(y)[x] = (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
        }
    }
  }
  return addGdiObject(std::move(bm));
}

HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int width, int height) {
  DeviceContext* dc = deviceContext(hdc);
  // An unknown context counts as colour, so the call still yields a 32-bit bitmap.
  bool mono = dc && dc->mono();
  return CreateBitmap(width, height, 1, mono ? 1 : 32, nullptr);
}

LONG WINAPI KxGetBitmapPixels(HBITMAP bitmap, DWORD* pixels, LONG count) {
  auto* bm = gdiObjectAs<BitmapObject>(bitmap, GdiKind::Bitmap);
  if (!bm || !pixels || count <= 0) return 0;
  // Copies whole pixels, top row first, and never more than the bitmap has: a 16 by 16 bitmap with
  // a count of 1000 gives 256, which is also the result.
  LONG n = std::min<LONG>(count, LONG(bm->surface.pixels.size()));
  std::copy_n(bm->surface.pixels.begin(), n, pixels);
  return n;
}

HRGN WINAPI CreateRectRgn(int left, int top, int right, int bottom) {
  auto r = std::make_unique<RegionObject>();
  r->region.add(RECT{left, top, right, bottom});
  return addGdiObject(std::move(r));
}

HRGN WINAPI CreateRectRgnIndirect(LPCRECT rect) {
  return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : 0;
}

void WINAPI SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
  if (auto* r = gdiObjectAs<RegionObject>(region, GdiKind::Region)) {
    // The region is replaced in place, so the handle stays the same for those who hold it.
    r->region.clear();
    r->region.add(RECT{left, top, right, bottom});
  }
}

// Gives the result code the region calls share: no rectangle, exactly one, or several.
static int regionType(const Region& r) {
  return r.empty() ? NULLREGION : r.rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

int WINAPI CombineRgn(HRGN dest, HRGN a, HRGN b, int mode) {
  auto* d = gdiObjectAs<RegionObject>(dest, GdiKind::Region);
  auto* ra = gdiObjectAs<RegionObject>(a, GdiKind::Region);
  auto* rb = gdiObjectAs<RegionObject>(b, GdiKind::Region);
  // The destination must already exist, as no region is created here. The second source may be
  // missing only for RGN_COPY, which does not read it.
  if (!d || !ra || (mode != RGN_COPY && !rb)) return ERROR;
  // Worked out in a copy, so the destination may be one of the sources, and an unknown mode leaves
  // it unchanged.
  Region result = ra->region;
  switch (mode) {
    case RGN_AND: result.intersect(rb->region); break;
    case RGN_OR: result.unite(rb->region); break;
    case RGN_DIFF: result.subtract(rb->region); break;
    // Joins what is only in the first with what is only in the second: spans 0 to 10 and 5 to 15
    // leave 0 to 5 and 10 to 15.
    case RGN_XOR: {
      Region other = rb->region;
      other.subtract(ra->region);
      result.subtract(rb->region);
      result.unite(other);
      break;
    }
    case RGN_COPY: break;
    default: return ERROR;
  }
  d->region = std::move(result);
  return regionType(d->region);
}

BOOL WINAPI PtInRegion(HRGN region, int x, int y) {
  auto* r = gdiObjectAs<RegionObject>(region, GdiKind::Region);
  return r && r->region.contains(x, y);
}

int WINAPI GetRgnBox(HRGN region, LPRECT rect) {
  auto* r = gdiObjectAs<RegionObject>(region, GdiKind::Region);
  if (!r || !rect) return ERROR;
  *rect = r->region.bounds();
  return regionType(r->region);
}

int WINAPI OffsetRgn(HRGN region, int dx, int dy) {
  auto* r = gdiObjectAs<RegionObject>(region, GdiKind::Region);
  if (!r) return ERROR;
  r->region.offset(dx, dy);
  return regionType(r->region);
}

// Returns the handle that was selected before, so the caller can put it back, and 0 when nothing
// was changed. Regions are the exception.
HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ object) {
  DeviceContext* dc = deviceContext(hdc);
  GdiObject* o = gdiObject(object);
  if (!dc || !o) return 0;
  HGDIOBJ old = 0;
  switch (o->kind) {
    case GdiKind::Pen: old = dc->s.pen; dc->s.pen = object; break;
    case GdiKind::Brush: old = dc->s.brush; dc->s.brush = object; break;
    case GdiKind::Font: old = dc->s.font; dc->s.font = object; break;
    case GdiKind::Region: {
      // Selecting a region sets the clipping; the result is the region type.
      return HGDIOBJ(SelectClipRgn(hdc, object));
    }
    case GdiKind::Bitmap: {
      auto* bm = static_cast<BitmapObject*>(o);
      // Only memory contexts take a bitmap; window and information contexts refuse it.
      if (dc->hwnd || dc->information) return 0;
      // A bitmap belongs to one context at a time, but selecting it again into the same one is
      // allowed.
      if (bm->selectedIn && bm->selectedIn != hdc) return 0;
      // Must come before selectedIn is set below: when the same bitmap is selected again, prev and
      // bm are one object, and the later assignment has to win.
      if (auto* prev = gdiObjectAs<BitmapObject>(dc->bitmap, GdiKind::Bitmap)) prev->selectedIn = 0;
      old = dc->bitmap;
      dc->bitmap = object;
      bm->selectedIn = hdc;
      // This points into the bitmap object itself, which is why DeleteObject refuses a selected
      // bitmap. The visible area follows the new size; the rest of the drawing state is kept.
      dc->target = &bm->surface;
      dc->visible = Region(bm->surface.bounds());
      break;
    }
    case GdiKind::Icon: return 0;
  }
  return old;
}

BOOL WINAPI DeleteObject(HGDIOBJ object) {
  GdiObject* o = gdiObject(object);
  if (!o) return FALSE;
  // Programs often delete stock objects; they are told it worked and the object stays.
  if (o->stock) return TRUE;
  if (o->kind == GdiKind::Bitmap && static_cast<BitmapObject*>(o)->selectedIn) return FALSE;
  // Icons and cursors are freed through destroyIcon instead.
  if (o->kind == GdiKind::Icon) return FALSE;
  table().remove(object);
  return TRUE;
}

// Changes nothing; it only tells whether the handle is known.
BOOL WINAPI UnrealizeObject(HGDIOBJ object) { return gdiObject(object) != nullptr; }

int WINAPI GetObject(HGDIOBJ object, int size, LPVOID buffer) {
  GdiObject* o = gdiObject(object);
  if (!o) return 0;
  // Without a buffer the answer is the size needed. Otherwise at most `size` bytes are copied and
  // their number returned, so a short buffer receives the start of the structure.
  auto copyOut = [&](const auto& value) {
    int n = int(sizeof(value));
    if (!buffer) return n;
    n = std::min(n, size);
    std::memcpy(buffer, &value, size_t(n));
    return n;
  };
  switch (o->kind) {
    case GdiKind::Pen: {
      auto* p = static_cast<PenObject*>(o);
      LOGPEN lp{UINT(p->style), POINT{p->width, 0}, p->colour};
      return copyOut(lp);
    }
    case GdiKind::Brush: {
      auto* b = static_cast<BrushObject*>(o);
      // Reports the present colour for a brush that follows a system colour.
      LOGBRUSH lb{UINT(b->style), brushColour(*b), b->hatch};
      return copyOut(lb);
    }
    case GdiKind::Font: return copyOut(static_cast<FontObject*>(o)->lf);
    case GdiKind::Bitmap: {
      auto* bm = static_cast<BitmapObject*>(o);
      // The row size describes the bitmap's nominal format, not the Surface in memory: at a width
      // of 17 it is 4 bytes in mono and 68 in colour. The bits pointer is null, so pixels have to
      // be fetched with KxGetBitmapPixels.
      BITMAP info{0, bm->surface.width, bm->surface.height,
                  bm->mono ? ((bm->surface.width + 15) / 16) * 2 : bm->surface.width * 4, 1,
                  BYTE(bm->mono ? 1 : 32), nullptr};
      return copyOut(info);
    }
    default: return 0;
  }
}
