/*
 * Checks that CentreDialog moves a window without resizing it, halving the spare width and leaving
 * a third of the spare height above.
 */
#include "kx52/core/centre_dialog.h"

#include <gtest/gtest.h>

#include "platform/user.h"
#include "tests/platform/headless.h"

namespace {

class CentreDialogTest : public kxtest::Headless {};

TEST_F(CentreDialogTest, KeepsTheSizeAndSitsCentredAThirdDown) {
  kxtest::registerRecordingClass("kxcentretest");
  // One even and one odd width: whatever the screen's width, one leaves an odd remainder to round
  // down.
  for (int width : {200, 333}) {
    HWND w = track(CreateWindow("kxcentretest", "box", WS_POPUP, 5, 7, width, 101, 0, 0, 0, nullptr));
    ASSERT_NE(w, 0);
    CentreDialog(w);
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.right - r.left, width);
    EXPECT_EQ(r.bottom - r.top, 101);
    EXPECT_EQ(r.left, (GetSystemMetrics(SM_CXSCREEN) - width) / 2);
    EXPECT_EQ(r.top, (GetSystemMetrics(SM_CYSCREEN) - 101) / 3);
  }
}

}  // namespace
