// The display selection dialog: what each check box writes into the edit, and Ok storing the
// selection and listing the pane again.
#include "kx52/windows/directory_mask.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "kx52/core/modal_dialog.h"
#include "tests/windows/panes_fixture.h"

namespace {

using Panes = fixtures::Panes;

// Checks the display selection dialog in two layers. MaskAfterClick is called directly with box
// states and gives the text for the edit and the corrected boxes. The other tests create the real
// dialog over the fixture's archive window, press Ok or Cancel by WM_COMMAND and look at the
// slot's directoryMask and the rows of the list. They set activeChild before creating the dialog,
// so that it works on that window's pane.
TEST(MaskCheckBoxes, EachClickWritesItsSelection) {
  // Boxes in the order allArchives, arj, zip, programs, allFiles; the clicked box shows its new state.
  struct Case {
    int box;
    MaskBoxes before;
    // The expected return value; where it is false the text stays empty and the boxes stay as they
    // were.
    bool changes;
    const char* text;
    MaskBoxes after;
  };
  // Ticking a box puts its own patterns first and the other boxes' after them: ARJ with everything
  // ticked gives "*.ARJ", the programs and "*.zip", and clears allArchives and allFiles. Unticking
  // lists what is left, with a leading space, or gives an empty text when nothing is left. All
  // archives clears arj and zip whether it is ticked or unticked.
  const Case cases[] = {
      {IDC_MASK_ALL_FILES, {1, 1, 1, 1, 1}, true, "*.*", {0, 0, 0, 0, 1}},
      {IDC_MASK_ALL_FILES, {0, 1, 0, 0, 0}, false, "", {0, 1, 0, 0, 0}},
      {IDC_MASK_PROGRAMS, {0, 0, 0, 1, 1}, true, "*.exe; *.com; *.bat; *.pif", {0, 0, 0, 1, 0}},
      {IDC_MASK_PROGRAMS, {0, 1, 1, 1, 0}, true, "*.exe; *.com; *.bat; *.pif; *.arj; *.zip", {0, 1, 1, 1, 0}},
      {IDC_MASK_PROGRAMS, {1, 0, 0, 1, 0}, true, "*.exe; *.com; *.bat; *.pif; *.arj; *.zip", {1, 0, 0, 1, 0}},
      {IDC_MASK_PROGRAMS, {0, 1, 1, 0, 0}, true, " *.arj; *.zip", {0, 1, 1, 0, 0}},
      {IDC_MASK_PROGRAMS, {0, 0, 0, 0, 1}, true, " *.*", {0, 0, 0, 0, 1}},
      {IDC_MASK_PROGRAMS, {0, 0, 0, 0, 0}, true, "", {0, 0, 0, 0, 0}},
      {IDC_MASK_ARJ, {1, 1, 1, 1, 1}, true, "*.ARJ; *.exe; *.com; *.bat; *.pif; *.zip", {0, 1, 1, 1, 0}},
      {IDC_MASK_ARJ, {0, 0, 1, 1, 0}, true, " *.exe; *.com; *.bat; *.pif; *.zip", {0, 0, 1, 1, 0}},
      {IDC_MASK_ARJ, {0, 0, 0, 0, 1}, true, " *.*", {0, 0, 0, 0, 1}},
      {IDC_MASK_ZIP, {1, 1, 1, 0, 1}, true, "*.ZIP; *.arj", {0, 1, 1, 0, 0}},
      {IDC_MASK_ZIP, {0, 1, 0, 1, 0}, true, " *.exe; *.com; *.bat; *.pif; *.arj", {0, 1, 0, 1, 0}},
      {IDC_MASK_ALL_ARCHIVES, {1, 1, 1, 1, 1}, true, "*.arj; *.zip; *.exe; *.com; *.bat; *.pif", {1, 0, 0, 1, 0}},
      {IDC_MASK_ALL_ARCHIVES, {0, 1, 1, 1, 1}, true, " *.*; *.exe; *.com; *.bat; *.pif", {0, 0, 0, 1, 1}},
      {IDC_MASK_ALL_ARCHIVES, {0, 1, 1, 0, 0}, true, "", {0, 0, 0, 0, 0}},
      {IDC_MASK_NEW, {0, 0, 0, 0, 0}, false, "", {0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    // A copy, because MaskAfterClick corrects the boxes in place.
    MaskBoxes boxes = c.before;
    std::string text;
    SCOPED_TRACE(testing::Message() << "box " << c.box << " expecting \"" << c.text << "\"");
    EXPECT_EQ(MaskAfterClick(c.box, boxes, text), c.changes);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(boxes.allArchives, c.after.allArchives);
    EXPECT_EQ(boxes.arj, c.after.arj);
    EXPECT_EQ(boxes.zip, c.after.zip);
    EXPECT_EQ(boxes.programs, c.after.programs);
    EXPECT_EQ(boxes.allFiles, c.after.allFiles);
  }
}

TEST_F(Panes, OkStoresTheSelectionOfTheFocusedPaneAndListsItAgain) {
  WriteFile(root / "c/WORK/a.zip", 1);
  WriteFile(root / "c/WORK/b.txt", 1);
  activeChild = window;
  // CreateDialog returns at once, unlike a modal call, so the test itself can click and read the
  // controls.
  HWND dialog = CreateDialog(0, "DIR_MASK", window, KX4_DIRECTORYMASKDLGPROC);
  ASSERT_NE(dialog, 0);
  char text[300] = {};
  GetDlgItemText(dialog, IDC_MASK_CURRENT, text, sizeof text);
  EXPECT_STREQ(text, "*.*");
  ShowWindow(dialog, SW_SHOW);
  ASSERT_TRUE(KxTestClick(GetDlgItem(dialog, IDC_MASK_ZIP), 4, 4));
  KxTestRunUntilIdle();
  GetDlgItemText(dialog, IDC_MASK_NEW, text, sizeof text);
  EXPECT_STREQ(text, "*.ZIP");
  SendMessage(dialog, WM_COMMAND, IDOK, 0);
  KxTestRunUntilIdle();
  EXPECT_EQ(FieldText(slot().directoryMask), "*.ZIP");
  ASSERT_EQ(SendMessage(list(), LB_GETCOUNT, 0, 0), 5);
  // The tab is part of the comparison, so the name has to end right after "a.zip".
  EXPECT_EQ(Rows().back().substr(0, 6), "a.zip\t");
  EXPECT_EQ(dialogCancelled, 0);
  // Ok may already have destroyed the dialog.
  if (IsWindow(dialog)) DestroyWindow(dialog);
}

TEST_F(Panes, ASelectionIsKeptWholeAndUsedAndCancelKeepsTheOld) {
  WriteFile(root / "c/WORK/a.zip", 1);
  WriteFile(root / "c/WORK/b.txt", 1);
  activeChild = window;
  // Over 300 characters; only the last pattern matches a file.
  std::string longMask;
  while (longMask.size() < 300) longMask += "*.a" + std::to_string(longMask.size() % 10) + "; ";
  // Fifty patterns of six characters, such as "*.a0; ", make 300, and this one brings the mask to
  // 305. If the end were cut off anywhere, a.zip would not be listed.
  longMask += "*.zip";
  // Cancel goes first, while the stored mask is still "*.*"; after Ok there would be no old mask
  // to find kept.
  for (UINT button : {IDCANCEL, IDOK}) {
    HWND dialog = CreateDialog(0, "DIR_MASK", window, KX4_DIRECTORYMASKDLGPROC);
    ASSERT_NE(dialog, 0);
    SetDlgItemText(dialog, IDC_MASK_NEW, longMask.c_str());
    SendMessage(dialog, WM_COMMAND, button, 0);
    KxTestRunUntilIdle();
    if (button == IDCANCEL) {
      EXPECT_EQ(FieldText(slot().directoryMask), "*.*");
      EXPECT_EQ(dialogCancelled, 1);
    } else {
      EXPECT_EQ(FieldText(slot().directoryMask), longMask);
      std::vector<std::string> rows = Rows();
      ASSERT_FALSE(rows.empty());
      EXPECT_EQ(rows.back().substr(0, 6), "a.zip\t") << "the pane is listed with the last pattern";
      // Drive and directory rows start with '[', so this counts the files: a.zip alone, without
      // b.txt.
      EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const std::string& r) { return r[0] != '['; }), 1);
    }
    if (IsWindow(dialog)) DestroyWindow(dialog);
  }
}

TEST_F(Panes, ASelectionTooLongToHoldIsRefusedWithTheDialogKeptAsTyped) {
  activeChild = window;
  // Empties the record of message boxes, so that the single one expected below is the refusal.
  KxTestClearMessageBoxes();
  // "*.zip; " has 7 characters and 4993 more make 5000. Because it starts with a usable pattern, a
  // mask that was shortened and stored would show up in directoryMask.
  const std::string tooLong = "*.zip; " + std::string(5000 - 7, 'q');
  HWND dialog = CreateDialog(0, "DIR_MASK", window, KX4_DIRECTORYMASKDLGPROC);
  ASSERT_NE(dialog, 0);
  SetDlgItemText(dialog, IDC_MASK_NEW, tooLong.c_str());
  SendMessage(dialog, WM_COMMAND, IDOK, 0);
  KxTestRunUntilIdle();
  ASSERT_EQ(KxTestMessageBoxes().size(), 1u);
  EXPECT_EQ(KxTestMessageBoxes()[0].text, "The mask is 5000 characters long; masks on this system hold at most " +
                                              std::to_string(kPathChars) + " characters.");
  EXPECT_TRUE(IsWindow(dialog)) << "the dialog stays up";
  EXPECT_EQ(WholeWindowText(GetDlgItem(dialog, IDC_MASK_NEW)), tooLong);
  EXPECT_EQ(FieldText(slot().directoryMask), "*.*");
  if (IsWindow(dialog)) DestroyWindow(dialog);
}

}  // namespace
