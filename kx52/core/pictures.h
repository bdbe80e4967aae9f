// Drawing the program's pictures: icon and bitmap resources by name, bitmaps copied, stretched and
// resized. A missing resource is reported with its name (strings 103 and 104).
#pragma once

#include "platform/windef.h"

// Draws an icon resource at the origin of the device context. FALSE when it is missing.
BOOL DrawIconResource(HDC dc, LPCSTR name);
// Copies a bitmap resource into the rectangle, stretched to fill it. FALSE when it is missing;
// nothing is drawn on a device that cannot copy bitmaps.
BOOL PaintBitmapResource(HDC dc, LPCSTR name, const RECT& area);
// Copies a bitmap at its own size with its top left corner at (x, y).
void DrawBitmapAt(HDC dc, HBITMAP bitmap, int x, int y);
// Stretches a bitmap to fill the rectangle.
void DrawBitmapStretched(HDC dc, HBITMAP bitmap, const RECT& area);
// Stretches a bitmap to the rectangle's height, keeping its proportions, from the rectangle's left.
void DrawBitmapToHeight(HDC dc, HBITMAP bitmap, const RECT& area);
// A new bitmap holding the picture stretched to the given size; 0 when it cannot be made.
HBITMAP ResizedBitmap(HBITMAP bitmap, int width, int height);
