// Text: drawing, extents, metrics, tab stops and formatted text in rectangles.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/font.h"
#include "platform/gdi/objects.h"
#include "platform/user.h"

namespace kx {
namespace {

// A negative count means zero-terminated text. Otherwise count is an upper limit and an earlier
// zero byte ends the text, so "abc" with a count of 10 gives three bytes.
std::string_view textOf(LPCSTR text, int count) {
  if (!text) return {};
  return count < 0 ? std::string_view(text) : std::string_view(text, strnlen(text, size_t(count)));
}

// The extra spacing follows the last glyph too: three glyphs of advance 7 with an extra of 2
// measure 27. drawRun advances by the same sum, which keeps backgrounds and alignment in step with
// the glyphs.
int runWidth(const DeviceContext& dc, std::string_view s) {
  FontFace& f = contextFace(dc);
  int w = 0;
  for (size_t i = 0; i < s.size();) w += f.glyph(nextCodepoint(s, i)).advance + dc.s.charExtra;
  return w;
}

// Draws a run with its reference point (left, baseline) in target coordinates.
int drawRun(DeviceContext& dc, int x, int baseline, std::string_view s, const Region& clip,
            const int* dx, uint32_t colour) {
  FontFace& f = contextFace(dc);
  int start = x;
  int k = 0;
  bool drew = false;
  // nextCodepoint moves i, while k counts code points; dx therefore needs one entry per code
  // point, not per byte.
  for (size_t i = 0; i < s.size(); ++k) {
    const Glyph& g = f.glyph(nextCodepoint(s, i));
    int gx = x + g.left, gy = baseline - g.top;
    RECT box{gx, gy, gx + g.width, gy + g.height};
    // The clip must already lie within the target, as drawClip ensures, because rows are indexed
    // without a check. Its rectangles must not overlap either, or partly covered pixels would be
    // blended twice.
    for (const RECT& c : clip.rects()) {
      RECT r = rectIntersect(c, box);
      for (int yy = r.top; yy < r.bottom; ++yy) {
        uint32_t* row = dc.target->row(yy);
        const uint8_t* cov = g.coverage.data() + size_t(yy - gy) * g.width;
        for (int xx = r.left; xx < r.right; ++xx) {
          uint8_t a = cov[xx - gx];
          if (a == 0) continue;
          drew = true;
          if (a == 255) {
            row[xx] = colour;
            continue;
          }
          uint32_t d = row[xx], out = 0;
          // Each 8-bit channel is mixed by coverage: 200 over 100 at coverage 51 gives (200*51 +
          // 100*204) / 255 = 120.
          for (int sh = 0; sh <= 16; sh += 8) {
            uint32_t dc8 = (d >> sh) & 0xFF, sc8 = (colour >> sh) & 0xFF;
            out |= ((sc8 * a + dc8 * (255 - a)) / 255) << sh;
          }
          row[xx] = out;
        }
      }
    }
    x += dx ? dx[k] : g.advance + dc.s.charExtra;
  }
  if (drew) surfaceTouched(dc);
  return x - start;
}

// Takes r in target coordinates. An empty intersection comes back as zeros, so its row loop does
// not run and the target is not accessed; a context without a target is harmless here because
// drawClip gave it an empty clip.
void fillSolid(DeviceContext& dc, const Region& clip, RECT r, uint32_t colour) {
  bool any = false;
  for (const RECT& c : clip.rects()) {
    RECT i = rectIntersect(c, r);
    for (int y = i.top; y < i.bottom; ++y) {
      uint32_t* row = dc.target->row(y);
      std::fill(row + i.left, row + i.right, colour);
      any = true;
    }
  }
  if (any) surfaceTouched(dc);
}

// Combines the context's clip with the target's bounds and an optional rectangle in target
// coordinates. The drawing helpers depend on this for their memory bounds.
Region drawClip(const DeviceContext& dc, const RECT* extra) {
  Region clip = dc.clip();
  if (dc.target) clip.intersect(dc.target->bounds());
  else clip.clear();
  if (extra) clip.intersect(*extra);
  return clip;
}

// Monochrome contexts get pure black or white by weighted brightness: full green gives 255*59/100
// = 150 and becomes white, full red gives 76 and becomes black.
uint32_t pixelFor(const DeviceContext& dc, COLORREF c) {
  uint32_t p = toPixel(c);
  if (!dc.mono()) return p;
  int lum = (GetRValue(c) * 30 + GetGValue(c) * 59 + GetBValue(c) * 11) / 100;
  return lum >= 128 ? 0xFFFFFF : 0;
}

// Draws text at a logical point with the context's alignment, colours and mode.
int textOut(DeviceContext& dc, int x, int y, std::string_view s, UINT options, const RECT* rect,
            const int* dx) {
  FontFace& f = contextFace(dc);
  const LOGFONT& lf = contextLogFont(dc);
  int width = 0;
  // With explicit spacing the width is the sum of the caller's distances, and charExtra plays no
  // part. The code points are counted first to know how many entries of dx may be read.
  if (dx) {
    size_t n = 0;
    for (size_t i = 0; i < s.size(); ++n) nextCodepoint(s, i);
    for (size_t k = 0; k < n; ++k) width += dx[k];
  } else {
    width = runWidth(dc, s);
  }
  // In this mode the caller's point is ignored and the text starts at the current position, which
  // is moved on by the width at the end.
  if (dc.s.textAlign & TA_UPDATECP) {
    x = dc.s.position.x;
    y = dc.s.position.y;
  }
  POINT p = dc.toTarget(x, y);
  // TA_CENTER includes the bit of TA_RIGHT, as TA_BASELINE includes that of TA_BOTTOM, so the
  // masked value is compared whole rather than tested bit by bit.
  UINT h = dc.s.textAlign & TA_CENTER;
  if (h == TA_RIGHT) p.x -= width;
  else if (h == TA_CENTER) p.x -= width / 2;
  UINT v = dc.s.textAlign & TA_BASELINE;
  int baseline = v == TA_BASELINE ? p.y : v == TA_BOTTOM ? p.y - f.descent : p.y + f.ascent;
  std::optional<RECT> clipRect;
  if (rect && (options & ETO_CLIPPED)) clipRect = dc.toTarget(*rect);
  Region clip = drawClip(dc, clipRect ? &*clipRect : nullptr);
  // Backgrounds go down before the glyphs, which are blended against what is already there. An
  // opaque rectangle replaces the fill behind the text, even in OPAQUE mode.
  if (rect && (options & ETO_OPAQUE))
    fillSolid(dc, drawClip(dc, nullptr), dc.toTarget(*rect), pixelFor(dc, dc.s.bkColour));
  else if (dc.s.bkMode == OPAQUE)
    fillSolid(dc, clip, RECT{p.x, baseline - f.ascent, p.x + width, baseline + f.descent},
              pixelFor(dc, dc.s.bkColour));
  // A printing context hands over the string itself instead of glyph pixels, but still has to
  // advance the current position.
  if (dc.printer) {
    printerText(dc, p.x, baseline, s);
    if (dc.s.textAlign & TA_UPDATECP) dc.s.position.x = x + width;
    return width;
  }
  uint32_t colour = pixelFor(dc, dc.s.textColour);
  drawRun(dc, p.x, baseline, s, clip, dx, colour);
  int thick = std::max(1, f.height / 14);
  if (lf.lfUnderline)
    fillSolid(dc, clip, RECT{p.x, baseline + 1, p.x + width, baseline + 1 + thick}, colour);
  if (lf.lfStrikeOut) {
    int sy = baseline - f.ascent / 3;
    fillSolid(dc, clip, RECT{p.x, sy, p.x + width, sy + thick}, colour);
  }
  if (dc.s.textAlign & TA_UPDATECP) dc.s.position.x = x + width;
  return width;
}

// Tab stops: none means every eight average characters, one value means every that many pixels.
int nextTab(const DeviceContext& dc, int pos, int count, const int* stops, int origin) {
  // Positions are measured from origin. A position already on a stop moves to the next one: with a
  // step of 16, both 20 and 31 go to 32, and 32 goes to 48.
  int rel = pos - origin;
  if (count <= 0 || !stops) {
    int step = std::max(1, contextFace(dc).aveCharWidth * 8);
    return origin + (rel / step + 1) * step;
  }
  if (count == 1) {
    int step = std::max(1, stops[0]);
    return origin + (rel / step + 1) * step;
  }
  // The first larger stop wins, so the list is expected in ascending order. Past the last stop a
  // tab is as wide as a space.
  for (int i = 0; i < count; ++i)
    if (stops[i] > rel) return origin + stops[i];
  return pos + runWidth(dc, " ");
}

// Draws or only measures, with the same walk for both so the results agree. Returns the width in
// the low word and the line height in the high word.
LONG tabbed(DeviceContext& dc, int x, int y, std::string_view s, int count, const int* stops,
            int origin, bool draw) {
  int pos = x;
  size_t start = 0;
  // Runs one step past the end so that the piece after the last tab is handled as well.
  for (size_t i = 0; i <= s.size(); ++i) {
    if (i < s.size() && s[i] != '\t') continue;
    std::string_view piece = s.substr(start, i - start);
    if (draw) {
      UINT saved = dc.s.textAlign;
      // Each piece is placed at pos, so centring, right alignment and the current position must
      // not shift it. The vertical alignment bits stay in force.
      dc.s.textAlign &= ~UINT(TA_UPDATECP | TA_CENTER);
      textOut(dc, pos, y, piece, 0, nullptr, nullptr);
      dc.s.textAlign = saved;
    }
    pos += runWidth(dc, piece);
    if (i < s.size()) {
      int next = nextTab(dc, pos, count, stops, origin);
      // textOut fills only behind its own piece, so the space a tab skips needs its own fill.
      if (draw && dc.s.bkMode == OPAQUE) {
        RECT gap{pos, y, next, y + contextFace(dc).height};
        HBRUSH b = CreateSolidBrush(dc.s.bkColour);
        FillRect(dc.handle, &gap, b);
        DeleteObject(b);
      }
      pos = next;
    }
    start = i + 1;
  }
  return MAKELONG(WORD(pos - x), WORD(contextFace(dc).height));
}

struct Line {
  std::string text;  // without prefix marks
  int underline = -1;  // byte offset of the mnemonic character
};

// "&File" becomes "File" with underline 0, and "A&&B" becomes "A&B" without one. A lone mark at
// the very end stays as text, and with several marks the last one wins.
Line stripPrefix(std::string_view s, bool prefix) {
  Line l;
  for (size_t i = 0; i < s.size(); ++i) {
    if (prefix && s[i] == '&' && i + 1 < s.size()) {
      ++i;
      if (s[i] != '&') l.underline = int(l.text.size());
    }
    l.text.push_back(s[i]);
  }
  return l;
}

}  // namespace
}  // namespace kx

using namespace kx;

// Like the other setters here, returns the previous value so a caller can put it back, as
// GrayString does.
COLORREF WINAPI SetTextColor(HDC hdc, COLORREF colour) {
  DeviceContext* dc = deviceContext(hdc);
  if (!dc) return CLR_INVALID;
  COLORREF old = dc->s.textColour;
  dc->s.textColour = colour;
  return old;
}
COLORREF WINAPI GetTextColor(HDC hdc) {
  DeviceContext* dc = deviceContext(hdc);
  return dc ? dc->s.textColour : CLR_INVALID;
}
COLORREF WINAPI SetBkColor(HDC hdc, COLORREF colour) {
  DeviceContext* dc = deviceContext(hdc);
  if (!dc) return CLR_INVALID;
  COLORREF old = dc->s.bkColour;
  dc->s.bkColour = colour;
  return old;
}
COLORREF WINAPI GetBkColor(HDC hdc) {
  DeviceContext* dc = deviceContext(hdc);
  return dc ? dc->s.bkColour : CLR_INVALID;
}
int WINAPI SetBkMode(HDC hdc, int mode) {
  DeviceContext* dc = deviceContext(hdc);
  // An unknown mode changes nothing; 0 can signal failure because neither valid mode has that
  // value.
  if (!dc || (mode != OPAQUE && mode != TRANSPARENT)) return 0;
  int old = dc->s.bkMode;
  dc->s.bkMode = mode;
  return old;
}
int WINAPI GetBkMode(HDC hdc) {
  DeviceContext* dc = deviceContext(hdc);
  return dc ? dc->s.bkMode : 0;
}
UINT WINAPI SetTextAlign(HDC hdc, UINT align) {
  DeviceContext* dc = deviceContext(hdc);
  if (!dc) return 0;
  UINT old = dc->s.textAlign;
  dc->s.textAlign = align;
  return old;
}
UINT WINAPI GetTextAlign(HDC hdc) {
  DeviceContext* dc = deviceContext(hdc);
  return dc ? dc->s.textAlign : 0;
}
int WINAPI SetTextCharacterExtra(HDC hdc, int extra) {
  DeviceContext* dc = deviceContext(hdc);
  if (!dc) return 0;
  int old = dc->s.charExtra;
  dc->s.charExtra = extra;
  return old;
}

BOOL WINAPI TextOut(HDC hdc, int x, int y, LPCSTR text, int count) {
  DeviceContext* dc = deviceContext(hdc);
  if (!dc || !text) return FALSE;
  textOut(*dc, x, y, textOf(text, count), 0, nullptr, nullptr);
  return TRUE;
}

BOOL WINAPI ExtTextOut(HDC hdc, int x, int y, UINT options, LPCRECT rect, LPCSTR text, UINT count,
                       const int* dx) {
  DeviceContext* dc = deviceContext(hdc);
  if (!dc) return FALSE;
  // Null text is allowed, which lets a caller use ETO_OPAQUE just to fill the rectangle.
  textOut(*dc, x, y, text ? std::string_view(text, strnlen(text, count)) : std::string_view(),
          options, rect, dx);
  return TRUE;
}

BOOL WINAPI GetTextExtentPoint(HDC hdc, LPCSTR text, int count, SIZE* size) {
  DeviceContext* dc = deviceContext(hdc);
  if (!dc || !size) return FALSE;
  size->cx = runWidth(*dc, textOf(text, count));
  // The height is that of one line, whatever line breaks the text contains.
  size->cy = contextFace(*dc).height;
  return TRUE;
}

DWORD WINAPI GetTextExtent(HDC hdc, LPCSTR text, int count) {
  SIZE s{0, 0};
  if (!GetTextExtentPoint(hdc, text, count, &s)) return 0;
  // Each half holds 16 bits, so larger extents need GetTextExtentPoint.
  return DWORD(MAKELONG(WORD(s.cx), WORD(s.cy)));
}

BOOL WINAPI GetCharWidth(HDC hdc, UINT first, UINT last, int* widths) {
  DeviceContext* dc = deviceContext(hdc);
  if (!dc || !widths || last < first) return FALSE;
  FontFace& f = contextFace(*dc);
  // Both ends are included: widths needs last - first + 1 entries. The extra character spacing is
  // not part of these values.
  for (UINT c = first; c <= last; ++c) widths[c - first] = f.glyph(c).advance;
  return TRUE;
}

BOOL WINAPI GetTextMetrics(HDC hdc, LPTEXTMETRIC tm) {
  DeviceContext* dc = deviceContext(hdc);
  if (!dc || !tm) return FALSE;
  FontFace& f = contextFace(*dc);
  const LOGFONT& lf = contextLogFont(*dc);
  *tm = TEXTMETRIC{};
  tm->tmHeight = f.height;
  tm->tmAscent = f.ascent;
  tm->tmDescent = f.descent;
  tm->tmInternalLeading = f.internalLeading;
  tm->tmExternalLeading = 0;
  tm->tmAveCharWidth = f.aveCharWidth;
  tm->tmMaxCharWidth = f.maxCharWidth;
  // A weight of zero in the font description means no preference and is reported as normal.
  tm->tmWeight = lf.lfWeight ? lf.lfWeight : FW_NORMAL;
  tm->tmItalic = lf.lfItalic;
  tm->tmUnderlined = lf.lfUnderline;
  tm->tmStruckOut = lf.lfStrikeOut;
  tm->tmFirstChar = 0x20;
  tm->tmLastChar = 0xFF;
  tm->tmDefaultChar = '?';
  tm->tmBreakChar = ' ';
  // As in the original interface, the low bit set means a variable pitch.
  tm->tmPitchAndFamily = BYTE((f.fixedPitch ? 0 : TMPF_FIXED_PITCH) | TMPF_TRUETYPE |
                              (f.fixedPitch ? FF_MODERN : FF_SWISS));
  tm->tmCharSet = ANSI_CHARSET;
  tm->tmDigitizedAspectX = 96;
  tm->tmDigitizedAspectY = 96;
  return TRUE;
}

int WINAPI GetTextFace(HDC hdc, int size, LPSTR faceName) {
  DeviceContext* dc = deviceContext(hdc);
  if (!dc || !faceName || size <= 0) return 0;
  const LOGFONT& lf = contextLogFont(*dc);
  // One byte of size is kept for the terminator: "Courier New" with a size of 5 returns "Cour" and
  // 4.
  int n = std::min(int(strnlen(lf.lfFaceName, LF_FACESIZE)), size - 1);
  std::memcpy(faceName, lf.lfFaceName, size_t(n));
  faceName[n] = 0;
  return n;
}

LONG WINAPI TabbedTextOut(HDC hdc, int x, int y, LPCSTR text, int count, int tabCount,
                          const int* tabStops, int tabOrigin) {
  DeviceContext* dc = deviceContext(hdc);
  if (!dc || !text) return 0;
  return tabbed(*dc, x, y, textOf(text, count), tabCount, tabStops, tabOrigin, true);
}

DWORD WINAPI GetTabbedTextExtent(HDC hdc, LPCSTR text, int count, int tabCount,
                                 const int* tabStops) {
  DeviceContext* dc = deviceContext(hdc);
  if (!dc || !text) return 0;
  // Measured from position 0 with origin 0, so tab stops count from the start of the text.
  return DWORD(tabbed(*dc, 0, 0, textOf(text, count), tabCount, tabStops, 0, false));
}

// Works in two stages: the text is cut into lines, then these are either measured into rect or
// drawn. The result is the height of all lines, even where they reach beyond the rectangle.
int WINAPI DrawText(HDC hdc, LPCSTR text, int count, LPRECT rect, UINT format) {
  DeviceContext* dc = deviceContext(hdc);
  if (!dc || !text || !rect) return 0;
  std::string_view s = textOf(text, count);
  FontFace& f = contextFace(*dc);
  bool prefix = !(format & DT_NOPREFIX);
  bool single = format & DT_SINGLELINE;
  int tabChars = (format & DT_TABSTOP) ? int((format >> 8) & 0xFF) : 8;
  // With DT_TABSTOP the second byte holds the tab width, so it is removed before the flag tests
  // below. A format of 0x04C0 means tabs of 4 characters; left in place, that 4 would read as
  // DT_CALCRECT.
  if (format & DT_TABSTOP) format &= 0xFF;
  int tabStep = std::max(1, tabChars) * std::max(1, f.aveCharWidth);
  int lineHeight = f.height;
  int maxWidth = rect->right - rect->left;

  // Measures a line the way it will be drawn, with tabs expanded from the line's own start, so
  // wrapping and alignment match the output.
  auto width = [&](std::string_view piece) {
    if (!(format & DT_EXPANDTABS)) return runWidth(*dc, piece);
    int step = tabStep;
    return int(LOWORD(tabbed(*dc, 0, 0, piece, 1, &step, 0, false)));
  };

  // Split into lines: hard breaks (unless single line), then word breaks to fit the width.
  std::vector<Line> lines;
  std::vector<std::string_view> hard;
  if (single) {
    hard.push_back(s);
  } else {
    size_t start = 0;
    for (size_t i = 0; i <= s.size(); ++i) {
      if (i < s.size() && s[i] != '\n' && s[i] != '\r') continue;
      hard.push_back(s.substr(start, i - start));
      // A CR LF pair counts as one break. A break at the very end still yields a final empty line,
      // which adds to the height.
      if (i + 1 < s.size() && s[i] == '\r' && s[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  for (std::string_view h : hard) {
    // Marks are removed before measuring, so they take no part in the wrapping.
    Line whole = stripPrefix(h, prefix);
    if (!(format & DT_WORDBREAK) || single || width(whole.text) <= maxWidth) {
      lines.push_back(std::move(whole));
      continue;
    }
    // A view into whole.text, so whole must stay alive and unchanged until the loop ends.
    std::string_view rest = whole.text;
    int offset = 0;
    while (!rest.empty()) {
      size_t cut = rest.size();
      if (width(rest) > maxWidth) {
        // Finds the longest fitting prefix that ends before a space. If five characters fit, "aa
        // bb cc" is cut at 5, the space is skipped, and "cc" goes on the next line.
        size_t best = 0;
        for (size_t i = 1; i <= rest.size(); ++i)
          if ((i == rest.size() || rest[i] == ' ') && width(rest.substr(0, i)) <= maxWidth)
            best = i;
        if (!best) {
          // A word wider than the line (a long path) is broken where it reaches the edge, at
          // least one character a line.
          // The whole of `rest` is too wide, so the walk stops inside it.
          size_t end = 0;
          nextCodepoint(rest, end);
          best = end;
          for (; width(rest.substr(0, end)) <= maxWidth; nextCodepoint(rest, end)) best = end;
        }
        cut = best;
      }
      Line l;
      l.text = std::string(rest.substr(0, cut));
      // The mnemonic's offset refers to the unwrapped text; only the line that contains it gets
      // the mark, rebased to that line's start.
      if (whole.underline >= offset && whole.underline < offset + int(cut))
        l.underline = whole.underline - offset;
      lines.push_back(std::move(l));
      size_t skip = cut;
      while (skip < rest.size() && rest[skip] == ' ') ++skip;
      // Skipped spaces count too, or the mnemonic would land on the wrong character in later
      // lines.
      offset += int(skip);
      rest = rest.substr(skip);
    }
  }
  // Wrapping an empty text into a rectangle of negative width produces no line; one empty line
  // keeps the height at a full line.
  if (lines.empty()) lines.push_back(Line{});

  int total = lineHeight * int(lines.size());
  // Only measures: the right and bottom edges are set from the widest line and the total height,
  // left and top stay, and nothing is drawn.
  if (format & DT_CALCRECT) {
    int widest = 0;
    for (const Line& l : lines) widest = std::max(widest, width(l.text));
    rect->right = rect->left + widest;
    rect->bottom = rect->top + total;
    return total;
  }
  int y = rect->top;
  // Vertical placement applies to single-line text only: a 16-pixel line in a rectangle 30 high
  // starts 7 below the top.
  if (single && (format & DT_VCENTER)) y = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
  else if (single && (format & DT_BOTTOM)) y = rect->bottom - lineHeight;

  // The clip and the alignment are changed for the drawing below; RestoreDC undoes both, so no
  // return may come between the two calls.
  int saved = SaveDC(hdc);
  if (!(format & DT_NOCLIP)) IntersectClipRect(hdc, rect->left, rect->top, rect->right, rect->bottom);
  // The line positions are computed as top left corners, so the caller's alignment must not apply
  // to them.
  dc->s.textAlign = TA_LEFT | TA_TOP;
  for (const Line& l : lines) {
    int w = width(l.text);
    int x = rect->left;
    if (format & DT_CENTER) x = rect->left + (maxWidth - w) / 2;
    else if (format & DT_RIGHT) x = rect->right - w;
    if (format & DT_EXPANDTABS) tabbed(*dc, x, y, l.text, 1, &tabStep, x, true);
    else textOut(*dc, x, y, l.text, 0, nullptr, nullptr);
    if (l.underline >= 0 && size_t(l.underline) < l.text.size()) {
      std::string_view t = l.text;
      // Measured with the text before the mnemonic, so tabs ahead of it are counted. The character
      // itself is one code point, which may take several bytes.
      int ux = x + width(t.substr(0, size_t(l.underline)));
      size_t next = size_t(l.underline);
      nextCodepoint(t, next);
      int uw = runWidth(*dc, t.substr(size_t(l.underline), next - size_t(l.underline)));
      RECT u = dc->toTarget(RECT{ux, y + f.ascent + 1, ux + uw, y + f.ascent + 2});
      fillSolid(*dc, drawClip(*dc, nullptr), u, pixelFor(*dc, dc->s.textColour));
    }
    y += lineHeight;
  }
  RestoreDC(hdc, saved);
  return total;
}

// Draws text in the grey of disabled items (the output function is not used on this platform).
BOOL WINAPI GrayString(HDC hdc, HBRUSH, FARPROC, LPARAM data, int count, int x, int y, int, int) {
  DeviceContext* dc = deviceContext(hdc);
  if (!dc || !data) return FALSE;
  COLORREF old = SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
  // Keeps the text from filling its background, whatever mode the caller had set; mode and colour
  // are put back afterwards.
  int mode = SetBkMode(hdc, TRANSPARENT);
  TextOut(hdc, x, y, reinterpret_cast<LPCSTR>(data), count);
  SetBkMode(hdc, mode);
  SetTextColor(hdc, old);
  return TRUE;
}
