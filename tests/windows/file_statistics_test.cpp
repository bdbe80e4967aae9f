// File Statistics on real archive windows: the refusals by what is selected, and the archive's
// and a member's figures on the dialog's gauges.
#include "kx52/catalogue/file_statistics.h"

#include <gtest/gtest.h>

#include "kx52/core/messages.h"
#include "tests/windows/archive_frame_fixture.h"

namespace {

constexpr WPARAM kFileStatisticsCommand = 1031;

class FileStats : public fixtures::ArchiveFrame {
 protected:
  // stats.zip: noise.bin, 120000 bytes that do not pack, stored; text.txt, 300000 bytes that pack
  // to almost nothing; and an archive comment.
  void MakeArchive() {
    std::string noise(120000, '\0');
    uint32_t seed = 12345;
    for (char& c : noise) {
      seed = seed * 1103515245u + 12345u;
      c = static_cast<char>(seed >> 24);
    }
    WriteFile(root / "src" / "noise.bin", noise);
    WriteFile(root / "src" / "text.txt", std::string(300000, 'k'));
    const std::string archive = Work("stats.zip").string();
    Shell("cd '" + (root / "src").string() + "' && zip -q0 '" + archive + "' noise.bin && zip -q9 '" + archive +
          "' text.txt && echo 'the title' | zip -qz '" + archive + "'");
  }
  static void Select(HWND list, int index) {
    SendMessage(list, LB_SETSEL, FALSE, -1);
    if (index >= 0) SendMessage(list, LB_SETSEL, TRUE, index);
  }
};

TEST_F(FileStats, RefusedWithoutAMemberSelected) {
  MakeArchive();
  HWND untitled = Open("");
  HWND window = Open("C:\\WORK\\STATS.ZIP");
  ASSERT_NE(window, 0);
  HWND pane = SlotOf(window).archiveList;
  SendMessage(pane, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("[SUB]\t\t0"));
  struct Case {
    HWND window;
    const char* selected;  // a row's first field or its start; empty for none
    int message;
  };
  const Case cases[] = {
      {untitled, "", 3014},
      {window, "", 3014},
      {window, ">", 3044},
      {window, "[SUB]", 3055},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selected);
    SendMessage(mdiClient, WM_MDIACTIVATE, c.window, 0);
    ASSERT_EQ(activeChild, c.window);
    Select(SlotOf(c.window).archiveList, *c.selected ? RowIndex(SlotOf(c.window).archiveList, c.selected) : -1);
    KxTestClearMessageBoxes();
    dialogCancelled = 0;
    SendMessage(frameWindow, WM_COMMAND, kFileStatisticsCommand, 0);
    ASSERT_EQ(KxTestMessageBoxes().size(), 1u);
    EXPECT_EQ(KxTestMessageBoxes()[0].text, StringMessage(c.message, ""));
    EXPECT_EQ(dialogCancelled, 1);
  }
}

TEST_F(FileStats, TheArchiveAndTheFirstSelectedMemberOnTheGauges) {
  MakeArchive();
  HWND window = Open("C:\\WORK\\STATS.ZIP");
  ASSERT_NE(window, 0);
  HWND pane = SlotOf(window).archiveList;
  struct Case {
    const char* member;
    const char* original;
    const char* compressed;
    const char* percent;
  };
  const Case cases[] = {
      {"noise.bin", "120 K", "120 K", "  0%"},
      {"text.txt", "300 K", "1 K", "100%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    Select(pane, RowIndex(pane, c.member));
    if (c.member == std::string("noise.bin")) SendMessage(pane, LB_SETSEL, TRUE, RowIndex(pane, "text.txt"));
    fixtures::DialogSeen seen =
        WhileDialog([] { SendMessage(frameWindow, WM_COMMAND, kFileStatisticsCommand, 0); }, PressOk);
    EXPECT_EQ(seen.caption, "File Statistics");
    EXPECT_EQ(seen.Text(IDC_STATS_ARCHIVE_NAME), "stats.zip");
    EXPECT_EQ(seen.Text(IDC_STATS_FILE_COUNT), "2");
    EXPECT_EQ(seen.Text(IDC_STATS_ARCHIVE_ORIGINAL), "420 K");
    // The archive file: both members' packed bytes and their headers.
    EXPECT_EQ(seen.Text(IDC_STATS_ARCHIVE_COMPRESSED), "120 K");
    EXPECT_EQ(seen.Text(IDC_STATS_ARCHIVE_PERCENT), " 72%");
    EXPECT_EQ(seen.Text(IDC_STATS_MEMBER_NAME), c.member);
    EXPECT_EQ(seen.Text(IDC_STATS_MEMBER_ORIGINAL), c.original);
    EXPECT_EQ(seen.Text(IDC_STATS_MEMBER_COMPRESSED), c.compressed);
    EXPECT_EQ(seen.Text(IDC_STATS_MEMBER_PERCENT), c.percent);
    EXPECT_TRUE(KxTestMessageBoxes().empty());
  }
}

TEST(FileStatsFigures, KilobytesAreAtLeastOneAndTheSavingMayBeNegative) {
  struct Case {
    int64_t original, compressed;
    uint64_t originalK, compressedK;
    int64_t percent;
  };
  const Case cases[] = {
      {0, 0, 1, 1, 0},
      {999, 10, 1, 1, 0},
      {420000, 120700, 420, 120, 72},
      {2000, 5000, 2, 5, -150},
      {5000000000LL, 1000, 5000000, 1, 100},
  };
  for (const Case& c : cases) {
    SizeFigures f = FiguresOf(c.original, c.compressed);
    EXPECT_EQ(f.originalK, c.originalK) << c.original;
    EXPECT_EQ(f.compressedK, c.compressedK) << c.compressed;
    EXPECT_EQ(f.percent, c.percent) << c.original << " " << c.compressed;
  }
}

}  // namespace
