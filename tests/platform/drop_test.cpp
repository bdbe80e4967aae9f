/*
 * Checks the memory block that carries dropped file names and the drop point. Blocks are built by
 * KxCreateDrop or KxCreateDropFromHost, read through DragQueryFile and DragQueryPoint, and given
 * up with DragFinish, after which the handle yields nothing.
 */
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/kernel.h"
#include "platform/shell.h"
#include "tests/platform/kx_scratch.h"

namespace {

TEST(DroppedFiles, BlockCarriesNamesAndPoint) {
  std::vector<std::string> names = {"C:\\WORK\\A.ZIP", "C:\\Long Name\\b.txt", "C:\\X"};
  HDROP drop = KxCreateDrop(names, POINT{12, 34}, FALSE);
  ASSERT_NE(drop, 0);
  // Index 0xFFFF asks for the number of files.
  EXPECT_EQ(DragQueryFile(drop, 0xFFFF, nullptr, 0), 3u);
  for (UINT i = 0; i < names.size(); ++i) {
    char buf[MAX_PATH];
    // A null buffer asks for the length, which leaves out the closing zero.
    EXPECT_EQ(DragQueryFile(drop, i, nullptr, 0), names[i].size());
    EXPECT_EQ(DragQueryFile(drop, i, buf, sizeof buf), names[i].size());
    EXPECT_EQ(buf, names[i]);
  }
  // Five bytes hold four characters and the closing zero, and the result counts the characters
  // copied. Index 3 is one past the last name and gives 0.
  char tiny[5];
  EXPECT_EQ(DragQueryFile(drop, 1, tiny, sizeof tiny), 4u);
  EXPECT_STREQ(tiny, "C:\\L");
  EXPECT_EQ(DragQueryFile(drop, 3, tiny, sizeof tiny), 0u);
  POINT pt{};
  EXPECT_TRUE(DragQueryPoint(drop, &pt));
  EXPECT_EQ(pt.x, 12);
  EXPECT_EQ(pt.y, 34);
  DragFinish(drop);
  EXPECT_EQ(GlobalSize(drop), 0u);
  EXPECT_EQ(DragQueryFile(drop, 0xFFFF, nullptr, 0), 0u);
}

TEST(DroppedFiles, EmptyAndForeignBlocksAreReadSafely) {
  HDROP empty = KxCreateDrop({}, POINT{1, 2}, TRUE);
  POINT pt{};
  EXPECT_FALSE(DragQueryPoint(empty, &pt));  // outside the client area
  EXPECT_EQ(DragQueryFile(empty, 0xFFFF, nullptr, 0), 0u);
  DragFinish(empty);
  // A block that is not a dropped-files block, with no closing zeros, is not read past its end.
  HGLOBAL other = GlobalAlloc(GHND, 20);
  char* p = static_cast<char*>(GlobalLock(other));
  // Filling all 20 bytes leaves no zero that could end a name.
  for (int i = 0; i < 20; ++i) p[i] = 'x';
  GlobalUnlock(other);
  EXPECT_EQ(DragQueryFile(other, 0xFFFF, nullptr, 0), 0u);
  EXPECT_FALSE(DragQueryPoint(other, &pt));
  GlobalFree(other);
}

class DroppedHostFiles : public KxScratch {};

TEST_F(DroppedHostFiles, HostPathsArriveInTheirDosSpelling) {
  std::string host = (root_ / "Some Dir" / "File.Zip").string();
  HDROP drop = KxCreateDropFromHost({host}, POINT{0, 0}, FALSE);
  char buf[MAX_PATH];
  ASSERT_GT(DragQueryFile(drop, 0, buf, sizeof buf), 0u);
  std::string back;
  // The file need not exist: a new name keeps its case.
  ASSERT_TRUE(DosPathToHost(buf, back));
  EXPECT_EQ(back, host);
  DragFinish(drop);
}

}  // namespace
