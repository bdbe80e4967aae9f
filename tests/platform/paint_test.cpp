// Painting: invalid areas, WM_PAINT and WM_ERASEBKGND, clipping of children, GDI drawing and text.
#include <algorithm>
#include <cstring>
#include <fstream>

#include "platform/gdi.h"
#include "tests/platform/headless.h"

using namespace kxtest;

namespace {

// Turns a COLORREF, red in the low byte, into the order of window pixels: RGB(255, 0, 0) is
// 0x0000FF and becomes 0xFF0000.
DWORD px(COLORREF c) { return (DWORD(GetRValue(c)) << 16) | (DWORD(GetGValue(c)) << 8) | GetBValue(c); }

// WM_PAINT that fills far past the client area: only the clipping keeps it in place.
void PaintWhole(HWND h, COLORREF colour) {
  PAINTSTRUCT ps;
  // BeginPaint clips its context to the update area and marks that area valid, so every call needs
  // the EndPaint below even when little is drawn.
  HDC dc = BeginPaint(h, &ps);
  HBRUSH brush = CreateSolidBrush(colour);
  RECT r{0, 0, 1000, 1000};
  FillRect(dc, &r, brush);
  DeleteObject(brush);
  EndPaint(h, &ps);
}

// Counts the WM_PAINT of all windows of the square's class. SetUp paints one already, so a test
// that counts sets it to 0 first.
int paints = 0;
LRESULT CALLBACK SquareProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  // A window procedure of its own must record for itself, and does so before WM_PAINT returns
  // early.
  seen().push_back(Seen{h, m, w, l});
  if (m != WM_PAINT) return DefWindowProc(h, m, w, l);
  ++paints;
  PaintWhole(h, RGB(255, 0, 0));
  return 0;
}

// A blue panel, painting over any children it does not clip.
LRESULT CALLBACK PanelProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m != WM_PAINT) return DefWindowProc(h, m, w, l);
  PaintWhole(h, RGB(0, 0, 255));
  return 0;
}

class Paint : public Headless {
 protected:
  void SetUp() override {
    Headless::SetUp();
    registerRecordingClass("kxpainttop", 0);
    registerRecordingClass("kxsquare", 0, 0, SquareProc);
    // WS_CLIPCHILDREN keeps the parent's drawing off the square, which covers columns 50 to 89 and
    // rows 20 to 49.
    top = track(CreateWindow("kxpainttop", "", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 200, 100, 0, 0, 0, nullptr));
    sq = CreateWindow("kxsquare", "", WS_CHILD | WS_VISIBLE, 50, 20, 40, 30, top, HMENU(1), 0, nullptr);
    KxTestRunUntilIdle();
    // A copy of the window as it was then; drawing done later does not show in it.
    pixels = KxTestWindowPixels(top, &w, &h);
  }
  // Reads the last copy, so call refresh after drawing. The point must lie inside the window, as
  // nothing checks it.
  DWORD at(int x, int y) { return pixels[size_t(y) * size_t(w) + size_t(x)]; }
  // Paints what is still invalid before it takes a new copy.
  void refresh() {
    KxTestRunUntilIdle();
    pixels = KxTestWindowPixels(top, &w, &h);
  }
  HWND top = 0, sq = 0;
  std::vector<DWORD> pixels;
  int w = 0, h = 0;
};

TEST_F(Paint, BackgroundsAreErasedWithTheClassBrushAndChildrenPaintThemselves) {
  ASSERT_EQ(w, 200);
  ASSERT_EQ(h, 100);
  EXPECT_EQ(at(5, 5), px(GetSysColor(COLOR_WINDOW)));
  EXPECT_EQ(at(60, 30), 0xFF0000u);
  // Column 49 is the last before the square and column 90 the first after it, so a fill that is
  // one pixel too wide is caught.
  EXPECT_EQ(at(49, 30), px(GetSysColor(COLOR_WINDOW))) << "the child paints only inside itself";
  EXPECT_EQ(at(90, 30), px(GetSysColor(COLOR_WINDOW)));
}

TEST_F(Paint, InvalidationPaintsOnceAndUpdateWindowPaintsAtOnce) {
  paints = 0;
  RECT r{0, 0, 5, 5};
  // The small area and the whole one join into a single update area and must cost one WM_PAINT,
  // not two.
  InvalidateRect(sq, &r, TRUE);
  InvalidateRect(sq, nullptr, TRUE);
  EXPECT_EQ(paints, 0);
  UpdateWindow(sq);
  EXPECT_EQ(paints, 1);
  KxTestRunUntilIdle();
  EXPECT_EQ(paints, 1) << "nothing is left to paint";
  // With redrawing off, the invalidation below must not lead to a paint, even when the queue runs.
  SendMessage(sq, WM_SETREDRAW, FALSE, 0);
  InvalidateRect(sq, nullptr, TRUE);
  KxTestRunUntilIdle();
  EXPECT_EQ(paints, 1) << "redrawing is off";
  SendMessage(sq, WM_SETREDRAW, TRUE, 0);
  // The test invalidates again after turning redrawing on and expects exactly one more paint.
  InvalidateRect(sq, nullptr, TRUE);
  KxTestRunUntilIdle();
  EXPECT_EQ(paints, 2);
}

TEST_F(Paint, OnlyTheInvalidPiecesArePaintedAgain) {
  // The square is blackened without telling the system. Whatever is painted again turns red, and
  // whatever stays valid remains black.
  HDC dc = GetDC(sq);
  RECT all{0, 0, 40, 30};
  FillRect(dc, &all, HBRUSH(GetStockObject(BLACK_BRUSH)));
  ReleaseDC(sq, dc);
  RECT middle{0, 0, 40, 30};
  InvalidateRect(sq, &middle, TRUE);
  // Taking columns 5 to 34 out leaves two strips, 0 to 4 and 35 to 39. Their common bounds are the
  // whole square again, so the rectangle alone cannot show the gap and the pixels have to.
  RECT keep{5, 0, 35, 30};
  ValidateRect(sq, &keep);
  RECT update;
  ASSERT_TRUE(GetUpdateRect(sq, &update, FALSE));
  EXPECT_TRUE(EqualRect(&update, &middle)) << "the bounds of the two pieces left";
  refresh();
  EXPECT_EQ(at(50 + 2, 30), 0xFF0000u);
  EXPECT_EQ(at(50 + 37, 30), 0xFF0000u);
  EXPECT_EQ(at(50 + 20, 30), 0x000000u) << "the validated middle is not painted";
}

TEST_F(Paint, MovingAChildRepaintsWhatItUncovered) {
  // The new place does not overlap the old one, so all of the old place has to be erased by the
  // parent.
  MoveWindow(sq, 120, 20, 40, 30, TRUE);
  refresh();
  EXPECT_EQ(at(60, 30), px(GetSysColor(COLOR_WINDOW)));
  EXPECT_EQ(at(130, 30), 0xFF0000u);
}

TEST_F(Paint, ParentDrawingIsClippedToItsUpdateAreaAndAroundClippedChildren) {
  // This draws outside WM_PAINT and invalidates nothing, so the blue must outlast the refresh.
  HDC dc = GetDC(top);
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  RECT all{0, 0, 200, 100};
  FillRect(dc, &all, blue);
  ReleaseDC(top, dc);
  refresh();
  EXPECT_EQ(at(5, 5), 0x0000FFu);
  EXPECT_EQ(at(60, 30), 0xFF0000u) << "WS_CLIPCHILDREN keeps the parent off its children";
  DeleteObject(blue);
}

TEST_F(Paint, AChildPaintedBeforeItsUnclippingParentPaintsAgainAfterIt) {
  registerRecordingClass("kxpanel", 0, 0, PanelProc);
  // The panel lacks WS_CLIPCHILDREN, so its fill covers the inner square, which lies at 110,10 to
  // 140,40 in the top window.
  HWND panel = CreateWindow("kxpanel", "", WS_CHILD | WS_VISIBLE, 100, 0, 100, 100, top, HMENU(2), 0, nullptr);
  HWND inner = CreateWindow("kxsquare", "", WS_CHILD | WS_VISIBLE, 10, 10, 30, 30, panel, HMENU(3), 0, nullptr);
  refresh();
  ASSERT_EQ(at(150, 80), 0x0000FFu);
  ASSERT_EQ(at(120, 20), 0xFF0000u);
  // Both orders must end with the child on top. In the second, the child is already valid when the
  // panel's fill goes over it, so the fill itself has to cause another paint of the child.
  for (bool innerFirst : {false, true}) {
    SCOPED_TRACE(innerFirst ? "the child updated at once, its parent later" : "in queue order");
    InvalidateRect(panel, nullptr, TRUE);
    if (innerFirst) UpdateWindow(inner);
    refresh();
    EXPECT_EQ(at(150, 80), 0x0000FFu);
    EXPECT_EQ(at(120, 20), 0xFF0000u) << "the panel's fill must not stay over its child";
  }
}

TEST_F(Paint, ShapesLinesAndRasterOperations) {
  HDC dc = GetDC(top);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 128, 0));
  // The old pen and brush are kept, because a pen or brush must not be deleted while a context
  // still has it selected.
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HBRUSH yellow = CreateSolidBrush(RGB(255, 255, 0));
  HGDIOBJ oldBrush = SelectObject(dc, yellow);
  // The last pixel of the outline is at 11, as 12 is the first one outside.
  Rectangle(dc, 2, 2, 12, 12);
  MoveToEx(dc, 2, 60, nullptr);
  LineTo(dc, 40, 60);
  RECT inv{150, 60, 160, 70};
  InvertRect(dc, &inv);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  ReleaseDC(top, dc);
  refresh();
  EXPECT_EQ(at(2, 2), 0x008000u) << "the outline takes the pen";
  EXPECT_EQ(at(11, 11), 0x008000u);
  EXPECT_EQ(at(12, 12), px(GetSysColor(COLOR_WINDOW))) << "right and bottom are exclusive";
  EXPECT_EQ(at(6, 6), 0xFFFF00u) << "the inside takes the brush";
  EXPECT_EQ(at(39, 60), 0x008000u);
  EXPECT_EQ(at(40, 60), px(GetSysColor(COLOR_WINDOW))) << "a line leaves out its end point";
  // Inverting turns every colour bit round, which is the same as an exclusive or with 0xFFFFFF.
  EXPECT_EQ(at(155, 65), px(GetSysColor(COLOR_WINDOW)) ^ 0xFFFFFFu);
  DeleteObject(pen);
  DeleteObject(yellow);
}

TEST_F(Paint, MemoryBitmapsBlitWithRasterOperations) {
  HDC screen = GetDC(top);
  HDC mem = CreateCompatibleDC(screen);
  // The bitmap is made to match the window's context. A new memory context holds a one-bit bitmap,
  // and matching that would lose the colours.
  HBITMAP bm = CreateCompatibleBitmap(screen, 8, 8);
  HGDIOBJ old = SelectObject(mem, bm);
  RECT r{0, 0, 8, 8};
  FillRect(mem, &r, HBRUSH(GetStockObject(BLACK_BRUSH)));
  SetPixel(mem, 3, 3, RGB(255, 255, 255));
  // The source is black with one white pixel at 3,3. SRCPAINT combines with "or": white gives
  // white and black leaves the window as it was. SRCINVERT uses exclusive or: white inverts the
  // window's colour and black leaves it. NOTSRCCOPY swaps the two.
  struct Case {
    DWORD rop;
    int x;
    DWORD expectAt33;
    DWORD expectAt00;
  } cases[] = {{SRCCOPY, 100, 0xFFFFFF, 0x000000},
               {SRCPAINT, 110, 0xFFFFFF, px(GetSysColor(COLOR_WINDOW))},
               {SRCINVERT, 120, px(GetSysColor(COLOR_WINDOW)) ^ 0xFFFFFF, px(GetSysColor(COLOR_WINDOW))},
               {NOTSRCCOPY, 130, 0x000000, 0xFFFFFF}};
  // The copies are 8 wide and 10 apart, so none touches the next.
  for (const Case& c : cases) BitBlt(screen, c.x, 70, 8, 8, mem, 0, 0, c.rop);
  // At twice the size source pixel 3 fills 6 and 7, and 8 already comes from the black pixel 4.
  StretchBlt(screen, 150, 0, 16, 16, mem, 0, 0, 8, 8, SRCCOPY);
  // The bitmap has to leave the memory context before it can be deleted.
  SelectObject(mem, old);
  DeleteObject(bm);
  DeleteDC(mem);
  ReleaseDC(top, screen);
  refresh();
  for (const Case& c : cases) {
    EXPECT_EQ(at(c.x + 3, 73), c.expectAt33) << std::hex << c.rop;
    EXPECT_EQ(at(c.x, 70), c.expectAt00) << std::hex << c.rop;
  }
  EXPECT_EQ(at(150 + 6, 6), 0xFFFFFFu) << "stretched twice";
  EXPECT_EQ(at(150 + 7, 7), 0xFFFFFFu);
  EXPECT_EQ(at(150 + 8, 8), 0x000000u);
}

// Draws a word in black at 4,4 on the window's context and gives the context and the font back.
void DrawWordAndRelease(HWND hwnd, HDC dc, HGDIOBJ oldFont, HFONT font, const char* word) {
  SetTextColor(dc, RGB(0, 0, 0));
  // The ground behind the letters stays as it is, so black pixels are ink alone.
  SetBkMode(dc, TRANSPARENT);
  TextOut(dc, 4, 4, word, int(std::strlen(word)));
  SelectObject(dc, oldFont);
  ReleaseDC(hwnd, dc);
  DeleteObject(font);
}

TEST_F(Paint, FontsMatchTheFixedTableAndTextIsDrawnAndMeasured) {
  // A known face decides the file; an empty or unknown one falls back to the pitch, fixed or
  // variable.
  struct Case {
    const char* face;
    BYTE pitch;
    const char* file;
  } cases[] = {{"MS Sans Serif", VARIABLE_PITCH, "DejaVuSans.ttf"},
               {"Helv", VARIABLE_PITCH, "DejaVuSans.ttf"},
               {"System", VARIABLE_PITCH, "DejaVuSans.ttf"},
               {"Courier", FIXED_PITCH, "DejaVuSansMono.ttf"},
               {"", FIXED_PITCH, "DejaVuSansMono.ttf"},
               {"No Such Face Anywhere", VARIABLE_PITCH, "DejaVuSans.ttf"}};
  for (const Case& c : cases) {
    HFONT f = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, c.pitch, c.face);
    ASSERT_NE(f, 0) << c.face;
    char file[512];
    ASSERT_GT(KxGetFontFile(f, file, sizeof file), 0);
    EXPECT_NE(std::string(file).find(c.file), std::string::npos) << c.face << " -> " << file;
    DeleteObject(f);
  }
  // A negative height asks for the size of the letters; the cell measured below is a little taller
  // because it also holds the internal leading.
  HFONT sans = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, VARIABLE_PITCH, "MS Sans Serif");
  HDC dc = GetDC(top);
  HGDIOBJ old = SelectObject(dc, sans);
  TEXTMETRIC tm;
  ASSERT_TRUE(GetTextMetrics(dc, &tm));
  EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
  EXPECT_GE(tm.tmHeight, 12);
  EXPECT_LE(tm.tmHeight, 15);
  SIZE one, two;
  GetTextExtentPoint(dc, "Kestrix", -1, &one);
  // The second text is the word twice with a blank between, so anything beyond twice the width is
  // the blank.
  GetTextExtentPoint(dc, "Kestrix Kestrix", -1, &two);
  EXPECT_GT(two.cx, 2 * one.cx) << "a space has width";
  EXPECT_EQ(one.cy, tm.tmHeight);
  // The letter a ends well before the stop at 60, so b begins there and the whole is 60 plus the
  // width of b. The low word of the result holds the width.
  int stops[] = {60};
  DWORD tabbed = GetTabbedTextExtent(dc, "a\tb", -1, 1, stops);
  SIZE b;
  GetTextExtentPoint(dc, "b", 1, &b);
  EXPECT_EQ(int(LOWORD(tabbed)), 60 + b.cx);
  DrawWordAndRelease(top, dc, old, sans, "Kestrix");
  refresh();
  // Counts pure black within 48 columns, which ends before the square at 50. Ink outside the
  // measured box would mean that measuring and drawing disagree.
  int inked = 0, outside = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 48; ++x) {
      bool black = at(x, y) == 0;
      bool inside = x >= 4 && x < 4 + one.cx && y >= 4 && y < 4 + one.cy;
      inked += black && inside;
      outside += black && !inside;
    }
  EXPECT_GT(inked, 30) << "the word is drawn in its box";
  EXPECT_EQ(outside, 0) << "and nothing outside it";
}

// Ink runs along a row band: each letter of a legible word is one, apart from its neighbours.
int InkRuns(const std::vector<DWORD>& pix, int width, int left, int top, int right, int bottom) {
  int runs = 0;
  bool inRun = false;
  for (int x = left; x < right; ++x) {
    bool ink = false;
    for (int y = top; y < bottom; ++y) ink = ink || pix[size_t(y) * size_t(width) + size_t(x)] == 0;
    runs += ink && !inRun;
    inRun = ink;
  }
  return runs;
}

TEST_F(Paint, SmallSansTextTakesAFaceDrawnForItsSizeAndStaysLegible) {
  // A positive height asks for the cell and a negative one for the letters, so -10 and 12 can lead
  // to the same cell of 12.
  struct Case {
    const char* face;
    int height;
    int weight;
    int cell;  // what the face drawn for the size measures
  } cases[] = {{"Helv", 8, FW_NORMAL, 10},          {"Helv", 8, FW_BOLD, 10},
               {"MS Sans Serif", -8, FW_NORMAL, 10}, {"MS Sans Serif", -10, FW_NORMAL, 12},
               {"Helv", 12, FW_NORMAL, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.height) + (c.weight == FW_BOLD ? " bold" : ""));
    HFONT f = CreateFont(c.height, 0, 0, 0, c.weight, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, VARIABLE_PITCH, c.face);
    ASSERT_NE(f, 0);
    HDC dc = GetDC(top);
    RECT all{0, 0, 200, 100};
    // The word of the case before is still there and would add to the ink, so the window is
    // whitened first.
    FillRect(dc, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
    HGDIOBJ old = SelectObject(dc, f);
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    EXPECT_EQ(tm.tmHeight, c.cell);
    SIZE size;
    // Measured now, because the call below gives the context and the font away.
    GetTextExtentPoint(dc, "Size", 4, &size);
    DrawWordAndRelease(top, dc, old, f, "Size");
    // Drawing through GetDC shows at once, so the copy is taken without running the queue.
    pixels = KxTestWindowPixels(top, &w, &h);
    EXPECT_EQ(InkRuns(pixels, w, 0, 4, 4 + size.cx + 2, 4 + tm.tmHeight), 4) << "S, i, z and e each stand apart";
    int inkRows = 0;
    // A band one row high has a run exactly when that row holds ink, so this counts the inked rows
    // of the word.
    for (int y = 4; y < 4 + tm.tmHeight; ++y) inkRows += InkRuns(pixels, w, 0, y, 4 + size.cx + 2, y + 1) > 0;
    EXPECT_GE(inkRows, 7) << "the capital keeps its height";
  }
}

// The ink of `text` drawn alone in black on white with a font of the face and height.
std::vector<DWORD> InkOf(HWND top, const char* face, int height, const char* text) {
  HFONT f = CreateFont(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, VARIABLE_PITCH, face);
  EXPECT_NE(f, 0);
  HDC dc = GetDC(top);
  RECT all{0, 0, 200, 100};
  FillRect(dc, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
  HGDIOBJ old = SelectObject(dc, f);
  DrawWordAndRelease(top, dc, old, f, text);
  int w = 0, h = 0;
  return KxTestWindowPixels(top, &w, &h);
}

TEST_F(Paint, CharactersAFaceLacksAreDrawnFromAFaceThatHasThem) {
  // The small sizes take a Latin-1 bitmap face: the euro sign and CJK are not in it.
  const struct {
    const char* face;
    int height;
  } fonts[] = {{"MS Sans Serif", -8}, {"MS Sans Serif", -11}, {"Courier", 13}};
  for (const auto& font : fonts) {
    // The same font's question mark is the picture to differ from: a font that puts it in place of
    // a missing character would give equal pixels.
    std::vector<DWORD> unknown = InkOf(top, font.face, font.height, "?");
    // The texts are UTF-8, two or three bytes for a single character.
    for (const char* text : {"\xE2\x82\xAC", "\xC3\xAF", "\xE6\x97\xA5", "\xE6\x9C\xAC"}) {
      SCOPED_TRACE(std::string(font.face) + " " + std::to_string(font.height) + " " + text);
      std::vector<DWORD> ink = InkOf(top, font.face, font.height, text);
      EXPECT_NE(ink, unknown) << "drawn as itself, not as the unknown character";
      // An empty picture would differ from the question mark as well, so some ink is asked for
      // too.
      EXPECT_GT(std::count(ink.begin(), ink.end(), DWORD(0)), 5);
    }
  }
}

TEST_F(Paint, DrawTextAlignsWrapsAndMeasures) {
  HDC dc = GetDC(top);
  SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  // The width is the limit for the lines, and DT_CALCRECT fills in the bottom instead of drawing.
  RECT calc{0, 0, 60, 0};
  int height = DrawText(dc, "one two three four", -1, &calc, DT_WORDBREAK | DT_CALCRECT);
  EXPECT_GT(height, tm.tmHeight) << "wrapped onto more than one line";
  EXPECT_EQ(calc.bottom, height);
  EXPECT_LE(calc.right, 60);
  // A word wider than the line (a path without blanks) breaks where it reaches the edge, and no
  // character is lost in the breaking.
  const std::string path = "C:\\" + std::string(60, 'p') + "\\" + std::string(60, 'q') + ".zip";
  SIZE whole;
  GetTextExtentPoint(dc, path.c_str(), int(path.size()), &whole);
  RECT word{0, 0, 60, 0};
  int wordHeight = DrawText(dc, ("see " + path + " now").c_str(), -1, &word, DT_WORDBREAK | DT_CALCRECT);
  EXPECT_LE(word.right, 60) << "nothing runs past the edge";
  // A path 900 wide needs at least 900 / 60 + 1 = 16 lines, counting one for the words around it.
  // Losing characters at the breaks would make the text shorter than that.
  EXPECT_GE(wordHeight, tm.tmHeight * (whole.cx / 60 + 1)) << "the lines hold all of it";
  // No letter fits into a width of 1. The break must still take one each time, or it would never
  // get to the end.
  RECT narrow{0, 0, 1, 0};
  EXPECT_EQ(DrawText(dc, "abc", -1, &narrow, DT_WORDBREAK | DT_CALCRECT), 3 * tm.tmHeight)
      << "at least one character a line";
  RECT single{0, 0, 1000, 0};
  EXPECT_EQ(DrawText(dc, "&File", -1, &single, DT_SINGLELINE | DT_CALCRECT), tm.tmHeight);
  SIZE plain;
  GetTextExtentPoint(dc, "File", 4, &plain);
  // The mark before F underlines the letter and is not drawn, so the width is that of the word
  // without it.
  EXPECT_EQ(single.right, plain.cx) << "the prefix mark takes no room";
  RECT right{0, 0, 200, 30};
  SetBkMode(dc, TRANSPARENT);
  DrawText(dc, "R", 1, &right, DT_RIGHT | DT_SINGLELINE);
  ReleaseDC(top, dc);
  refresh();
  // The one letter must lie within the last 15 columns, and the left half must stay without black.
  bool inkRight = false, inkLeft = false;
  for (int y = 0; y < tm.tmHeight; ++y) {
    for (int x = 185; x < 200; ++x) inkRight |= at(x, y) == 0;
    for (int x = 0; x < 100; ++x) inkLeft |= at(x, y) == 0;
  }
  EXPECT_TRUE(inkRight);
  EXPECT_FALSE(inkLeft);
}

}  // namespace

namespace {

TEST_F(Paint, AWindowWithTextIsSavedAsAPng) {
  // The sample lines are too long for the fixture's window, so the test opens a wider one.
  HWND sample = track(CreateWindow("kxpainttop", "", WS_POPUP | WS_VISIBLE, 0, 0, 360, 120, 0, 0, 0, nullptr));
  KxTestRunUntilIdle();
  HDC dc = GetDC(sample);
  struct Line {
    const char* face;
    int height;
    int weight;
    const char* text;
  } lines[] = {{"MS Sans Serif", -11, FW_NORMAL, "MS Sans Serif 8: Archive  Extract  Add  Delete"},
               {"MS Sans Serif", -11, FW_BOLD, "Bold 8: 12 Files at 57.3%"},
               {"System", 16, FW_BOLD, "System: Kestrix for Linux"},
               {"Courier", -13, FW_NORMAL, "Courier 10: README.TXT  1,024  12-31-92"},
               {"Helv", -16, FW_NORMAL, "Helv 12: The quick brown fox"}};
  int y = 4;
  for (const Line& l : lines) {
    HFONT f = CreateFont(l.height, 0, 0, 0, l.weight, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, l.face);
    HGDIOBJ old = SelectObject(dc, f);
    TextOut(dc, 6, y, l.text, -1);
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    // The fonts differ in height, so each line starts below the measured height of the one before,
    // with a gap of 4.
    y += tm.tmHeight + 4;
    SelectObject(dc, old);
    DeleteObject(f);
  }
  ReleaseDC(sample, dc);
  std::string path = dir.path() + "/text.png";
  ASSERT_TRUE(KxTestSaveWindowPng(sample, path.c_str()));
  std::ifstream in(path, std::ios::binary);
  // A PNG starts with 8 bytes of signature, then the length and the name of its first chunk, 4
  // bytes each. The width follows at 16 and the height at 20, so 24 bytes are enough.
  unsigned char head[24];
  ASSERT_TRUE(in.read(reinterpret_cast<char*>(head), 24));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(head) + 1, 3), "PNG");
  // PNG numbers have their high byte first: 360 is stored as 0, 0, 1, 104, which is 256 + 104.
  auto be32 = [&](int o) { return (head[o] << 24) | (head[o + 1] << 16) | (head[o + 2] << 8) | head[o + 3]; };
  EXPECT_EQ(be32(16), 360);
  EXPECT_EQ(be32(20), 120);
  // With the variable set, the picture is also copied to that folder, over an older one, where it
  // can be looked at. Without it the test leaves out the copy.
  if (const char* keep = std::getenv("KX_SHOT_DIR")) std::filesystem::copy_file(path, std::string(keep) + "/text.png", std::filesystem::copy_options::overwrite_existing);
}

}  // namespace
