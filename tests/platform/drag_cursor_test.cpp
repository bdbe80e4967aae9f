// While a window holds the mouse, the cursor it sets stays over every window it passes.
#include "tests/platform/controls_fixture.h"

using namespace kxtest;

namespace {

class DragCursor : public Controls {};

TEST_F(DragCursor, TheCursorSetWhileCapturingStaysOverOtherWindows) {
  HWND list = control("listbox", "", WS_BORDER, 1, RECT{10, 10, 110, 110});
  HWND edit = control("edit", "", WS_BORDER, 2, RECT{150, 10, 250, 40});
  // A 32 by 32 mask with one bit per pixel takes 4 bytes a row, 128 in all. Ones in the AND mask
  // and zeros in the XOR mask make an invisible cursor, which is enough because only handles are
  // compared.
  BYTE andMask[128], xorMask[128];
  std::fill(std::begin(andMask), std::end(andMask), BYTE(0xFF));
  std::fill(std::begin(xorMask), std::end(xorMask), BYTE(0));
  HCURSOR drag = CreateCursor(0, 0, 0, 32, 32, andMask, xorMask);
  ASSERT_TRUE(drag);
  KxTestMouse(edit, 5, 5, WM_MOUSEMOVE);
  KxTestRunUntilIdle();
  EXPECT_EQ(GetCursor(), LoadCursor(0, IDC_IBEAM)) << "without capture the window under the mouse chooses";
  SetCapture(list);
  SetCursor(drag);
  KxTestMouse(edit, 10, 10, WM_MOUSEMOVE);
  KxTestMouse(parent, 300, 200, WM_MOUSEMOVE);
  KxTestRunUntilIdle();
  EXPECT_EQ(GetCursor(), drag);
  ReleaseCapture();
  // Releasing the mouse is followed by a fresh move so that the edit control chooses its cursor
  // again. This also takes drag out of use before it is destroyed.
  KxTestMouse(edit, 12, 12, WM_MOUSEMOVE);
  KxTestRunUntilIdle();
  EXPECT_EQ(GetCursor(), LoadCursor(0, IDC_IBEAM));
  DestroyCursor(drag);
}

}  // namespace
