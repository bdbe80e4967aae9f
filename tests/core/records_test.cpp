#include "kx52/core/records.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class RecordsTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetSharedRecords(); }
  void TearDown() override { ResetSharedRecords(); }
};

TEST_F(RecordsTest, ThirtyTwoSlotsThenNoneAndAReleasedSlotIsReusedFirst) {
  for (int i = 0; i < kMaxWindows; ++i) {
    int slot = FindFreeSlot();
    ASSERT_EQ(slot, i);
    WindowTable[slot].inUse = 1;
  }
  EXPECT_EQ(FindFreeSlot(), -1);

  WindowSlot& seven = WindowTable[7];
  SetField(seven.directory, "C:\\WORK");
  SetSlotArchivePath(seven, "C:\\WORK\\A.ZIP");
  RememberDriveDirectory(seven, "d:\\data");
  SetField(seven.archiveMask, "*.TXT");
  ReleaseSlot(7);
  EXPECT_EQ(FindFreeSlot(), 7);
  EXPECT_EQ(FieldText(seven.directory), "");
  EXPECT_EQ(FieldText(seven.archivePath), "");
  EXPECT_EQ(DriveDirectory(seven, 'D'), "");
  // Only what a release clears is cleared.
  EXPECT_EQ(FieldText(seven.archiveMask), "*.TXT");
}

TEST_F(RecordsTest, FieldWritersCutAndConvertCase) {
  WindowSlot& slot = WindowTable[0];
  SetSlotArchivePath(slot, "C:\\Work\\Mixed.ZIP");
  EXPECT_EQ(FieldText(slot.archivePath), "c:\\work\\mixed.zip");

  std::string longPath = "C:\\" + std::string(400, 'x');
  SetSlotArchivePath(slot, longPath);
  EXPECT_EQ(FieldText(slot.archivePath), "c:\\" + std::string(kPathField - 4, 'x'));
  EXPECT_EQ(slot.archivePath.back(), '\0');

  RememberDriveDirectory(slot, "a:\\Docs\\Old");
  EXPECT_EQ(DriveDirectory(slot, 'a'), "A:\\DOCS\\OLD");
  EXPECT_EQ(DriveDirectory(slot, 'A'), "A:\\DOCS\\OLD");
  RememberDriveDirectory(slot, "no drive");
  for (char letter = 'A'; letter <= 'Z'; ++letter)
    if (letter != 'A') {
      EXPECT_EQ(DriveDirectory(slot, letter), "") << letter;
    }
}

TEST_F(RecordsTest, SplitterPositionsAtLayout) {
  struct Case {
    int splitX, clientWidth, laidOut;
  };
  const Case cases[] = {
      {0, 800, 280}, {100, 800, 125}, {129, 800, 125}, {130, 800, 130},
      {500, 800, 500}, {900, 800, 400}, {0, 200, 100}, {100, 100, 50},
  };
  for (const Case& c : cases) EXPECT_EQ(LaidOutSplit(c.splitX, c.clientWidth), c.laidOut) << c.splitX << " in " << c.clientWidth;
}

TEST_F(RecordsTest, ResetReturnsEveryRecordToZero) {
  WindowTable[3].inUse = 1;
  WindowTable[3].splitX = 300;
  SetField(Paths.tempDirectory, "C:\\KX\\KX5TEMP");
  ConfirmFlags = CONFIRM_COPY | SAVE_ARCHIVE_NAMES;
  SelectionBuffer[1021] = 9;
  SetField(OpenArchiveName, "x.zip");
  managerMode = 1;
  activeChild = 12;
  dialogCancelled = 1;
  ResetSharedRecords();
  EXPECT_EQ(WindowTable[3].inUse, 0);
  EXPECT_EQ(WindowTable[3].splitX, 0);
  EXPECT_EQ(FieldText(Paths.tempDirectory), "");
  EXPECT_EQ(ConfirmFlags, 0);
  EXPECT_EQ(SelectionBuffer[1021], 0);
  EXPECT_EQ(FieldText(OpenArchiveName), "");
  EXPECT_EQ(managerMode, 0);
  EXPECT_EQ(activeChild, 0);
  EXPECT_EQ(dialogCancelled, 0);
}

}  // namespace
