// GDI services: device contexts, pens, brushes, fonts, text, bitmaps, regions and raster operations.
// Colours are COLORREF (0x00BBGGRR); every device is 24-bit colour with 96 pixels an inch.
#pragma once

#include "platform/windef.h"

// Stock objects
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16
// The index is one of the constants above. Fresh contexts start with three of these objects: the
// black pen, the white brush and the system font.
HGDIOBJ WINAPI GetStockObject(int index);

// Objects
HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ object);
BOOL WINAPI DeleteObject(HGDIOBJ object);
int WINAPI GetObject(HGDIOBJ object, int size, LPVOID buffer);
BOOL WINAPI UnrealizeObject(HGDIOBJ object);

// Pens
#define PS_SOLID 0
// The four broken styles show only on pens one pixel wide. A wider pen with any of them draws an
// unbroken line.
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
// A pen of this style draws no line and no outline. A filled shape then also stops one pixel short
// on its right and bottom sides.
#define PS_NULL 5
#define PS_INSIDEFRAME 6
struct LOGPEN {
  UINT lopnStyle;
  POINT lopnWidth;
  COLORREF lopnColor;
};
HPEN WINAPI CreatePen(int style, int width, COLORREF colour);
HPEN WINAPI CreatePenIndirect(const LOGPEN* pen);

// Brushes
#define BS_SOLID 0
// Shapes, FillRect and FrameRect leave the pixels alone when the brush has this style.
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2
#define BS_PATTERN 3
#define HS_HORIZONTAL 0
#define HS_VERTICAL 1
// Hatches repeat in cells of 8 by 8 pixels. This one runs down to the right, the next one up to
// the right.
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
#define HS_DIAGCROSS 5
struct LOGBRUSH {
  UINT lbStyle;
  COLORREF lbColor;
  // One of the HS_ values; it counts only for BS_HATCHED. A hatch value outside the list is drawn
  // as HS_DIAGCROSS.
  int lbHatch;
};
HBRUSH WINAPI CreateSolidBrush(COLORREF colour);
HBRUSH WINAPI CreateHatchBrush(int hatch, COLORREF colour);
HBRUSH WINAPI CreatePatternBrush(HBITMAP bitmap);
HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH* brush);
// A brush of a system colour that follows changes of that colour; not to be deleted.
HBRUSH WINAPI GetSysColorBrush(int index);

// Fonts
#define LF_FACESIZE 32
#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_EXTRALIGHT 200
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_EXTRABOLD 800
#define FW_HEAVY 900
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define OEM_CHARSET 255
#define OUT_DEFAULT_PRECIS 0
#define OUT_STRING_PRECIS 1
#define OUT_CHARACTER_PRECIS 2
#define OUT_STROKE_PRECIS 3
#define OUT_TT_PRECIS 4
#define OUT_DEVICE_PRECIS 5
#define OUT_RASTER_PRECIS 6
#define OUT_TT_ONLY_PRECIS 7
#define CLIP_DEFAULT_PRECIS 0
#define CLIP_CHARACTER_PRECIS 1
#define CLIP_STROKE_PRECIS 2
#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
// The family sits in the high four bits and the pitch in the low ones, so one value of each can be
// or-ed into lfPitchAndFamily: FF_SWISS with VARIABLE_PITCH gives 0x22.
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30
#define FF_SCRIPT 0x40
#define FF_DECORATIVE 0x50
#define TMPF_FIXED_PITCH 0x01
#define TMPF_TRUETYPE 0x04

struct LOGFONT {
  int lfHeight;  // > 0: cell height, < 0: character height, 0: the default size
  int lfWidth;
  int lfEscapement;
  int lfOrientation;
  int lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  // Holds 31 characters and the closing null.
  char lfFaceName[LF_FACESIZE];
};
typedef LOGFONT* LPLOGFONT;

struct TEXTMETRIC {
  int tmHeight;
  int tmAscent;
  int tmDescent;
  int tmInternalLeading;
  int tmExternalLeading;
  int tmAveCharWidth;
  int tmMaxCharWidth;
  int tmWeight;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmFirstChar;
  BYTE tmLastChar;
  BYTE tmDefaultChar;
  BYTE tmBreakChar;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
  int tmOverhang;
  int tmDigitizedAspectX;
  int tmDigitizedAspectY;
};
typedef TEXTMETRIC* LPTEXTMETRIC;

HFONT WINAPI CreateFont(int height, int width, int escapement, int orientation, int weight,
                        BYTE italic, BYTE underline, BYTE strikeOut, BYTE charSet,
                        BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                        BYTE pitchAndFamily, LPCSTR faceName);
HFONT WINAPI CreateFontIndirect(const LOGFONT* font);
BOOL WINAPI GetTextMetrics(HDC hdc, LPTEXTMETRIC metrics);
int WINAPI GetTextFace(HDC hdc, int size, LPSTR faceName);
// The host font file a logical font was matched to (for tests and diagnostics).
int WINAPI KxGetFontFile(HFONT font, LPSTR buffer, int bufferSize);

// Text
#define TRANSPARENT 1
#define OPAQUE 2
#define TA_NOUPDATECP 0x0000
#define TA_UPDATECP 0x0001
#define TA_LEFT 0x0000
#define TA_RIGHT 0x0002
// This value contains the TA_RIGHT bit, as TA_BASELINE contains TA_BOTTOM. Mask with the widest
// value and compare: testing TA_RIGHT alone would also accept centred text.
#define TA_CENTER 0x0006
#define TA_TOP 0x0000
#define TA_BOTTOM 0x0008
#define TA_BASELINE 0x0018
#define ETO_GRAYED 0x0001
#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004
COLORREF WINAPI SetTextColor(HDC hdc, COLORREF colour);
COLORREF WINAPI GetTextColor(HDC hdc);
COLORREF WINAPI SetBkColor(HDC hdc, COLORREF colour);
COLORREF WINAPI GetBkColor(HDC hdc);
int WINAPI SetBkMode(HDC hdc, int mode);
int WINAPI GetBkMode(HDC hdc);
UINT WINAPI SetTextAlign(HDC hdc, UINT align);
UINT WINAPI GetTextAlign(HDC hdc);
int WINAPI SetTextCharacterExtra(HDC hdc, int extra);
BOOL WINAPI TextOut(HDC hdc, int x, int y, LPCSTR text, int count);
BOOL WINAPI ExtTextOut(HDC hdc, int x, int y, UINT options, LPCRECT rect, LPCSTR text, UINT count,
                       const int* dx);
// Width in the low word, height in the high word.
DWORD WINAPI GetTextExtent(HDC hdc, LPCSTR text, int count);
BOOL WINAPI GetTextExtentPoint(HDC hdc, LPCSTR text, int count, SIZE* size);
BOOL WINAPI GetCharWidth(HDC hdc, UINT first, UINT last, int* widths);

// Device contexts
HDC WINAPI CreateCompatibleDC(HDC hdc);
// Refuses a window's context and returns FALSE for it, since those end by being released. An
// object of the caller's that is still selected is not deleted, bitmaps included.
BOOL WINAPI DeleteDC(HDC hdc);
// Without a device name, or with the driver DISPLAY in any letter case, this is the same as
// CreateIC.
HDC WINAPI CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* initData);
HDC WINAPI CreateIC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* initData);
// Returns the new depth of the context's stack of saved states, starting at 1, or 0 for a bad
// handle. That number can be given to RestoreDC later.
int WINAPI SaveDC(HDC hdc);
// A positive number names a level returned by SaveDC, a negative one counts back from the latest,
// so -1 undoes the last SaveDC. The level restored and those above it are dropped, and 0 is
// refused. The selected bitmap is not part of the saved state.
BOOL WINAPI RestoreDC(HDC hdc, int saved);
// This and VERTSIZE are in millimetres, HORZRES and VERTRES in pixels.
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMCOLORS 24
#define ASPECTX 40
#define ASPECTY 42
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define RASTERCAPS 38
#define RC_BITBLT 0x0001
#define RC_STRETCHBLT 0x0800
// For anything but a printer the answers describe the screen, even when the handle is null or bad.
// An unknown index gives 0.
int WINAPI GetDeviceCaps(HDC hdc, int index);

// Printing. CreateDC for a printer the print dialogs name gives a context whose pages become a PDF
// at 300 dots an inch on the system's paper (A4 unless it says otherwise), drawn in a monospace
// printer font; a PDF printer writes the file, a queue ("lp:NAME" port) gets it through lp.
struct DOCINFO {
  int cbSize;
  LPCSTR lpszDocName;
  // Both strings are plain pointers, so the caller owns the text.
  LPCSTR lpszOutput;  // a file to write instead of the printer's own destination
};
typedef BOOL (*ABORTPROC)(HDC hdc, int error);
#define SP_ERROR (-1)
#define SP_APPABORT (-2)
#define SP_USERABORT (-3)
#define SP_OUTOFDISK (-4)
int WINAPI StartDoc(HDC hdc, const DOCINFO* info);
int WINAPI EndDoc(HDC hdc);
int WINAPI AbortDoc(HDC hdc);
int WINAPI StartPage(HDC hdc);
int WINAPI EndPage(HDC hdc);
int WINAPI SetAbortProc(HDC hdc, ABORTPROC proc);

// Coordinates
#define MM_TEXT 1
// The mode passed in is ignored: one logical unit is one pixel, and the answer is MM_TEXT, or 0
// for a bad handle.
int WINAPI SetMapMode(HDC hdc, int mode);
int WINAPI GetMapMode(HDC hdc);
// The functions that set, move or read an origin pack a point into a DWORD, x in the low word and
// y in the high one. Each part is cut to 16 bits, so a negative one must be read back as a signed
// 16-bit number. The setters return the origin as it was before the call.
DWORD WINAPI SetWindowOrg(HDC hdc, int x, int y);
DWORD WINAPI GetWindowOrg(HDC hdc);
DWORD WINAPI SetViewportOrg(HDC hdc, int x, int y);
DWORD WINAPI GetViewportOrg(HDC hdc);
DWORD WINAPI OffsetViewportOrg(HDC hdc, int dx, int dy);
// Converts the points in place. Device coordinates here count from the context's own origin, not
// from the corner of the surface it draws on.
BOOL WINAPI DPtoLP(HDC hdc, LPPOINT points, int count);
BOOL WINAPI LPtoDP(HDC hdc, LPPOINT points, int count);

// Clipping and regions
#define ERROR 0
// The clip functions return the kind of region that is left after the change, with ERROR, which is
// 0, for a bad handle.
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5
HRGN WINAPI CreateRectRgn(int left, int top, int right, int bottom);
HRGN WINAPI CreateRectRgnIndirect(LPCRECT rect);
void WINAPI SetRectRgn(HRGN region, int left, int top, int right, int bottom);
int WINAPI CombineRgn(HRGN dest, HRGN a, HRGN b, int mode);
BOOL WINAPI PtInRegion(HRGN region, int x, int y);
int WINAPI GetRgnBox(HRGN region, LPRECT rect);
int WINAPI OffsetRgn(HRGN region, int dx, int dy);
// Takes a copy of the region, in device coordinates, so the caller still owns the handle and may
// delete it. A null region removes the clip set by the program.
int WINAPI SelectClipRgn(HDC hdc, HRGN region);
// This rectangle and the one of ExcludeClipRect are in logical coordinates, unlike the region of
// SelectClipRgn. Both can only narrow the clip that is in force.
int WINAPI IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
int WINAPI ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
int WINAPI GetClipBox(HDC hdc, LPRECT rect);
BOOL WINAPI PtVisible(HDC hdc, int x, int y);
BOOL WINAPI RectVisible(HDC hdc, LPCRECT rect);
BOOL WINAPI FillRgn(HDC hdc, HRGN region, HBRUSH brush);
BOOL WINAPI PaintRgn(HDC hdc, HRGN region);

// Lines and shapes
#define R2_BLACK 1
// A mode less one is a four-bit table of results, one bit for each pairing of pen bit and
// destination bit, so these numbers must not be rearranged. R2_XORPEN is 7, and 6 is binary 0110:
// set where exactly one of the two is set.
#define R2_NOTMERGEPEN 2
#define R2_MASKNOTPEN 3
#define R2_NOTCOPYPEN 4
#define R2_MASKPENNOT 5
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOTMASKPEN 8
#define R2_MASKPEN 9
#define R2_NOTXORPEN 10
#define R2_NOP 11
#define R2_MERGENOTPEN 12
#define R2_COPYPEN 13
#define R2_MERGEPENNOT 14
#define R2_MERGEPEN 15
#define R2_WHITE 16
int WINAPI SetROP2(HDC hdc, int mode);
int WINAPI GetROP2(HDC hdc);
DWORD WINAPI MoveTo(HDC hdc, int x, int y);
BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT previous);
// Draws from the current position up to, but not including, the end point, then makes that point
// the current position.
BOOL WINAPI LineTo(HDC hdc, int x, int y);
// Needs at least two points and neither uses nor moves the current position. The last point stays
// undrawn, as with LineTo.
BOOL WINAPI Polyline(HDC hdc, const POINT* points, int count);
// Closes the figure itself, so the first point need not be repeated at the end.
BOOL WINAPI Polygon(HDC hdc, const POINT* points, int count);
BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom);
BOOL WINAPI RoundRect(HDC hdc, int left, int top, int right, int bottom, int ellipseWidth,
                      int ellipseHeight);
BOOL WINAPI Ellipse(HDC hdc, int left, int top, int right, int bottom);
// Returns the colour really stored, which is black or white on a monochrome context, or
// CLR_INVALID where the point cannot be reached. The drawing mode of SetROP2 is not applied.
COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF colour);
COLORREF WINAPI GetPixel(HDC hdc, int x, int y);
COLORREF WINAPI GetNearestColor(HDC hdc, COLORREF colour);
// The top byte of a COLORREF is zero, so this value cannot be mistaken for a colour.
#define CLR_INVALID 0xFFFFFFFF

// Bitmaps and raster operations (ternary codes over pattern, source and destination)
#define SRCCOPY 0x00CC0020L
// Bits 16 to 23 are the table of results, and drawing looks at no other bits of the code. Here
// they are 0xEE, set in the six cases where source or destination is set.
#define SRCPAINT 0x00EE0086L
#define SRCAND 0x008800C6L
#define SRCINVERT 0x00660046L
#define SRCERASE 0x00440328L
#define NOTSRCCOPY 0x00330008L
#define NOTSRCERASE 0x001100A6L
#define MERGECOPY 0x00C000CAL
#define MERGEPAINT 0x00BB0226L
#define PATCOPY 0x00F00021L
#define PATPAINT 0x00FB0A09L
#define PATINVERT 0x005A0049L
// The table 0x55 depends on neither pattern nor source, so BitBlt accepts a null source context
// with it.
#define DSTINVERT 0x00550009L
#define BLACKNESS 0x00000042L
#define WHITENESS 0x00FF0062L
#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
struct BITMAP {
  int bmType;
  int bmWidth;
  int bmHeight;
  int bmWidthBytes;
  BYTE bmPlanes;
  BYTE bmBitsPixel;
  LPVOID bmBits;
};
HBITMAP WINAPI CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int width, int height);
HBITMAP WINAPI LoadBitmap(HINSTANCE inst, LPCSTR name);
BOOL WINAPI PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop);
BOOL WINAPI BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY,
                   DWORD rop);
// A destination size of zero fails, and so does a source size of zero when the operation reads the
// source. The image is mirrored along an axis when just one of its two sizes is negative.
BOOL WINAPI StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY,
                       int srcWidth, int srcHeight, DWORD rop);
int WINAPI SetStretchBltMode(HDC hdc, int mode);
// The pixels of a bitmap as 0x00RRGGBB values, row by row from the top; returns the count copied.
LONG WINAPI KxGetBitmapPixels(HBITMAP bitmap, DWORD* pixels, LONG count);
// Writes the pixels of a device context's rectangle (a window, a memory bitmap) as a PNG file.
BOOL WINAPI KxSavePng(HDC hdc, LPCRECT rect, LPCSTR hostPath);
