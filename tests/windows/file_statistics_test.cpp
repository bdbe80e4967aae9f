// File Statistics on real archive windows: the refusals by what is selected, and the archive's
// and a member's figures on the dialog's gauges.
#include "kx52/catalogue/file_statistics.h"

#include <gtest/gtest.h>

#include "kx52/catalogue/rows.h"
#include "kx52/core/frame.h"
#include "kx52/core/messages.h"
#include "tests/windows/archive_frame_fixture.h"

namespace {

// Sent to the frame as WM_COMMAND, so each test goes through the frame's own dispatch instead of
// calling the dialog directly.
constexpr WPARAM kFileStatisticsCommand = 1031;

class FileStats : public fixtures::ArchiveFrame {
 protected:
  // stats.zip: noise.bin, 120000 bytes that do not pack, stored; text.txt, 300000 bytes that pack
  // to almost nothing; and an archive comment.
  void MakeArchive() {
    std::string noise(120000, '\0');
    // A fixed seed gives the same bytes on every run. The top byte of each step is taken because
    // the low bits of such a generator repeat after short periods and could pack.
    uint32_t seed = 12345;
    for (char& c : noise) {
      seed = seed * 1103515245u + 12345u;
      c = static_cast<char>(seed >> 24);
    }
    WriteFile(root / "src" / "noise.bin", noise);
    WriteFile(root / "src" / "text.txt", std::string(300000, 'k'));
    const std::string archive = Work("stats.zip").string();
    // The cd keeps directory names out of the member names. Level 0 stores noise.bin, level 9
    // packs text.txt into the same archive, and -z reads the archive comment from standard input.
    // The && chain stops at the first step that fails.
    Shell("cd '" + (root / "src").string() + "' && zip -q0 '" + archive + "' noise.bin && zip -q9 '" + archive +
          "' text.txt && echo 'the title' | zip -qz '" + archive + "'");
  }
  // Clears the whole selection first, since index -1 in LB_SETSEL means every row. For the same
  // reason a negative index must stop here: passed on with TRUE it would select all rows instead
  // of none.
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
  // Adds a directory-like row by hand, because the archive was zipped without any directory and
  // the last case needs one to select.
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
    // The command acts on the active child, so each case brings its own window forward and checks
    // that this took effect.
    SendMessage(mdiClient, WM_MDIACTIVATE, c.window, 0);
    ASSERT_EQ(activeChild, c.window);
    Select(SlotOf(c.window).archiveList, *c.selected ? RowIndex(SlotOf(c.window).archiveList, c.selected) : -1);
    KxTestClearMessageBoxes();
    // Reset for each case, so that the 1 expected below can only come from this command.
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
  // The packed size depends on the zip program in use, so it is read from the row and not written
  // as a constant.
  const int64_t textPacked = RowPackedSize(ListRowText(pane, RowIndex(pane, "text.txt")));
  // Below 1000 the size is shown in bytes, and adding it to 120000 still gives "120 K", because K
  // is a cut thousand. Both texts expected below rely on this.
  ASSERT_LT(textPacked, 1000);
  // Works in double, as integer division would lose the decimal: 39 of 45 bytes is 86.67, which
  // leaves "13.3%".
  auto percent = [](double unpacked, double packed) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f%%", 100.0 - packed * 100.0 / unpacked);
    return std::string(text);
  };
  struct Case {
    const char* member;
    std::string original, compressed, percent;
  };
  const Case cases[] = {
      {"noise.bin", "120 K", "120 K", "0.0%"},
      {"text.txt", "300 K", std::to_string(textPacked) + " Bytes", percent(300000, double(textPacked))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    Select(pane, RowIndex(pane, c.member));
    // With both rows selected the figures must still be those of noise.bin, the first one. The
    // std::string makes this a comparison of characters, not of pointers.
    if (c.member == std::string("noise.bin")) SendMessage(pane, LB_SETSEL, TRUE, RowIndex(pane, "text.txt"));
    fixtures::DialogSeen seen =
        WhileDialog([] { SendMessage(frameWindow, WM_COMMAND, kFileStatisticsCommand, 0); }, PressOk);
    EXPECT_EQ(seen.caption, "File Statistics");
    EXPECT_EQ(seen.Text(IDC_STATS_ARCHIVE_NAME), "stats.zip");
    EXPECT_EQ(seen.Text(IDC_STATS_FILE_COUNT), "2");
    // 120000 + 300000 bytes; the archive comment adds neither to this sum nor to the file count.
    EXPECT_EQ(seen.Text(IDC_STATS_ARCHIVE_ORIGINAL), "420 K");
    // The members' packed bytes, as the status bar counts them.
    EXPECT_EQ(seen.Text(IDC_STATS_ARCHIVE_COMPRESSED), "120 K");
    EXPECT_EQ(seen.Text(IDC_STATS_ARCHIVE_PERCENT), percent(420000, 120000.0 + double(textPacked)));
    EXPECT_EQ(seen.Text(IDC_STATS_MEMBER_NAME), c.member);
    EXPECT_EQ(seen.Text(IDC_STATS_MEMBER_ORIGINAL), c.original);
    EXPECT_EQ(seen.Text(IDC_STATS_MEMBER_COMPRESSED), c.compressed);
    EXPECT_EQ(seen.Text(IDC_STATS_MEMBER_PERCENT), c.percent);
    EXPECT_TRUE(KxTestMessageBoxes().empty());
  }
}

// A self-extracting program: its stub makes the file far larger than what its members pack to.
TEST_F(FileStats, TheStatusBarAndTheDialogShowOneSavingForAProgramWithAStub) {
  WriteFile(root / "src" / "small.txt", std::string(45, 'k'));
  const std::string work = (root / "c" / "WORK").string();
  WriteFile(Work("setup.exe"), "MZ" + std::string(11000, '\x90'));
  // Appending the zip to the stub leaves its recorded offsets short by the stub's length; zip -A
  // corrects them for the new file.
  Shell("cd '" + (root / "src").string() + "' && zip -q9 '" + work + "/small.zip' small.txt && cat '" + work +
        "/small.zip' >> '" + work + "/setup.exe' && zip -qA '" + work + "/setup.exe'");
  HWND window = Open("C:\\WORK\\SETUP.EXE");
  ASSERT_NE(window, 0);
  HWND pane = SlotOf(window).archiveList;
  const int64_t packed = RowPackedSize(ListRowText(pane, RowIndex(pane, "small.txt")));
  char expected[32];
  // Only the member's packed bytes count. Measured on the whole file, at least 11002 bytes against
  // 45, the saving would come out below -24000%.
  std::snprintf(expected, sizeof expected, "%.1f%%", 100.0 - double(packed) * 100.0 / 45.0);
  auto archivePane = [] {
    char text[100] = {};
    GetWindowText(statusArchivePane, text, sizeof text);
    return std::string(text);
  };
  EXPECT_EQ(archivePane(), std::string("1 Files at ") + expected);
  // The frame's layout (after a bar is switched, say) writes the same figure.
  LayoutFrame(frameWindow, 900, 640);
  EXPECT_EQ(archivePane(), std::string("1 Files at ") + expected);
  Select(pane, RowIndex(pane, "small.txt"));
  fixtures::DialogSeen seen =
      WhileDialog([] { SendMessage(frameWindow, WM_COMMAND, kFileStatisticsCommand, 0); }, PressOk);
  EXPECT_EQ(seen.Text(IDC_STATS_ARCHIVE_ORIGINAL), "45 Bytes");
  EXPECT_EQ(seen.Text(IDC_STATS_ARCHIVE_COMPRESSED), std::to_string(packed) + " Bytes");
  EXPECT_EQ(seen.Text(IDC_STATS_ARCHIVE_PERCENT), expected);
  EXPECT_EQ(seen.Text(IDC_STATS_MEMBER_ORIGINAL), "45 Bytes");
  EXPECT_EQ(seen.Text(IDC_STATS_MEMBER_PERCENT), expected);
}

TEST(FileStatsFigures, SizesAndTheSavingComeFromTheBytes) {
  struct Case {
    int64_t original, compressed;
    const char *originalText, *compressedText, *percentText;
  };
  // Nothing out of nothing must not divide by zero. 120700 is cut to "120 K", not rounded, and 999
  // is the last size shown in bytes. Growth gives a negative saving: 11000 of 2000 is 550%, so
  // -450.0%. Five thousand million does not fit 32 bits, which checks that the sizes stay 64 bits
  // wide.
  const Case cases[] = {
      {0, 0, "0 Bytes", "0 Bytes", "0.0%"},
      {45, 39, "45 Bytes", "39 Bytes", "13.3%"},
      {999, 1000, "999 Bytes", "1 K", "-0.1%"},
      {420000, 120700, "420 K", "120 K", "71.3%"},
      {2000, 11000, "2 K", "11 K", "-450.0%"},
      {5000000000LL, 1000, "5000000 K", "1 K", "100.0%"},
  };
  for (const Case& c : cases) {
    SizeFigures f = FiguresOf(c.original, c.compressed);
    EXPECT_EQ(SizeText(f.originalBytes), c.originalText) << c.original;
    EXPECT_EQ(SizeText(f.compressedBytes), c.compressedText) << c.compressed;
    EXPECT_EQ(PercentText(f.percent), c.percentText) << c.original << " " << c.compressed;
  }
}

}  // namespace
