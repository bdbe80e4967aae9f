/*
 * Checks the message boxes and the busy cursor, which work together: a box shown inside a busy
 * section must bring the arrow back for its duration and the hourglass afterwards. Boxes are
 * recorded by the platform's test layer, where the tests read their text, caption, flags and
 * owner. Window handles and the busy count are global, so the fixture resets them around each
 * test.
 */
#include "kx52/core/messages.h"

#include <gtest/gtest.h>

#include <string>

#include "kx52/core/busy.h"
#include "kx52/core/records.h"
#include "platform/testing.h"
#include "platform/user.h"
#include "tests/platform/headless.h"

namespace {

class MessagesTest : public kxtest::Headless {
 protected:
  void SetUp() override {
    kxtest::Headless::SetUp();
    ResetSharedRecords();
  }
  // A failed ASSERT can leave a test inside a busy section. Ending sections until the count is 0
  // keeps the hourglass from reaching the next test.
  void TearDown() override {
    while (BusyCount() > 0) EndBusy();
    ResetSharedRecords();
    kxtest::Headless::TearDown();
  }
  // Needs at least one recorded box, and the reference is good only until the next box is shown.
  static const KxMessageBoxRecord& LastBox() { return KxTestMessageBoxes().back(); }
};

TEST_F(MessagesTest, EveryBoxIsTaskModalWithAnIcon) {
  struct Case {
    UINT given;
    UINT shown;
  };
  // The exclamation icon is added only when no icon was given, and task modality only when the box
  // is not system modal already. So MB_YESNO gains both, while the last row passes unchanged.
  const Case cases[] = {
      {MB_OK, MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL},
      {MB_YESNO, MB_YESNO | MB_ICONEXCLAMATION | MB_TASKMODAL},
      {MB_OK | MB_ICONSTOP, MB_OK | MB_ICONSTOP | MB_TASKMODAL},
      {MB_YESNO | MB_ICONQUESTION, MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL},
      {MB_OK | MB_ICONSTOP | MB_SYSTEMMODAL, MB_OK | MB_ICONSTOP | MB_SYSTEMMODAL},
  };
  for (const Case& c : cases) {
    // IDNO is not an answer that an MB_OK box would give by itself, so getting it back shows that
    // ShowMessage returns the box's own result.
    KxTestQueueMessageBoxAnswer(IDNO);
    EXPECT_EQ(ShowMessage(0, "text", "Kestrix", c.given), IDNO);
    EXPECT_EQ(LastBox().flags, c.shown) << std::hex << c.given;
    EXPECT_EQ(LastBox().caption, "Kestrix");
  }
}

TEST_F(MessagesTest, StringMessagesComeFromTheTable) {
  ShowStringMessage(0, 3014);
  EXPECT_EQ(LastBox().text, "Please select at least one file\nIn the archive window.");
  EXPECT_EQ(LastBox().caption, "Kestrix");
  EXPECT_EQ(LastBox().flags, UINT(MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL));
  // A number without a string still shows a box, with a fixed text in place of the message.
  ShowStringMessage(0, 9999);
  EXPECT_EQ(LastBox().text, "Cannot load string.");

  EXPECT_EQ(StringMessage(3035, "c:\\a.zip"),
            "Caution! c:\\a.zip may be damaged,or a multiple volume.\nYou may need to repair it.");
  EXPECT_EQ(StringMessage(3001, "32"), "The maximum window limit is: 32.");
  EXPECT_EQ(StringMessage(3052, "7"), "7 Files at %.1f%");  // one argument only; the rest stays
  EXPECT_EQ(StringMessage(9999, "x"), "Cannot load string.");
}

TEST_F(MessagesTest, ReportStringErrorAppendsTheResourceName) {
  struct Case {
    int id;
    std::string extra;
    std::string text;
  };
  // The text is the string, one more space, then the extra. An empty extra still gets that space,
  // and number 0 leaves just " only". With 180 characters the space and the extra are both
  // dropped, not cut short.
  const Case cases[] = {
      {101, "NEW_ARCHIVE", " Cannot create dialog box  NEW_ARCHIVE"},
      {104, "", " Cannot load bitmap  "},
      {0, "only", " only"},
      {101, std::string(180, 'x'), " Cannot create dialog box "},  // too long to append
  };
  for (const Case& c : cases) {
    EXPECT_NE(ReportStringError(0, c.id, c.extra.c_str(), MB_OK), 0);
    EXPECT_EQ(LastBox().text, c.text) << c.id;
  }
  // Returns 0 although a box appears, and that box is system modal with a stop icon whatever flags
  // the caller gave.
  EXPECT_EQ(ReportStringError(0, 9999, "x", MB_OK), 0);
  EXPECT_EQ(LastBox().text, "Cannot load string.");
  EXPECT_EQ(LastBox().flags, UINT(MB_OK | MB_ICONSTOP | MB_SYSTEMMODAL));
}

TEST_F(MessagesTest, NoticesAndOutOfMemoryHaveTheirOwners) {
  // Made-up handles will do, because the owner is only recorded. The active child is preferred as
  // owner; the MDI client serves while there is none.
  mdiClient = 0x1234;
  ShowNotice("first");
  EXPECT_EQ(LastBox().owner, 0x1234);
  activeChild = 0x2345;
  ShowNotice("second");
  EXPECT_EQ(LastBox().owner, 0x2345);
  EXPECT_EQ(LastBox().flags, UINT(MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL));

  ShowOutOfMemory();
  EXPECT_EQ(LastBox().text, "Out of Memory");
  EXPECT_NE(LastBox().caption, "Kestrix");
  EXPECT_EQ(LastBox().flags, UINT(MB_OK | MB_ICONSTOP | MB_SYSTEMMODAL));
}

// What a cursor shows: the standard cursor whose image it carries.
int Look(HCURSOR cursor) { return KxTestCursorStandardId(cursor); }

TEST_F(MessagesTest, BusySectionsTurnTheArrowIntoTheHourglassAndBoxesShowTheArrow) {
  HCURSOR arrow = LoadCursor(0, IDC_ARROW), wait = LoadCursor(0, IDC_WAIT);
  // Read before any busy section, because BeginBusy changes the image behind the arrow's handle
  // and not the handle itself.
  const int arrowLook = Look(arrow), waitLook = Look(wait);
  ASSERT_NE(arrowLook, waitLook);
  // Comes before the first BeginBusy, while the arrow still has its own image to keep.
  ASSERT_TRUE(SaveArrowImage());
  SetCursor(arrow);
  EXPECT_EQ(BeginBusy(), 1);
  EXPECT_EQ(Look(arrow), waitLook) << "every arrow is an hourglass";
  EXPECT_EQ(GetCursor(), arrow) << "under the same handle";
  EXPECT_EQ(BeginBusy(), 2);
  // Changes the image only. The count stays 2, which is how ReapplyBusy knows that the hourglass
  // is still due.
  RestoreArrowNow();
  EXPECT_EQ(Look(arrow), arrowLook);
  EXPECT_EQ(BusyCount(), 2);
  ReapplyBusy();
  EXPECT_EQ(Look(arrow), waitLook);
  ShowMessage(0, "inside", "Kestrix", MB_OK);
  EXPECT_EQ(Look(arrow), waitLook) << "the hourglass comes back after the box";
  EXPECT_EQ(EndBusy(), 1);
  EXPECT_EQ(Look(arrow), waitLook) << "one continuous hourglass";
  EXPECT_EQ(EndBusy(), 0);
  EXPECT_EQ(Look(arrow), arrowLook);
  EXPECT_EQ(EndBusy(), 0);  // never below 0
  EXPECT_EQ(Look(arrow), arrowLook);
  // With the count at 0, neither the end of a box nor ReapplyBusy may bring an hourglass.
  ShowMessage(0, "idle", "Kestrix", MB_OK);
  ReapplyBusy();
  EXPECT_EQ(Look(arrow), arrowLook) << "no hourglass outside a busy section";
  // The frame's destruction puts the arrow back even inside a section.
  BeginBusy();
  RestoreArrowImage();
  EXPECT_EQ(Look(arrow), arrowLook);
  EndBusy();
  EXPECT_EQ(Look(arrow), arrowLook);
}

}  // namespace
