// Select All on both panes and the selected rows written to the list file.
#include "kx52/catalogue/totals.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "kx52/catalogue/rows.h"
#include "kx52/drivers/switch_settings.h"
#include "kx52/windows/directory_pane.h"
#include "tests/windows/panes_fixture.h"

namespace {

using Panes = fixtures::Panes;

// Drives the select-all toggle and the list-file writer against list boxes, and compares the rows
// left selected, the summary text and the bytes written to disk. Each test makes its window the
// active child first, because ShowSelectAll and WriteSelectedRows are given no window. Rows are
// either put in by hand as tab-separated strings or read from files made under the fixture's root.
// Selected turns a list's selection into ascending row indices that can be compared with a literal
// vector.
std::vector<int> Selected(HWND list) {
  std::vector<int> rows;
  for (int i = 0, n = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0)); i < n; ++i)
    if (SendMessage(list, LB_GETSEL, i, 0) > 0) rows.push_back(i);
  return rows;
}

TEST_F(Panes, SelectAllTwiceSelectsThenDeselectsTheArchivePane) {
  activeChild = window;
  // The third row is a comment row, marked by its leading '>'; select-all takes it along with the
  // members, hence index 2 below.
  for (const char* row : {"a.txt\ta.txt\t10\t5\t50%", "b.txt\tb.txt\t20\t8\t60%", ">Comment: 40 3\t>\t"})
    SendMessage(slot().archiveList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row));
  std::string summary;
  ShowSelectAll(kSelectAllMembers, summary);
  EXPECT_EQ(Selected(slot().archiveList), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(summary, "");
  // The toggle looks at the selection it finds: rows are selected now, so this call clears them,
  // and the third call starts from none again.
  ShowSelectAll(kSelectAllMembers, summary);
  EXPECT_TRUE(Selected(slot().archiveList).empty());
  ShowSelectAll(kSelectAllMembers, summary);
  EXPECT_EQ(Selected(slot().archiveList).size(), 3u) << "nothing selected: the next one selects again";
}

TEST_F(Panes, SelectAllInTheDirectoryPaneLeavesDrivesAndDirectoriesAndSumsTheFiles) {
  activeChild = window;
  WriteFile(root / "c/WORK/one.txt", 100);
  WriteFile(root / "c/WORK/two.txt", 23);
  std::filesystem::create_directories(root / "c/WORK/SUB");
  // The files were made on disk after the window, so the pane has to be read again before it has
  // rows for them.
  ASSERT_TRUE(RefreshDirectoryPane(0));
  std::string summary;
  ShowSelectAll(kSelectAllFiles, summary);
  // Rows 0 to 4 are drives and directories, so the two files stand at 5 and 6; their sizes give
  // 100 + 23 = 123.
  EXPECT_EQ(Selected(list()), (std::vector<int>{5, 6}));
  EXPECT_EQ(summary, "123 Bytes In 2 Files.");
  ShowSelectAll(kSelectAllFiles, summary);
  EXPECT_TRUE(Selected(list()).empty());
  // The five other rows raise the count from 2 to 7 but add no bytes.
  EXPECT_EQ(summary, "123 Bytes In 7 Files.") << "with nothing selected every row counts";
}

TEST_F(Panes, SelectedRowsGoToTheListFileOneNameALine) {
  activeChild = window;
  std::filesystem::create_directories(root / "c/TEMP");
  SetField(Paths.tempDirectory, "C:\\TEMP");
  // Index -1 appends without sorting, so the row numbers used in the cases hold. The two makefile
  // rows share their first field and differ in the second, which is where the written spelling
  // comes from.
  for (const char* row : {"[-c-]\t[-c-]\t", "[..]\t[..]\t", "[DOCS]\t[DOCS]\t", "a.txt\ta.txt\t1\t01/01/1999\t01:00a",
                          "makefile\tMakefile\t1\t01/01/1999\t01:00a", "makefile\tmakefile\t2\t01/01/1999\t01:00a"})
    SendMessage(list(), LB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(row));
  struct Case {
    std::vector<int> rows;
    PathStorage storage;
    int written;
    const char* file;
  };
  // A directory is written as its name plus \*.*, while drive rows and [..] are passed over: four
  // rows selected in the second case give two names. Full storage puts the pane's directory in
  // front.
  const Case cases[] = {
      {{2}, PathStorage::Relative, 1, "DOCS\\*.*\r\n"},
      {{0, 1, 2, 3}, PathStorage::Relative, 2, "DOCS\\*.*\r\na.txt\r\n"},
      {{2, 3}, PathStorage::Full, 2, "C:\\WORK\\DOCS\\*.*\r\nC:\\WORK\\a.txt\r\n"},
      {{0, 1}, PathStorage::Relative, 0, ""},
      {{4, 5}, PathStorage::Relative, 2, "Makefile\r\nmakefile\r\n"},  // each its own file
      {{4}, PathStorage::Full, 1, "C:\\WORK\\Makefile\r\n"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(root / "c/TEMP/kx5files");
    // Index -1 addresses every row, so nothing selected by the previous case is left over.
    SendMessage(list(), LB_SETSEL, FALSE, -1);
    for (int i : c.rows) SendMessage(list(), LB_SETSEL, TRUE, i);
    Switches.pathStorage = c.storage;
    EXPECT_EQ(WriteSelectedRows(), c.written) << c.file;
    EXPECT_EQ(KxScratchRead(root / "c/TEMP/kx5files"), c.file);
  }
  SendMessage(list(), LB_SETSEL, FALSE, -1);
  EXPECT_EQ(WriteSelectedRows(), 0) << "no selection";
}

TEST_F(Panes, AListFileThatCannotBeMadeIsReported) {
  activeChild = window;
  SetField(Paths.tempDirectory, "C:\\NO-SUCH-DIR");
  SetField(OpenArchiveName, "c:\\work\\a.zip");
  SendMessage(list(), LB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("a.txt\ta.txt\t1"));
  SendMessage(list(), LB_SETSEL, TRUE, 0);
  KxTestClearMessageBoxes();
  // Zero is also the answer for an empty selection; only the message box tells the two apart.
  EXPECT_EQ(WriteSelectedRows(), 0);
  ASSERT_EQ(KxTestMessageBoxes().size(), 1u);
  // The message names the file that could not be made.
  EXPECT_EQ(KxTestMessageBoxes()[0].text, "Kestrix didn't create the requested archive:\n C:\\NO-SUCH-DIR\\kx5files");
}

TEST_F(Panes, SizesPastFourGibibytesAreSummedWhole) {
  activeChild = window;
  WriteFile(root / "c/WORK/small.txt", 3);
  // 5 << 30 is 5368709120, above 2^32 = 4294967296; a sum kept in 32 bits would wrap to
  // 1073741824.
  const uintmax_t big = uintmax_t{5} << 30;
  {
    // The temporary stream is destroyed at the end of this statement, so the empty file exists and
    // is closed before it is resized.
    std::ofstream(root / "c/WORK/sparse.bin");
    std::error_code error;
    std::filesystem::resize_file(root / "c/WORK/sparse.bin", big, error);
    if (error) GTEST_SKIP() << "this file system cannot hold a sparse 5 GiB file: " << error.message();
  }
  ASSERT_TRUE(RefreshDirectoryPane(0));
  EXPECT_EQ(slot().directoryBytes, int64_t(big + 3));
  std::vector<std::string> rows = Rows();
  // The tab in the prefix makes the whole first field match, not just the start of a longer name.
  auto row = std::find_if(rows.begin(), rows.end(), [](const std::string& r) { return r.rfind("sparse.bin\t", 0) == 0; });
  ASSERT_NE(row, rows.end());
  EXPECT_EQ(RowSize(*row), int64_t(big));
  std::string summary;
  ShowSelectAll(kSelectAllFiles, summary);
  EXPECT_EQ(summary, "5368709123 Bytes In 2 Files.");
}

}  // namespace
