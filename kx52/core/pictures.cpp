/*
 * Draws icon and bitmap resources and copies bitmaps between device contexts. The bitmap routines
 * end in Blit, which selects the picture into a temporary memory context and chooses a plain or a
 * stretched copy by size. Resources that cannot be loaded are reported against frameWindow. A
 * bitmap loaded here is deleted here, while one passed in stays the caller's.
 */
#include "kx52/core/pictures.h"

#include "kx52/core/messages.h"
#include "kx52/core/records.h"
#include "platform/gdi.h"
#include "platform/user.h"

namespace {

constexpr int kCannotLoadIcon = 103;
constexpr int kCannotLoadBitmap = 104;

SIZE BitmapSize(HBITMAP bitmap) {
  BITMAP info{};
  GetObject(bitmap, sizeof info, &info);
  return {info.bmWidth, info.bmHeight};
}

// Copies the whole bitmap into the destination rectangle, stretching it when the sizes differ.
void Blit(HDC dc, HBITMAP bitmap, int x, int y, int width, int height) {
  SIZE size = BitmapSize(bitmap);
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(source, bitmap);
  if (size.cx == width && size.cy == height)
    BitBlt(dc, x, y, width, height, source, 0, 0, SRCCOPY);
  else
    StretchBlt(dc, x, y, width, height, source, 0, 0, size.cx, size.cy, SRCCOPY);
  // The bitmap must be out of the context before the context is deleted; the caller can then
  // select or delete it.
  SelectObject(source, old);
  DeleteDC(source);
}

}  // namespace

BOOL DrawIconResource(HDC dc, LPCSTR name) {
  HICON icon = LoadIcon(0, name);
  if (!icon) {
    ReportStringError(frameWindow, kCannotLoadIcon, name, MB_OK);
    return FALSE;
  }
  DrawIcon(dc, 0, 0, icon);
  return TRUE;
}

BOOL PaintBitmapResource(HDC dc, LPCSTR name, const RECT& area) {
  HBITMAP bitmap = LoadBitmap(0, name);
  if (!bitmap) {
    ReportStringError(frameWindow, kCannotLoadBitmap, name, MB_OK);
    return FALSE;
  }
  if (GetDeviceCaps(dc, RASTERCAPS) & RC_BITBLT)
    DrawBitmapStretched(dc, bitmap, area);
  DeleteObject(bitmap);
  return TRUE;
}

void DrawBitmapAt(HDC dc, HBITMAP bitmap, int x, int y) {
  SIZE size = BitmapSize(bitmap);
  Blit(dc, bitmap, x, y, size.cx, size.cy);
}

void DrawBitmapStretched(HDC dc, HBITMAP bitmap, const RECT& area) {
  Blit(dc, bitmap, area.left, area.top, area.right - area.left, area.bottom - area.top);
}

void DrawBitmapToHeight(HDC dc, HBITMAP bitmap, const RECT& area) {
  SIZE size = BitmapSize(bitmap);
  if (size.cy <= 0) return;
  int height = area.bottom - area.top;
  // A 32 by 16 picture drawn 48 high becomes 32 * 48 / 16 = 96 wide, whatever the rectangle's
  // width.
  Blit(dc, bitmap, area.left, area.top, size.cx * height / size.cy, height);
}

HBITMAP ResizedBitmap(HBITMAP bitmap, int width, int height) {
  HDC screen = GetDC(0);
  // Made from the screen's context because a new memory context holds a monochrome bitmap and
  // would give a monochrome copy.
  HBITMAP copy = CreateCompatibleBitmap(screen, width, height);
  if (copy) {
    HDC target = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(target, copy);
    Blit(target, bitmap, 0, 0, width, height);
    SelectObject(target, old);
    DeleteDC(target);
  }
  ReleaseDC(0, screen);
  return copy;
}
