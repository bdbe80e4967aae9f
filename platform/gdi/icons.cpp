// Bitmaps, icons and cursors from pictures; the standard icons and cursors; DrawIcon.
#include <map>
#include <string>

#include "platform/gdi/objects.h"
#include "platform/gdi/picture.h"
#include "platform/user.h"
#include "platform/user/resources.h"
#include "platform/user/window.h"

namespace kx {
namespace {

// The standard message-box icons, drawn once with the platform's own GDI.
HICON drawStandardIcon(int id) {
  // Marks the pixels nothing is drawn on. The bitmap starts filled with it, and the loop near the
  // end makes each pixel that still equals it transparent, so no shape or glyph here may use this
  // colour.
  const uint32_t key = 0xFE00FE;
  HDC dc = CreateCompatibleDC(0);
  HBITMAP bm = CreateBitmap(32, 32, 1, 32, nullptr);
  HGDIOBJ oldBm = SelectObject(dc, bm);
  HBRUSH keyBrush = CreateSolidBrush(toColorRef(key));
  RECT all{0, 0, 32, 32};
  FillRect(dc, &all, keyBrush);
  DeleteObject(keyBrush);
  HFONT font = CreateFont(-24, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, VARIABLE_PITCH, "MS Sans Serif");
  HGDIOBJ oldFont = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextAlign(dc, TA_CENTER | TA_TOP);
  auto brush = [&](COLORREF c) { return CreateSolidBrush(c); };
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  HBRUSH fillBrush = 0;
  const char* glyph = "";
  COLORREF glyphColour = RGB(0, 0, 0);
  switch (id) {
    case 32513:  // hand: a red stop sign
      fillBrush = brush(RGB(255, 0, 0));
      SelectObject(dc, fillBrush);
      Ellipse(dc, 1, 1, 31, 31);
      glyph = "X";
      glyphColour = RGB(255, 255, 255);
      break;
    case 32514:  // question
    case 32516:  // asterisk (information)
      fillBrush = brush(RGB(255, 255, 255));
      SelectObject(dc, fillBrush);
      Ellipse(dc, 1, 1, 31, 31);
      glyph = id == 32514 ? "?" : "i";
      glyphColour = RGB(0, 0, 255);
      break;
    case 32515: {  // exclamation: a yellow warning triangle
      fillBrush = brush(RGB(255, 255, 0));
      SelectObject(dc, fillBrush);
      POINT tri[3] = {{16, 1}, {31, 30}, {1, 30}};
      Polygon(dc, tri, 3);
      glyph = "!";
      break;
    }
    // Within the range loadIconOrCursor passes on, this is 32512. The glyph stays empty, so the
    // TextOut below draws nothing on the window.
    default: {  // application: a small window
      fillBrush = brush(RGB(255, 255, 255));
      SelectObject(dc, fillBrush);
      Rectangle(dc, 2, 4, 30, 28);
      RECT title{3, 5, 29, 10};
      FillRect(dc, &title, HBRUSH(COLOR_ACTIVECAPTION + 1));
      break;
    }
  }
  SetTextColor(dc, glyphColour);
  TextOut(dc, 16, id == 32515 ? 6 : 3, glyph, -1);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldFont);
  DeleteObject(font);
  // The bitmap has to leave the context before the DeleteObject further down, which refuses a
  // bitmap that is still selected.
  SelectObject(dc, oldBm);
  if (fillBrush) DeleteObject(fillBrush);
  DeleteDC(dc);
  auto* b = gdiObjectAs<BitmapObject>(bm, GdiKind::Bitmap);
  Picture p;
  p.width = p.height = 32;
  // The pixels are copied, so the picture outlives the bitmap deleted below.
  p.pixels = b->surface.pixels;
  p.transparent.assign(p.pixels.size(), 0);
  p.invert.assign(p.pixels.size(), 0);
  for (size_t i = 0; i < p.pixels.size(); ++i)
    if (p.pixels[i] == key) p.transparent[i] = 1;
  DeleteObject(bm);
  HICON icon = iconFromPicture(p, false);
  if (auto* o = gdiObjectAs<IconObject>(icon, GdiKind::Icon)) {
    // destroyIcon reports success for a stock icon but keeps it, so one caller destroying this
    // shared handle does not take it from the others.
    o->stock = true;
    o->standardId = id;
  }
  return icon;
}

// The cursor's pixels are all transparent, so DrawIcon changes nothing with it; standardId tells
// one standard cursor from another.
HICON standardCursor(int id) {
  auto c = std::make_unique<IconObject>();
  c->image.resize(32, 32, 0);
  c->transparent.assign(32 * 32, 1);
  c->invert.assign(32 * 32, 0);
  c->cursor = true;
  c->standardId = id;
  c->stock = true;
  return addGdiObject(std::move(c));
}

// Null both when the resource is missing and when its text does not parse; the parser's message
// goes no further than this function.
std::optional<Picture> loadPicture(LPCSTR name) {
  std::string_view data;
  if (!findResource("pictures", name, data)) return std::nullopt;
  std::string error;
  return parsePicture(data, error);
}

// Gives repeated loads of one name the same handle. A null instance with a numeric name asks for a
// standard shape; anything else is looked up among the picture resources, whatever the instance.
HICON loadIconOrCursor(HINSTANCE inst, LPCSTR name, bool cursor) {
  static std::map<std::pair<std::string, bool>, HICON> cache;
  bool standard = !inst && IS_INTRESOURCE(name);
  std::string key = (standard ? "std:" : "") + lowerName(resourceName(name).c_str());
  // A cached handle counts only while its object still exists. The cursor flag is part of the key
  // because one name can be loaded both as an icon and as a cursor.
  if (auto it = cache.find({key, cursor}); it != cache.end() && gdiObject(it->second)) return it->second;
  HICON h = 0;
  if (standard) {
    int id = int(uintptr_t(name));
    // A number outside the range for its sort leaves h at 0: 32600 gives a cursor but no icon.
    if (cursor && id >= 32512 && id <= 32645) h = standardCursor(id);
    else if (!cursor && id >= 32512 && id <= 32516) h = drawStandardIcon(id);
  } else if (auto p = loadPicture(name)) {
    h = iconFromPicture(*p, cursor);
    if (auto* o = gdiObjectAs<IconObject>(h, GdiKind::Icon)) {
      o->stock = true;  // shared by every caller, as loaded resources are
      o->name = key;
    }
  }
  // Failures are not cached, so the next call tries again.
  if (h) cache[{key, cursor}] = h;
  return h;
}

}  // namespace
}  // namespace kx

using namespace kx;

// Each call parses the resource again and makes a new bitmap, which the caller may delete; nothing
// is shared as it is with icons.
HBITMAP WINAPI LoadBitmap(HINSTANCE, LPCSTR name) {
  auto p = loadPicture(name);
  return p ? bitmapFromPicture(*p) : 0;
}

HICON WINAPI LoadIcon(HINSTANCE inst, LPCSTR name) { return loadIconOrCursor(inst, name, false); }

HCURSOR WINAPI LoadCursor(HINSTANCE inst, LPCSTR name) { return loadIconOrCursor(inst, name, true); }

BOOL WINAPI DrawIcon(HDC hdc, int x, int y, HICON icon) {
  DeviceContext* dc = deviceContext(hdc);
  auto* ic = gdiObjectAs<IconObject>(icon, GdiKind::Icon);
  if (!dc || !ic) return FALSE;
  // A context with no surface has nothing to paint, which counts as success.
  if (!dc->target) return TRUE;
  POINT o = dc->toTarget(x, y);
  Region clip = dc->clip();
  // Keeps row() and the column index inside the surface even when the icon hangs over an edge or
  // the clip is larger than the target.
  clip.intersect(dc->target->bounds());
  const Surface& img = ic->image;
  for (int j = 0; j < img.height; ++j)
    for (int i = 0; i < img.width; ++i) {
      size_t at = size_t(j) * size_t(img.width) + size_t(i);
      if (ic->transparent[at] || !clip.contains(o.x + i, o.y + j)) continue;
      uint32_t& d = dc->target->row(o.y + j)[o.x + i];
      // The exclusive or flips the 24 colour bits and leaves the top byte alone: 0x123456 becomes
      // 0xEDCBA9, and drawing the icon again at the same place restores it.
      d = ic->invert[at] ? d ^ 0xFFFFFF : img.pixels[at];
    }
  surfaceTouched(*dc);
  return TRUE;
}

BOOL WINAPI DestroyIcon(HICON icon) { return destroyIcon(icon); }

BOOL WINAPI DestroyCursor(HCURSOR cursor) { return destroyIcon(cursor); }

HICON WINAPI CopyIcon(HINSTANCE, HICON icon) {
  auto* ic = gdiObjectAs<IconObject>(icon, GdiKind::Icon);
  if (!ic) return 0;
  auto copy = std::make_unique<IconObject>(*ic);
  // The copy belongs to the caller even when the source was a shared icon, so destroyIcon really
  // frees it.
  copy->stock = false;
  return addGdiObject(std::move(copy));
}

HCURSOR WINAPI CreateCursor(HINSTANCE, int hotX, int hotY, int width, int height,
                            const void* andMask, const void* xorMask) {
  if (width <= 0 || height <= 0 || width > 256 || height > 256 || !andMask || !xorMask) return 0;
  auto c = std::make_unique<IconObject>();
  c->cursor = true;
  c->hotspot = POINT{hotX, hotY};
  c->image.resize(width, height, 0);
  c->transparent.assign(size_t(width) * size_t(height), 0);
  c->invert.assign(size_t(width) * size_t(height), 0);
  // Mask rows are padded to 16 bits: a width of 17 gives 32 / 16 * 2 = 4 bytes a row.
  int stride = ((width + 15) / 16) * 2;
  const auto* a = static_cast<const BYTE*>(andMask);
  const auto* x = static_cast<const BYTE*>(xorMask);
  // AND 1 and XOR 0 keeps the screen, AND 1 and XOR 1 inverts it; AND 0 paints the XOR colour.
  for (int j = 0; j < height; ++j)
    for (int i = 0; i < width; ++i) {
      // The leftmost pixel is the highest bit: for i = 10 this tests byte 1 of the row with 0x80
      // >> 2 = 0x20.
      bool andBit = a[j * stride + i / 8] & (0x80 >> (i % 8));
      bool xorBit = x[j * stride + i / 8] & (0x80 >> (i % 8));
      size_t at = size_t(j) * size_t(width) + size_t(i);
      if (andBit) {
        // Exactly one of the two flags is set here, and the image pixel stays 0 because DrawIcon
        // does not read it in either case.
        c->transparent[at] = !xorBit;
        c->invert[at] = xorBit;
      } else {
        c->image.pixels[at] = xorBit ? 0xFFFFFF : 0;
      }
    }
  return addGdiObject(std::move(c));
}
