// The bitmaps start-up loads: the toolbar table, the list and drive pictures by name.
#include "kx52/core/loaded_pictures.h"

#include <gtest/gtest.h>

#include "platform/gdi.h"
#include "platform/testing.h"
#include "tests/platform/headless.h"

namespace {

class LoadedPictures : public kxtest::Headless {
 protected:
  // Both sets are shared by the whole program, so they are emptied while the headless platform is
  // still up. A test loads only one set and deletes it itself, so both calls must also work with
  // nothing loaded.
  void TearDown() override {
    DeleteToolbarPictures();
    DeleteListAndDrivePictures();
    kxtest::Headless::TearDown();
  }
  static SIZE SizeOf(HBITMAP bitmap) {
    BITMAP info{};
    GetObject(bitmap, sizeof info, &info);
    return {info.bmWidth, info.bmHeight};
  }
};

TEST_F(LoadedPictures, TheToolbarTableHoldsItsPicturesInOrderAndIsEmptiedAtTheEnd) {
  ASSERT_TRUE(LoadToolbarPictures());
  EXPECT_TRUE(KxTestMessageBoxes().empty());
  for (int i = 0; i < kToolbarBitmapSlots; ++i) {
    HBITMAP bitmap = ToolbarBitmap(i);
    // Slots past the last picture must read as 0.
    if (i >= kToolbarBitmapCount) {
      EXPECT_EQ(bitmap, 0) << i;
      continue;
    }
    ASSERT_NE(bitmap, 0) << kToolbarBitmapNames[i];
    SIZE size = SizeOf(bitmap);
    EXPECT_EQ(size.cx, 24) << kToolbarBitmapNames[i];
    EXPECT_EQ(size.cy, 22) << kToolbarBitmapNames[i];
  }
  // Pins a name to its slot: a picture inserted before it would shift every later index.
  EXPECT_STREQ(kToolbarBitmapNames[32], "mail3");
  DeleteToolbarPictures();
  EXPECT_EQ(ToolbarBitmap(0), 0);
  // An index below the table gives 0 too.
  EXPECT_EQ(ToolbarBitmap(-1), 0);
}

TEST_F(LoadedPictures, ListAndDrivePicturesAreSharedByNameUntilDeleted) {
  ASSERT_TRUE(LoadDrivePictures());
  ASSERT_TRUE(LoadListPictures());
  struct Case {
    const char* name;
    int width, height;
  } cases[] = {{"FILE", 12, 14}, {"exefile", 16, 12}, {"DIR", 15, 12}, {"LBHD", 16, 9}, {"floppy", 21, 12}};
  for (const Case& c : cases) {
    HBITMAP bitmap = CachedBitmap(c.name);
    ASSERT_NE(bitmap, 0) << c.name;
    EXPECT_EQ(SizeOf(bitmap).cx, c.width) << c.name;
    EXPECT_EQ(SizeOf(bitmap).cy, c.height) << c.name;
  }
  EXPECT_EQ(CachedBitmap("lbhd"), CachedBitmap("LBHD")) << "one handle, whatever the case";
  EXPECT_EQ(CachedBitmap("new1"), 0) << "toolbar pictures are not list pictures";
  EXPECT_EQ(CachedBitmap("NOSUCH"), 0);
  // Fetched before the deletion, so that GetObject can show that the bitmap itself is gone and not
  // just its entry under the name.
  HBITMAP before = CachedBitmap("FILE");
  DeleteListAndDrivePictures();
  BITMAP gone{};
  EXPECT_EQ(GetObject(before, sizeof gone, &gone), 0) << "the handle is deleted";
}

}  // namespace
