// The Select All commands of the frame: Edit's takes the archive pane, File's the directory pane
// with its summary in the status bar.
#include <gtest/gtest.h>

#include "kx52/catalogue/totals.h"
#include "tests/windows/archive_frame_fixture.h"

namespace {

using SelectAllCommands = fixtures::ArchiveFrame;

// Sends the frame its two select-all commands and checks which pane each one acts on, through the
// list boxes' selection and the status pane's text. The archive is opened first so that both panes
// have rows. The member command is sent twice to see it toggle, then the file command once, after
// the status text has been emptied.
TEST_F(SelectAllCommands, EditTakesTheArchivePaneAndFileTheDirectoryPane) {
  WriteFile(root / "src" / "one.txt", "x");
  WriteFile(root / "src" / "two.txt", "y");
  Shell("cd '" + (root / "src").string() + "' && zip -q '" + Work("a.zip").string() + "' one.txt two.txt");
  WriteFile(Work("notes.txt"), std::string(100, 'n'));
  std::filesystem::create_directories(Work("SUB"));
  HWND window = Open("C:\\WORK\\A.ZIP");
  ASSERT_NE(window, 0);
  WindowSlot& slot = SlotOf(window);
  ASSERT_EQ(SendMessage(slot.archiveList, LB_GETCOUNT, 0, 0), 2);

  SendMessage(frameWindow, WM_COMMAND, kSelectAllMembers, 0);
  EXPECT_EQ(slot.focusList, slot.archiveList);
  EXPECT_EQ(SendMessage(slot.archiveList, LB_GETSELCOUNT, 0, 0), 2);
  SendMessage(frameWindow, WM_COMMAND, kSelectAllMembers, 0);
  EXPECT_EQ(SendMessage(slot.archiveList, LB_GETSELCOUNT, 0, 0), 0) << "the second time deselects";

  SetWindowText(statusSelectionPane, "");
  SendMessage(frameWindow, WM_COMMAND, kSelectAllFiles, 0);
  std::vector<std::string> rows = Rows(slot.directoryList);
  int files = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    bool selected = SendMessage(slot.directoryList, LB_GETSEL, i, 0) > 0;
    // Drives and directories are the rows in brackets; they must stay unselected, and each
    // remaining row must be selected.
    EXPECT_EQ(selected, rows[i][0] != '[') << rows[i];
    files += selected;
  }
  EXPECT_EQ(files, 2);
  char summary[100] = {};
  GetWindowText(statusSelectionPane, summary, sizeof summary);
  // The size of a.zip depends on the zip tool, so it is read from disk; the other 100 bytes are
  // notes.txt.
  const auto archiveBytes = std::filesystem::file_size(Work("a.zip"));
  EXPECT_EQ(std::string(summary), std::to_string(archiveBytes + 100) + " Bytes In 2 Files.");
}

}  // namespace
