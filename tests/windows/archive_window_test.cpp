// Real archive windows in a frame: their columns before any row, the split as the window's width
// changes, the status bar's selection pane as the directory pane moves, and the icon of each kind.
#include "kx52/windows/archive_window.h"

#include <gtest/gtest.h>

#include <set>

#include "kx52/windows/directory_pane.h"
#include "tests/windows/archive_frame_fixture.h"

namespace {

using ArchiveWindow = fixtures::ArchiveFrame;

// Open("") leaves the window without an archive, so no archive row can have given the columns
// their places.
TEST_F(ArchiveWindow, AWindowWithoutRowsHasItsColumnsPlaced) {
  HWND untitled = Open("");
  ASSERT_NE(untitled, 0);
  const std::array<WORD, 6>& columns = SlotOf(untitled).zipColumns;
  EXPECT_GT(columns[0], 0);
  // Columns 1 to 4 must each lie right of the one before; column 5 is not checked.
  for (int i = 1; i < 5; ++i) EXPECT_GT(columns[i], columns[i - 1]) << "column " << i;
}

TEST_F(ArchiveWindow, MovingThroughDirectoriesShowsTheirSpellingAndTheirTotals) {
  WriteFile(Work("Samples/Inner.txt"), std::string(1234, 'i'));
  WriteFile(Work("Samples/more.dat"), std::string(66, 'm'));
  HWND window = Open("");
  ASSERT_NE(window, 0);
  // The frame has a single selection pane, so comparing it with this window's totals needs this
  // window to be the active child.
  ASSERT_EQ(activeChild, window);
  auto selectionPane = [] {
    char text[200] = {};
    GetWindowText(statusSelectionPane, text, sizeof text);
    return std::string(text);
  };
  // Reads the slot anew on each call, so the same lambda serves before and after the move.
  auto expected = [&] {
    return std::to_string(SlotOf(window).directoryBytes) + " Bytes In " +
           std::to_string(SlotOf(window).directoryFileCount) + " Files.";
  };
  const std::string before = selectionPane();
  ASSERT_EQ(before, expected());
  DoubleClick(window, SlotOf(window).directoryList, "[Samples]");
  EXPECT_EQ(FieldText(SlotOf(window).directory), "C:\\WORK\\Samples");
  EXPECT_EQ(Title(SlotOf(window).directoryTitle), "C:\\WORK\\Samples");
  // 1234 bytes of Inner.txt and 66 of more.dat make 1300.
  EXPECT_EQ(SlotOf(window).directoryBytes, 1300);
  EXPECT_EQ(selectionPane(), expected()) << "the selection pane follows the pane";
  EXPECT_NE(selectionPane(), before);
  DoubleClick(window, SlotOf(window).directoryList, "[..]");
  EXPECT_EQ(Title(SlotOf(window).directoryTitle), "C:\\WORK");
  EXPECT_EQ(selectionPane(), before);
}

TEST_F(ArchiveWindow, AMinimisedWindowShowsTheIconOfItsKind) {
  Shell("cd '" + Work("").string() + "' && echo x > m.txt && zip -q A.ZIP m.txt && arj a -y A.ARJ m.txt >/dev/null && "
        "tar -czf A.TAR.GZ m.txt");
  // The first two rows share KIND_ZIP, so the icon must also depend on whether an archive is open.
  const struct {
    const char* path;
    int kind;
    const char* icon;
  } cases[] = {
      {"", KIND_ZIP, "NOARCHIVE"},
      {"C:\\WORK\\A.ZIP", KIND_ZIP, "ZIP"},
      {"C:\\WORK\\A.ARJ", KIND_ARJ, "ARJ"},
      {"C:\\WORK\\A.TAR.GZ", KIND_OTHER, "OTHER"},
  };
  // LoadIcon could give two names the same handle and each comparison below would still pass; four
  // different handles in the set rule that out.
  std::set<HICON> distinct;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.icon);
    HWND window = Open(c.path, c.kind);
    ASSERT_NE(window, 0);
    ShowWindow(window, SW_MINIMIZE);
    KxTestRunUntilIdle();
    ASSERT_TRUE(IsIconic(window));
    HICON shown = static_cast<HICON>(SendMessage(window, WM_QUERYDRAGICON, 0, 0));
    EXPECT_NE(shown, HICON(0));
    EXPECT_EQ(shown, LoadIcon(Frame.instance, c.icon));
    distinct.insert(shown);
    // Each window is destroyed before the next case opens its own.
    SendMessage(mdiClient, WM_MDIDESTROY, window, 0);
  }
  EXPECT_EQ(distinct.size(), std::size(cases)) << "each kind is told apart";
}

}  // namespace
