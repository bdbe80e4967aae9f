// Pixels, lines, shapes, rectangles and raster operations over a device context's surface.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include "platform/gdi/objects.h"
#include "platform/user.h"

namespace kx {
namespace {

// Ternary raster operation: bit (P<<2 | S<<1 | D) of the code gives the result for that case.
uint32_t rop3(uint8_t code, uint32_t p, uint32_t s, uint32_t d) {
  // For each case a mask is built with ones at the pixel bits where pattern, source and
  // destination match that case, and the masks the code selects are or-ed together. Code 0xCC has
  // bits 2, 3, 6 and 7, the four cases with the source bit set, so the result is the source.
  uint32_t out = 0;
  for (int idx = 0; idx < 8; ++idx) {
    if (!(code & (1 << idx))) continue;
    uint32_t m = ((idx & 4) ? p : ~p) & ((idx & 2) ? s : ~s) & ((idx & 1) ? d : ~d);
    out |= m;
  }
  // The complements set the unused top byte as well; the mask brings the value back to 0x00RRGGBB.
  return out & 0xFFFFFF;
}

// Binary raster operation of pens: bit (P<<1 | D) of (mode - 1).
uint32_t rop2(int mode, uint32_t p, uint32_t d) {
  // The clamp keeps an unknown mode inside the table. R2_COPYPEN is 13, so the code is 12, binary
  // 1100: bits 2 and 3, the two cases with the pen bit set, which yields the pen colour.
  int code = std::clamp(mode, R2_BLACK, R2_WHITE) - 1;
  uint32_t out = 0;
  for (int idx = 0; idx < 4; ++idx) {
    if (!(code & (1 << idx))) continue;
    out |= ((idx & 2) ? p : ~p) & ((idx & 1) ? d : ~d);
  }
  return out & 0xFFFFFF;
}

// Weighs red, green and blue by 30, 59 and 11 and splits at the middle. Pure green comes to 150
// and turns white, pure red to 76 and turns black.
uint32_t monoOf(uint32_t p) {
  int lum = (int((p >> 16) & 0xFF) * 30 + int((p >> 8) & 0xFF) * 59 + int(p & 0xFF) * 11) / 100;
  return lum >= 128 ? 0xFFFFFF : 0;
}

// The pattern bit selects the high or low half of the code, so equal halves mean that it has no
// effect. 0xF0 has halves F and 0 and uses the pattern; 0xCC does not.
bool usesPattern(uint8_t code) { return ((code >> 4) & 0x0F) != (code & 0x0F); }
// Compares the four cases with the source bit set to the same cases with it clear. For 0xCC that
// is 0x33 against 0, so the source counts; for 0x55 it is 0x11 twice, so it does not.
bool usesSource(uint8_t code) { return ((code >> 2) & 0x33) != (code & 0x33); }

// Calls f with a row's pixels and the half-open range [left, right) for every row of each clip
// rectangle that meets targetRect. A row comes up more than once when the clip splits it, so f
// must work from x and y and not count its calls. It may write without bounds checks, because the
// clip has been cut to the surface.
template <typename F>
void forEachSpan(DeviceContext& dc, const RECT& targetRect, F f) {
  if (!dc.target) return;
  Region clip = dc.clip();
  clip.intersect(dc.target->bounds());
  bool any = false;
  for (const RECT& c : clip.rects()) {
    RECT r = rectIntersect(c, targetRect);
    if (rectEmpty(r)) continue;
    any = true;
    for (int y = r.top; y < r.bottom; ++y) f(dc.target->row(y), r.left, r.right, y);
  }
  // The window is told once after all rows, and not at all if everything was clipped away.
  if (any) surfaceTouched(dc);
}

// Null means that no line is to be drawn, either because the handle is no pen or because its style
// is PS_NULL.
PenObject* penOf(const DeviceContext& dc) {
  auto* p = gdiObjectAs<PenObject>(dc.s.pen, GdiKind::Pen);
  return p && p->style != PS_NULL ? p : nullptr;
}

BrushObject* fillBrushOf(const DeviceContext& dc) {
  BrushObject* b = brushOf(dc.s.brush);
  return b && b->style != BS_NULL ? b : nullptr;
}

uint32_t penPixel(const DeviceContext& dc, const PenObject& pen) {
  uint32_t c = toPixel(pen.colour);
  return dc.mono() ? monoOf(c) : c;
}

// A one-pixel pen dot at a target point, with the context's drawing mode.
void plot(DeviceContext& dc, const Region& clip, int x, int y, uint32_t colour) {
  if (!clip.contains(x, y)) return;
  uint32_t& d = dc.target->row(y)[x];
  // Row y is indexed by x without a check, so the clip passed in must already lie within the
  // surface.
  d = rop2(dc.s.rop2, colour, d);
}

// Steps from a to b in target coordinates with whole-number arithmetic, one pixel along the longer
// axis each time. Leaving out the end point lets joined lines share a corner without drawing it
// twice, which would undo itself in modes such as R2_XORPEN. A line from a point to itself draws
// nothing.
void penLine(DeviceContext& dc, POINT a, POINT b) {
  PenObject* pen = penOf(dc);
  if (!pen || !dc.target) return;
  Region clip = dc.clip();
  clip.intersect(dc.target->bounds());
  if (clip.empty()) return;
  uint32_t colour = penPixel(dc, *pen);
  int w = pen->width;
  // Dash patterns of one-pixel pens, in pixels on and off.
  static const std::vector<int> dash{18, 6}, dot{3, 3}, dashDot{9, 6, 3, 6}, dashDotDot{9, 3, 3, 3, 3, 3};
  const std::vector<int>* pattern = nullptr;
  if (w == 1) {
    if (pen->style == PS_DASH) pattern = &dash;
    else if (pen->style == PS_DOT) pattern = &dot;
    else if (pen->style == PS_DASHDOT) pattern = &dashDot;
    else if (pen->style == PS_DASHDOTDOT) pattern = &dashDotDot;
  }
  int dx = std::abs(b.x - a.x), sx = a.x < b.x ? 1 : -1;
  int dy = -std::abs(b.y - a.y), sy = a.y < b.y ? 1 : -1;
  // dy is held as a negative number, so the sum is the balance between the two axes, and the tests
  // below compare against dy and dx directly.
  int err = dx + dy;
  int x = a.x, y = a.y, step = 0;
  while (!(x == b.x && y == b.y)) {  // the end point is not drawn
    bool on = true;
    if (pattern) {
      int total = 0;
      for (int v : *pattern) total += v;
      // The pattern is followed by steps and not by true length, and it starts anew with each
      // line. For PS_DASH the total is 24: step 20 lies past the first 18, in the second entry,
      // and is left blank.
      int pos = step % total, acc = 0;
      for (size_t k = 0; k < pattern->size(); ++k) {
        acc += (*pattern)[k];
        if (pos < acc) {
          on = k % 2 == 0;
          break;
        }
      }
    }
    if (on) {
      if (w == 1) {
        plot(dc, clip, x, y, colour);
      } else {
        // A wide pen is a square of w by w pixels set down at every step. For w = 3 it spans y - 1
        // to y + 1, for w = 4 y - 2 to y + 1.
        for (int yy = y - w / 2; yy < y - w / 2 + w; ++yy)
          for (int xx = x - w / 2; xx < x - w / 2 + w; ++xx) plot(dc, clip, xx, yy, colour);
      }
    }
    ++step;
    // The doubled value is kept aside so that both tests see the balance from before this step.
    // When both pass, the line moves diagonally.
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
  surfaceTouched(dc);
}

// Applies the drawing mode to the pixels [x0, x1) of row y that the clip lets through.
template <typename Colour>
void spanOp(DeviceContext& dc, const Region& clip, int y, int x0, int x1, Colour colourAt) {
  // The clip must already be cut to the surface, since rows are written unchecked. Clip rectangles
  // that miss row y, or leave a empty range, add nothing.
  for (const RECT& c : clip.rects()) {
    if (y < c.top || y >= c.bottom) continue;
    int a = std::max(x0, int(c.left)), b = std::min(x1, int(c.right));
    uint32_t* row = dc.target->row(y);
    for (int x = a; x < b; ++x) row[x] = rop2(dc.s.rop2, colourAt(x), row[x]);
  }
}

// A filled shape given by its span on each row (x0 <= x < x1): the brush inside, and a ring of
// the pen's width and colour around it.
using SpanFn = std::function<bool(RECT, int y, int& x0, int& x1)>;

// Rectangle, Ellipse and RoundRect all come through here and differ only in spanOf. It is asked
// twice per row, for the outer box and for the box inside the pen, and the difference between the
// two spans is the outline. The box arrives in logical coordinates.
void shape(DeviceContext& dc, RECT box, const SpanFn& spanOf) {
  if (!dc.target) return;
  box = dc.toTarget(box);
  // Corners may come in any order; swapping them keeps the spans running left to right and top to
  // bottom.
  if (box.right < box.left) std::swap(box.left, box.right);
  if (box.bottom < box.top) std::swap(box.top, box.bottom);
  PenObject* pen = penOf(dc);
  BrushObject* brush = fillBrushOf(dc);
  int pw = pen ? pen->width : 0;
  RECT outer = box;
  // Without a pen the shape loses its last column and row. Rectangle(0, 0, 10, 10) then fills 0 to
  // 8, while with a one-pixel pen the ring takes 0 and 9 and the brush 1 to 8.
  if (!pen) {
    outer.right -= 1;
    outer.bottom -= 1;
  }
  RECT inner{outer.left + pw, outer.top + pw, outer.right - pw, outer.bottom - pw};
  Region clip = dc.clip();
  clip.intersect(dc.target->bounds());
  uint32_t penColour = pen ? penPixel(dc, *pen) : 0;
  auto penAt = [penColour](int) { return penColour; };
  for (int y = outer.top; y < outer.bottom; ++y) {
    int o0, o1, i0 = 0, i1 = 0;
    if (!spanOf(outer, y, o0, o1)) continue;
    // False for rows in the top and bottom bands of the ring, and for all rows when the pen is so
    // wide that no inside is left.
    bool hasInner = !rectEmpty(inner) && y >= inner.top && y < inner.bottom && spanOf(inner, y, i0, i1);
    if (brush && hasInner)
      spanOp(dc, clip, y, i0, i1, [&](int x) { return brushPixel(*brush, dc, x, y); });
    if (!pen) continue;
    // With no inside on this row, the pen covers the whole span; otherwise only the parts left and
    // right of the inside.
    if (!hasInner) {
      spanOp(dc, clip, y, o0, o1, penAt);
    } else {
      spanOp(dc, clip, y, o0, i0, penAt);
      spanOp(dc, clip, y, i1, o1, penAt);
    }
  }
  surfaceTouched(dc);
}

bool rectSpan(RECT r, int y, int& x0, int& x1) {
  if (y < r.top || y >= r.bottom) return false;
  x0 = r.left;
  x1 = r.right;
  return true;
}

// Gives the span of a box whose corners are quarters of an ellipse rw wide and rh high. With the
// full size of the box these corners meet and form an ellipse, which is how Ellipse uses it.
bool ellipseSpan(RECT r, int y, int& x0, int& x1, int rw, int rh) {
  if (y < r.top || y >= r.bottom) return false;
  int w = r.right - r.left, h = r.bottom - r.top;
  // Corners larger than the box are cut down to it, so opposite ones cannot overlap.
  rw = std::min(rw, w);
  rh = std::min(rh, h);
  x0 = r.left;
  x1 = r.right;
  // Corners this small round nothing off, and the early return also avoids dividing by a zero b
  // below.
  if (rw <= 1 || rh <= 1) return true;
  double a = rw / 2.0, b = rh / 2.0;
  double cy;
  // Rows in the upper corners measure from the centre of the upper arcs, rows in the lower corners
  // from that of the lower arcs. Rows between have straight sides and keep the full width.
  if (y - r.top < rh / 2) cy = r.top + b;
  else if (r.bottom - 1 - y < rh / 2) cy = r.bottom - b;
  else return true;
  // Measured at the middle of the pixel row. In a 10 by 10 ellipse the top row has t = -0.9, half
  // is about 2.18 and the inset rounds to 3, so columns 3 to 6 are drawn.
  double t = (y + 0.5 - cy) / b;
  double half = t * t >= 1 ? 0 : a * std::sqrt(1 - t * t);
  int inset = int(std::lround(a - half));
  x0 = r.left + inset;
  x1 = r.right - inset;
  return x1 > x0;
}

}  // namespace

// The pattern or hatch is anchored to the corner of the target surface and not to the shape, so
// areas filled separately join without a seam. The coordinates are those of the target.
uint32_t brushPixel(const BrushObject& b, const DeviceContext& dc, int x, int y) {
  uint32_t c;
  switch (b.style) {
    case BS_PATTERN: {
      const Surface& p = b.pattern;
      // The remainder of a negative number is negative or zero, so the size is added and the
      // remainder taken again: for a width of 8, -1 becomes 7.
      uint32_t v = p.row(((y % p.height) + p.height) % p.height)[((x % p.width) + p.width) % p.width];
      if (b.monoPattern && !dc.mono())
        v = v ? toPixel(dc.s.bkColour) : toPixel(dc.s.textColour);
      c = v;
      break;
    }
    case BS_HATCHED: {
      // The position in the 8 by 8 cell, brought into 0 to 7 for negative coordinates too.
      int px = ((x % 8) + 8) % 8, py = ((y % 8) + 8) % 8;
      bool on = false;
      switch (b.hatch) {
        case HS_HORIZONTAL: on = py == 4; break;
        case HS_VERTICAL: on = px == 4; break;
        case HS_FDIAGONAL: on = px == py; break;
        case HS_BDIAGONAL: on = px == 7 - py; break;
        case HS_CROSS: on = px == 4 || py == 4; break;
        default: on = px == py || px == 7 - py; break;
      }
      // The gaps between the lines are painted in the context's background colour, so they are not
      // see-through.
      c = on ? toPixel(b.colour) : toPixel(dc.s.bkColour);
      break;
    }
    default: c = toPixel(brushColour(b)); break;
  }
  // Colours are reduced last, so on a monochrome context every brush style yields pure black or
  // white.
  return dc.mono() ? monoOf(c) : c;
}

// Takes the rectangle in target coordinates. There is no source here, so the operation sees 0 for
// it.
void fillTargetRect(DeviceContext& dc, RECT r, const BrushObject& brush, DWORD rop) {
  uint8_t code = uint8_t((rop >> 16) & 0xFF);
  if (brush.style == BS_SOLID) {
    // One colour: copying fills whole rows; other operations need no pattern lookup.
    uint32_t p = brushPixel(brush, dc, 0, 0);
    forEachSpan(dc, r, [&](uint32_t* row, int x0, int x1, int) {
      // 0xF0 is the table of PATCOPY, where the result is the pattern itself and the old pixels
      // need not be read.
      if (code == 0xF0) std::fill(row + x0, row + x1, p);
      else for (int x = x0; x < x1; ++x) row[x] = rop3(code, p, 0, row[x]);
    });
    return;
  }
  forEachSpan(dc, r, [&](uint32_t* row, int x0, int x1, int y) {
    for (int x = x0; x < x1; ++x) row[x] = rop3(code, brushPixel(brush, dc, x, y), 0, row[x]);
  });
}

}  // namespace kx

using namespace kx;

// The surface pixel of a logical point, or null where the context cannot reach.
static uint32_t* pixelAt(DeviceContext* dc, int x, int y) {
  // SetPixel and GetPixel both come through here. The surface bounds are tested besides the clip,
  // because the clip can reach beyond the surface.
  if (!dc || !dc->target) return nullptr;
  POINT p = dc->toTarget(x, y);
  if (!dc->clip().contains(p.x, p.y) || p.x < 0 || p.y < 0 || p.x >= dc->target->width ||
      p.y >= dc->target->height)
    return nullptr;
  return dc->target->row(p.y) + p.x;
}

COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF colour) {
  DeviceContext* dc = deviceContext(hdc);
  uint32_t* px = pixelAt(dc, x, y);
  if (!px) return CLR_INVALID;
  uint32_t v = dc->mono() ? monoOf(toPixel(colour)) : toPixel(colour);
  *px = v;
  surfaceTouched(*dc);
  return toColorRef(v);
}

COLORREF WINAPI GetPixel(HDC hdc, int x, int y) {
  uint32_t* px = pixelAt(deviceContext(hdc), x, y);
  return px ? toColorRef(*px) : CLR_INVALID;
}

COLORREF WINAPI GetNearestColor(HDC hdc, COLORREF colour) {
  DeviceContext* dc = deviceContext(hdc);
  return dc && dc->mono() ? toColorRef(monoOf(toPixel(colour))) : colour;
}

int WINAPI SetROP2(HDC hdc, int mode) {
  DeviceContext* dc = deviceContext(hdc);
  if (!dc) return 0;
  int old = dc->s.rop2;
  // The stored mode is thus always usable: 0 is kept as 1 and 20 as 16.
  dc->s.rop2 = std::clamp(mode, R2_BLACK, R2_WHITE);
  return old;
}

int WINAPI GetROP2(HDC hdc) {
  DeviceContext* dc = deviceContext(hdc);
  return dc ? dc->s.rop2 : 0;
}

BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT previous) {
  DeviceContext* dc = deviceContext(hdc);
  if (!dc) return FALSE;
  // The old position is handed out before it is overwritten.
  if (previous) *previous = dc->s.position;
  dc->s.position = POINT{x, y};
  return TRUE;
}

DWORD WINAPI MoveTo(HDC hdc, int x, int y) {
  POINT old{0, 0};
  if (!MoveToEx(hdc, x, y, &old)) return 0;
  return DWORD(MAKELONG(WORD(old.x), WORD(old.y)));
}

BOOL WINAPI LineTo(HDC hdc, int x, int y) {
  DeviceContext* dc = deviceContext(hdc);
  if (!dc) return FALSE;
  // The position is kept in logical coordinates and converted only now, so changing an origin
  // between two calls also moves the start of the next line.
  penLine(*dc, dc->toTarget(dc->s.position.x, dc->s.position.y), dc->toTarget(x, y));
  // The position moves even when a null pen drew nothing, so a chain of calls stays connected.
  dc->s.position = POINT{x, y};
  return TRUE;
}

BOOL WINAPI Polyline(HDC hdc, const POINT* points, int count) {
  DeviceContext* dc = deviceContext(hdc);
  if (!dc || !points || count < 2) return FALSE;
  for (int i = 1; i < count; ++i)
    penLine(*dc, dc->toTarget(points[i - 1].x, points[i - 1].y),
            dc->toTarget(points[i].x, points[i].y));
  return TRUE;
}

BOOL WINAPI Polygon(HDC hdc, const POINT* points, int count) {
  DeviceContext* dc = deviceContext(hdc);
  if (!dc || !points || count < 2) return FALSE;
  std::vector<POINT> pts;
  for (int i = 0; i < count; ++i) pts.push_back(dc->toTarget(points[i].x, points[i].y));
  // The inside is filled first, so that the outline drawn afterwards lies on top.
  if (BrushObject* brush = fillBrushOf(*dc)) {
    int top = pts[0].y, bottom = pts[0].y;
    for (const POINT& p : pts) {
      top = std::min(top, p.y);
      bottom = std::max(bottom, p.y);
    }
    Region clip = dc->clip();
    // Without a surface the clip becomes empty, which keeps the loop below from reaching the null
    // target.
    clip.intersect(dc->target ? dc->target->bounds() : RECT{0, 0, 0, 0});
    // Even-odd fill, sampled at pixel centres.
    for (int y = top; y < bottom; ++y) {
      std::vector<double> xs;
      double cy = y + 0.5;
      for (size_t i = 0; i < pts.size(); ++i) {
        POINT a = pts[i], b = pts[(i + 1) % pts.size()];
        // Keeps only edges with one end above the sampling line and one below. Level edges drop
        // out here, so the division below never has zero under it. As cy lies halfway between
        // whole numbers, no corner can fall on it.
        if ((a.y <= cy) == (b.y <= cy)) continue;
        xs.push_back(a.x + (cy - a.y) * (b.x - a.x) / double(b.y - a.y));
      }
      std::sort(xs.begin(), xs.end());
      // Sorted crossings are taken in pairs, and the pixels between the two of a pair are inside.
      // A pixel belongs if its centre does: crossings at 2.0 and 5.0 fill columns 2, 3 and 4.
      for (size_t k = 0; k + 1 < xs.size(); k += 2)
        for (int x = int(std::ceil(xs[k] - 0.5)); x < int(std::ceil(xs[k + 1] - 0.5)); ++x)
          if (clip.contains(x, y)) {
            uint32_t& d = dc->target->row(y)[x];
            d = rop2(dc->s.rop2, brushPixel(*brush, *dc, x, y), d);
          }
    }
    surfaceTouched(*dc);
  }
  // The modulo closes the figure from the last point to the first. Each edge leaves out its end
  // point, which the next edge draws as its start.
  for (size_t i = 0; i < pts.size(); ++i) penLine(*dc, pts[i], pts[(i + 1) % pts.size()]);
  return TRUE;
}

BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  DeviceContext* dc = deviceContext(hdc);
  if (!dc) return FALSE;
  shape(*dc, RECT{left, top, right, bottom}, rectSpan);
  return TRUE;
}

BOOL WINAPI Ellipse(HDC hdc, int left, int top, int right, int bottom) {
  DeviceContext* dc = deviceContext(hdc);
  if (!dc) return FALSE;
  shape(*dc, RECT{left, top, right, bottom}, [](RECT r, int y, int& x0, int& x1) {
    // Passes the size of the box it is given, so the inside of the outline gets an ellipse of its
    // own, fitted to the smaller box.
    return ellipseSpan(r, y, x0, x1, r.right - r.left, r.bottom - r.top);
  });
  return TRUE;
}

BOOL WINAPI RoundRect(HDC hdc, int left, int top, int right, int bottom, int ew, int eh) {
  DeviceContext* dc = deviceContext(hdc);
  if (!dc) return FALSE;
  shape(*dc, RECT{left, top, right, bottom},
        [ew, eh](RECT r, int y, int& x0, int& x1) { return ellipseSpan(r, y, x0, x1, ew, eh); });
  return TRUE;
}

BOOL WINAPI PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
  DeviceContext* dc = deviceContext(hdc);
  if (!dc) return FALSE;
  RECT r{x, y, x + width, y + height};
  // A negative size reaches back from the start: x = 10 with width -3 covers 7 to 9.
  if (r.right < r.left) std::swap(r.left, r.right);
  if (r.bottom < r.top) std::swap(r.top, r.bottom);
  BrushObject* brush = brushOf(dc->s.brush);
  // Stands in when there is no usable brush, so that operations that ignore the pattern, such as
  // DSTINVERT, still work.
  BrushObject none;
  none.style = BS_SOLID;
  fillTargetRect(*dc, dc->toTarget(r), brush && brush->style != BS_NULL ? *brush : none, rop);
  return TRUE;
}

BOOL WINAPI StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY,
                       int srcWidth, int srcHeight, DWORD rop) {
  DeviceContext* d = deviceContext(dest);
  if (!d || width == 0 || height == 0) return FALSE;
  uint8_t code = uint8_t((rop >> 16) & 0xFF);
  // Operations that do not read the source ignore the source handle entirely, so it may be null.
  DeviceContext* s = usesSource(code) ? deviceContext(src) : nullptr;
  if (usesSource(code) && (!s || !s->target || srcWidth == 0 || srcHeight == 0)) return FALSE;
  // Two negative sizes cancel out. The signs have to be read before abs removes them.
  bool flipX = (width < 0) != (srcWidth < 0), flipY = (height < 0) != (srcHeight < 0);
  width = std::abs(width);
  height = std::abs(height);
  srcWidth = std::abs(srcWidth);
  srcHeight = std::abs(srcHeight);
  // Take the source first: it may be the destination surface itself.
  std::vector<uint32_t> block;
  if (s) {
    POINT o = s->toTarget(srcX, srcY);
    block.resize(size_t(srcWidth) * size_t(srcHeight), 0xFFFFFF);
    bool monoToColour = s->mono() && !d->mono(), colourToMono = !s->mono() && d->mono();
    for (int j = 0; j < srcHeight; ++j)
      for (int i = 0; i < srcWidth; ++i) {
        int sx = o.x + i, sy = o.y + j;
        // Source pixels outside the surface read as the source's background colour. The clip of
        // the source context is not consulted.
        uint32_t v = toPixel(s->s.bkColour);
        if (sx >= 0 && sy >= 0 && sx < s->target->width && sy < s->target->height)
          v = s->target->row(sy)[sx];
        // From monochrome to colour, white becomes the destination's background colour and black
        // its text colour. The other way, pixels equal to the source's background colour become
        // white and the rest black.
        if (monoToColour) v = v ? toPixel(d->s.bkColour) : toPixel(d->s.textColour);
        else if (colourToMono) v = v == toPixel(s->s.bkColour) ? 0xFFFFFF : 0;
        block[size_t(j) * srcWidth + i] = v;
      }
  }
  BrushObject* brush = usesPattern(code) ? brushOf(d->s.brush) : nullptr;
  POINT o = d->toTarget(x, y);
  RECT r{o.x, o.y, o.x + width, o.y + height};
  // A plain copy at the same size needs neither scaling nor the table of results, so each span is
  // copied in one go.
  if (code == 0xCC && s && !flipX && !flipY && width == srcWidth && height == srcHeight) {
    forEachSpan(*d, r, [&](uint32_t* row, int x0, int x1, int yy) {
      // Clipping may start the span inside the block, so the offset is counted from the unclipped
      // corner o.
      const uint32_t* src = block.data() + size_t(yy - o.y) * srcWidth + (x0 - o.x);
      if (d->mono()) for (int x = x0; x < x1; ++x) row[x] = monoOf(src[x - x0]);
      else std::copy(src, src + (x1 - x0), row + x0);
    });
    return TRUE;
  }
  forEachSpan(*d, r, [&](uint32_t* row, int x0, int x1, int yy) {
    int j = yy - o.y;
    if (flipY) j = height - 1 - j;
    // Picks one source row for each destination row, without blending. Going from 2 rows to 5,
    // rows 0 to 2 read source row 0 and rows 3 and 4 read row 1. The 64-bit product cannot
    // overflow.
    int sj = s ? int((int64_t(j) * srcHeight) / height) : 0;
    for (int xx = x0; xx < x1; ++xx) {
      int i = xx - o.x;
      // Mirrors the index before scaling, so the first destination column reads from the far end
      // of the source.
      if (flipX) i = width - 1 - i;
      uint32_t sv = 0;
      if (s) sv = block[size_t(sj) * srcWidth + size_t((int64_t(i) * srcWidth) / width)];
      uint32_t pv = brush && brush->style != BS_NULL ? brushPixel(*brush, *d, xx, yy) : 0;
      uint32_t v = rop3(code, pv, sv, row[xx]);
      row[xx] = d->mono() ? monoOf(v) : v;
    }
  });
  return TRUE;
}

BOOL WINAPI BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY,
                   DWORD rop) {
  // Passing the same sizes for both sides means no scaling, and a negative size mirrors nothing,
  // as both signs agree.
  return StretchBlt(dest, x, y, width, height, src, srcX, srcY, width, height, rop);
}

int WINAPI SetStretchBltMode(HDC hdc, int mode) {
  DeviceContext* dc = deviceContext(hdc);
  if (!dc) return 0;
  int old = dc->s.stretchMode;
  dc->s.stretchMode = mode;
  return old;
}

int WINAPI FillRect(HDC hdc, LPCRECT rect, HBRUSH brush) {
  DeviceContext* dc = deviceContext(hdc);
  BrushObject* b = brushOf(brush);
  if (!dc || !rect || !b) return FALSE;
  // A null brush paints nothing but still counts as success.
  if (b->style != BS_NULL) fillTargetRect(*dc, dc->toTarget(*rect), *b, PATCOPY);
  return TRUE;
}

int WINAPI FrameRect(HDC hdc, LPCRECT rect, HBRUSH brush) {
  DeviceContext* dc = deviceContext(hdc);
  BrushObject* b = brushOf(brush);
  if (!dc || !rect || !b) return FALSE;
  if (rectEmpty(*rect) || b->style == BS_NULL) return TRUE;
  RECT r = dc->toTarget(*rect);
  // The top and bottom strips include the corners; the two side strips leave those rows out. The
  // frame lies inside the rectangle and is one pixel thick.
  fillTargetRect(*dc, RECT{r.left, r.top, r.right, r.top + 1}, *b, PATCOPY);
  fillTargetRect(*dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, *b, PATCOPY);
  fillTargetRect(*dc, RECT{r.left, r.top + 1, r.left + 1, r.bottom - 1}, *b, PATCOPY);
  fillTargetRect(*dc, RECT{r.right - 1, r.top + 1, r.right, r.bottom - 1}, *b, PATCOPY);
  return TRUE;
}

void WINAPI InvertRect(HDC hdc, LPCRECT rect) {
  DeviceContext* dc = deviceContext(hdc);
  if (!dc || !rect) return;
  forEachSpan(*dc, dc->toTarget(*rect), [](uint32_t* row, int x0, int x1, int) {
    // Flips every colour bit, so a second call with the same rectangle restores the pixels.
    for (int x = x0; x < x1; ++x) row[x] ^= 0xFFFFFF;
  });
}

// A dotted frame drawn by inversion, so that drawing it twice removes it.
void WINAPI DrawFocusRect(HDC hdc, LPCRECT rect) {
  DeviceContext* dc = deviceContext(hdc);
  if (!dc || !rect || rectEmpty(*rect)) return;
  RECT r = dc->toTarget(*rect);
  forEachSpan(*dc, r, [&](uint32_t* row, int x0, int x1, int y) {
    for (int x = x0; x < x1; ++x) {
      bool edge = y == r.top || y == r.bottom - 1 || x == r.left || x == r.right - 1;
      // The dots depend on the surface coordinates and not on the corner of the rectangle, so a
      // partly clipped redraw hits the same pixels.
      if (edge && ((x + y) & 1) == 0) row[x] ^= 0xFFFFFF;
    }
  });
}

BOOL WINAPI FillRgn(HDC hdc, HRGN region, HBRUSH brush) {
  DeviceContext* dc = deviceContext(hdc);
  auto* r = gdiObjectAs<RegionObject>(region, GdiKind::Region);
  BrushObject* b = brushOf(brush);
  if (!dc || !r || !b) return FALSE;
  // The region's rectangles are read as logical coordinates and pass through the origins, unlike a
  // region given to SelectClipRgn.
  for (const RECT& rc : r->region.rects()) fillTargetRect(*dc, dc->toTarget(rc), *b, PATCOPY);
  return TRUE;
}

BOOL WINAPI PaintRgn(HDC hdc, HRGN region) {
  DeviceContext* dc = deviceContext(hdc);
  // The context is checked first, because its brush is read to make the call.
  return dc && FillRgn(hdc, region, dc->s.brush);
}
