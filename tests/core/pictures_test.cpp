/*
 * Checks the drawing of bitmap and icon resources: stretched over a rectangle, copied at a point,
 * scaled to a height, resized into a new bitmap, or drawn at the origin. The fixture registers two
 * tiny pictures and makes a memory device context. A test calls Target for a white bitmap, draws
 * into it and compares the pixels row by row from the top. A name that cannot be loaded must
 * return false and show a message box.
 */
#include "kx52/core/pictures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi.h"
#include "platform/testing.h"
#include "platform/user.h"
#include "tests/platform/headless.h"

namespace {

// In the order red, green, blue from the high byte down, as KxGetBitmapPixels returns them; a
// COLORREF has red in the low byte.
constexpr DWORD kRed = 0xFF0000, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

// A 2 x 2 bitmap: red and blue on top, blue and red below; and an icon of one red pixel.
const char kSquare[] = "picture 2 2\ncolour r #FF0000\ncolour b #0000FF\npixels\nrb\nbr\n";
const char kDot[] = "picture 1 1\ncolour r #FF0000\npixels\nr\n";

class PicturesTest : public kxtest::Headless {
 protected:
  void SetUp() override {
    kxtest::Headless::SetUp();
    // The tests ask for these by bare name, without directory or ending:
    // "pictures/kxtestsquare.pic" is loaded as "kxtestsquare".
    static const KxResourceFile files[] = {
        {"pictures/kxtestsquare.pic", reinterpret_cast<const unsigned char*>(kSquare), std::strlen(kSquare)},
        {"pictures/kxtestdot.pic", reinterpret_cast<const unsigned char*>(kDot), std::strlen(kDot)},
    };
    KxRegisterResources(files, 2);
    screen = GetDC(0);
    dc = CreateCompatibleDC(screen);
  }
  void TearDown() override {
    // The previous object goes back first, since GDI does not delete a bitmap that is still
    // selected. Both handles are 0 in a test that never called Target.
    if (old) SelectObject(dc, old);
    if (target) DeleteObject(target);
    DeleteDC(dc);
    ReleaseDC(0, screen);
    kxtest::Headless::TearDown();
  }
  // A white target of the given size, selected into the memory device context.
  void Target(int width, int height) {
    // Made from the screen, because a new memory device context holds a monochrome bitmap and
    // would give a monochrome target. Call Target once per test: a second call would overwrite the
    // handles that TearDown needs.
    target = CreateCompatibleBitmap(screen, width, height);
    old = SelectObject(dc, target);
    PatBlt(dc, 0, 0, width, height, WHITENESS);
  }
  // The count may be smaller than the bitmap: 3 reads just the top row of a 3 x 3 target. The high
  // byte is masked off because it is no part of the colour.
  static std::vector<DWORD> Pixels(HBITMAP bitmap, int count) {
    std::vector<DWORD> pixels(static_cast<size_t>(count));
    EXPECT_EQ(KxGetBitmapPixels(bitmap, pixels.data(), count), count);
    for (DWORD& p : pixels) p &= 0xFFFFFF;
    return pixels;
  }
  HDC screen = 0, dc = 0;
  HBITMAP target = 0;
  HGDIOBJ old = 0;
};

TEST_F(PicturesTest, BitmapResourcesFillTheirRectangle) {
  Target(4, 4);
  RECT all{0, 0, 4, 4};
  ASSERT_TRUE(PaintBitmapResource(dc, "kxtestsquare", all));
  // Each source pixel becomes a 2 x 2 block.
  EXPECT_EQ(Pixels(target, 16), (std::vector<DWORD>{kRed, kRed, kBlue, kBlue, kRed, kRed, kBlue, kBlue,  //
                                                     kBlue, kBlue, kRed, kRed, kBlue, kBlue, kRed, kRed}));
  EXPECT_TRUE(KxTestMessageBoxes().empty());

  EXPECT_FALSE(PaintBitmapResource(dc, "nosuchbitmap", all));
  ASSERT_EQ(KxTestMessageBoxes().size(), 1u);
  EXPECT_EQ(KxTestMessageBoxes()[0].text, " Cannot load bitmap  nosuchbitmap");
}

TEST_F(PicturesTest, BitmapsCopiedAtAPointToAHeightAndResized) {
  HBITMAP square = LoadBitmap(0, "kxtestsquare");
  ASSERT_NE(square, 0);
  Target(3, 3);
  // The square covers the lower right 2 x 2 pixels, so the top row and the left column stay white.
  DrawBitmapAt(dc, square, 1, 1);
  EXPECT_EQ(Pixels(target, 9), (std::vector<DWORD>{kWhite, kWhite, kWhite, kWhite, kRed, kBlue, kWhite, kBlue, kRed}));

  PatBlt(dc, 0, 0, 3, 3, WHITENESS);
  DrawBitmapToHeight(dc, square, RECT{0, 0, 1, 1});  // one pixel high: one pixel wide
  EXPECT_EQ(Pixels(target, 3), (std::vector<DWORD>{kRed, kWhite, kWhite}));

  // The caller owns the new bitmap and deletes it apart from the source. From 2 x 2 to 4 x 2 the
  // columns double and the rows stay.
  HBITMAP wide = ResizedBitmap(square, 4, 2);
  ASSERT_NE(wide, 0);
  BITMAP info{};
  GetObject(wide, sizeof info, &info);
  EXPECT_EQ(info.bmWidth, 4);
  EXPECT_EQ(info.bmHeight, 2);
  EXPECT_EQ(Pixels(wide, 8), (std::vector<DWORD>{kRed, kRed, kBlue, kBlue, kBlue, kBlue, kRed, kRed}));
  DeleteObject(wide);
  DeleteObject(square);
}

TEST_F(PicturesTest, IconResourcesAtTheOrigin) {
  Target(2, 2);
  ASSERT_TRUE(DrawIconResource(dc, "kxtestdot"));
  EXPECT_EQ(Pixels(target, 4), (std::vector<DWORD>{kRed, kWhite, kWhite, kWhite}));
  EXPECT_FALSE(DrawIconResource(dc, "nosuchicon"));
  ASSERT_EQ(KxTestMessageBoxes().size(), 1u);
  EXPECT_EQ(KxTestMessageBoxes()[0].text, " Cannot load icon  nosuchicon");
}

}  // namespace
