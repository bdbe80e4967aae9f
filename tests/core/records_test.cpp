/*
 * Checks the shared records: the table of window slots with their paths and remembered drive
 * directories, the splitter layout, and the reset of all global state. A slot is found with
 * FindFreeSlot, claimed by setting inUse and given back with ReleaseSlot.
 */
#include "kx52/core/records.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The records are global, so they are reset before each test as well as after it.
class RecordsTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetSharedRecords(); }
  void TearDown() override { ResetSharedRecords(); }
};

TEST_F(RecordsTest, ThirtyTwoSlotsThenNoneAndAReleasedSlotIsReusedFirst) {
  for (int i = 0; i < kMaxWindows; ++i) {
    int slot = FindFreeSlot();
    ASSERT_EQ(slot, i);
    // FindFreeSlot only looks; without this mark it would return slot 0 every time.
    WindowTable[slot].inUse = 1;
  }
  EXPECT_EQ(FindFreeSlot(), -1);

  WindowSlot& seven = WindowTable[7];
  SetField(seven.directory, "C:\\WORK");
  SetSlotArchivePath(seven, "C:\\WORK\\A.ZIP");
  // The letter's case does not matter: what is stored under d: is asked for as 'D' below.
  RememberDriveDirectory(seven, "d:\\data");
  SetField(seven.archiveMask, "*.TXT");
  // With the other 31 slots still in use, the next search can only find this one.
  ReleaseSlot(7);
  EXPECT_EQ(FindFreeSlot(), 7);
  EXPECT_EQ(FieldText(seven.directory), "");
  EXPECT_EQ(FieldText(seven.archivePath), "");
  EXPECT_EQ(DriveDirectory(seven, 'D'), "");
  // Only what a release clears is cleared.
  EXPECT_EQ(FieldText(seven.archiveMask), "*.TXT");
}

TEST_F(RecordsTest, PathsAreHeldWholeAndOnlyTheShownArchivePathIsLowered) {
  WindowSlot& slot = WindowTable[0];
  SetSlotArchivePath(slot, "C:\\Kx-No-Such-Directory\\Mixed.ZIP");
  EXPECT_EQ(FieldText(slot.archivePath), "c:\\kx-no-such-directory\\mixed.zip");
  EXPECT_EQ(slot.archiveFile, "C:\\Kx-No-Such-Directory\\Mixed.ZIP");  // no such file: kept as given

  std::string longPath = "C:\\" + std::string(400, 'X');
  SetSlotArchivePath(slot, longPath);
  EXPECT_EQ(FieldText(slot.archivePath), "c:\\" + std::string(400, 'x'));
  EXPECT_EQ(slot.archiveFile, longPath);

  RememberDriveDirectory(slot, "a:\\Docs\\Old");
  EXPECT_EQ(DriveDirectory(slot, 'a'), "a:\\Docs\\Old");
  EXPECT_EQ(DriveDirectory(slot, 'A'), "a:\\Docs\\Old");
  std::string deep = "D:";
  while (deep.size() < 400) deep += "\\Level" + std::to_string(deep.size());
  RememberDriveDirectory(slot, deep);
  EXPECT_EQ(DriveDirectory(slot, 'D'), deep);
  // Neither text holds both a drive and a directory, so no other letter may gain an entry, as the
  // loop below checks.
  RememberDriveDirectory(slot, "d:");
  RememberDriveDirectory(slot, "no drive");
  for (char letter = 'A'; letter <= 'Z'; ++letter)
    if (letter != 'A' && letter != 'D') {
      EXPECT_EQ(DriveDirectory(slot, letter), "") << letter;
    }
}

TEST_F(RecordsTest, SplitterPositionsAtLayout) {
  struct Case {
    int splitX, clientWidth, laidOut;
  };
  // A split of 0 is laid out at 280 in a width of 800. Positions of 100 and 129 become 125, while
  // 130 stays. Where the window is too narrow for the split, half its width is used: 900 in 800
  // gives 400.
  const Case cases[] = {
      {0, 800, 280}, {100, 800, 125}, {129, 800, 125}, {130, 800, 130},
      {500, 800, 500}, {900, 800, 400}, {0, 200, 100}, {100, 100, 50},
  };
  for (const Case& c : cases) EXPECT_EQ(LaidOutSplit(c.splitX, c.clientWidth), c.laidOut) << c.splitX << " in " << c.clientWidth;
}

TEST_F(RecordsTest, ResetReturnsEveryRecordToZero) {
  // Each value is made nonzero first; after SetUp they are already zero and the checks would prove
  // nothing.
  WindowTable[3].inUse = 1;
  WindowTable[3].splitX = 300;
  SetField(Paths.tempDirectory, "C:\\KX\\KX5TEMP");
  ConfirmFlags = CONFIRM_COPY | SAVE_ARCHIVE_NAMES;
  // A high index, so that clearing only the start of the buffer would not pass.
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
