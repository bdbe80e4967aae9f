// The read-only formats' catalogue: rows in the ZIP columns, the window's totals, failures.
#include "kx52/catalogue/other_catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kx52/core/records.h"
#include "kx52/core/window_words.h"
#include "platform/kernel.h"
#include "platform/testing.h"
#include "platform/user.h"
#include "tests/catalogue/zip_fixtures.h"
#include "tests/platform/headless.h"

namespace {

constexpr int kSlot = 4;

// Builds a parent window with a header and a list pane, and fills in the words the loader works
// with. LoadOtherCatalogue is given just the pane, yet its totals and count are read back from the
// parent window, so the parent link and these words must be in place before a load.
class OtherCatalogueTest : public kxtest::Headless {
 protected:
  void SetUp() override {
    kxtest::Headless::SetUp();
    ResetSharedRecords();
    ASSERT_TRUE(classes.copy("kxlistbox", "listbox"));
    classes.recording("kxtestother", CS_DBLCLKS, kArchiveWindowBytes);
    window = track(CreateWindow("kxtestother", "t.tar.gz", WS_OVERLAPPEDWINDOW, 0, 0, 600, 400, 0, 0, 0, nullptr));
    header = CreateWindow("static", "", WS_CHILD, 0, 0, 600, 20, window, 0, 0, nullptr);
    pane = CreateWindow("kxlistbox", "", WS_CHILD | WS_VSCROLL, 0, 20, 600, 300, window, 0, 0, nullptr);
    ASSERT_TRUE(window && header && pane);
    // The fixture owns this handle: it is stored in the window's WW_INFO word here and freed in
    // TearDown.
    info = NewArchiveInfo();
    WindowTable[kSlot].archiveHeader = header;
    WriteArchiveWord(window, WW_SLOT, kSlot);
    WriteArchiveWord(window, WW_KIND, KIND_OTHER);
    WriteArchiveWord(window, WW_INFO, info);
    // A big sparse member: its size is counted in 64 bits.
    ASSERT_EQ(fixtures::Run(files.path(), "mkdir -p Tree/Sub && printf 'hello, world\\n' > 'Tree/Read Me.TXT' && "
                                          "truncate -s 5G Tree/Sub/big.img && "
                                          "touch -d '2024-03-05 14:07' 'Tree/Read Me.TXT' Tree/Sub/big.img && "
                                          "tar -czSf t.tar.gz Tree"),
              0);
  }
  void TearDown() override {
    FreeArchiveInfo(info);
    ResetSharedRecords();
    kxtest::Headless::TearDown();
  }
  std::vector<std::string> Items() {
    std::vector<std::string> items;
    int count = static_cast<int>(SendMessage(pane, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      // LB_GETTEXTLEN leaves out the terminating zero, while LB_GETTEXT writes it; it lands on the
      // string's own terminator.
      std::string text(static_cast<size_t>(SendMessage(pane, LB_GETTEXTLEN, i, 0)), '\0');
      SendMessage(pane, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()));
      items.push_back(text);
    }
    return items;
  }
  fixtures::TempDir files;
  kxtest::TestClasses classes;
  HWND window = 0, header = 0, pane = 0;
  HGLOBAL info = 0;
};

// `tar -C dir .` stores "./name": the row shows the name alone and keeps the stored name whole.
TEST_F(OtherCatalogueTest, ALeadingDotDirectoryIsNotShownButStaysInTheStoredName) {
  ASSERT_EQ(fixtures::Run(files.path(), "tar -czSf dot.tar.gz -C Tree ."), 0);
  ASSERT_EQ(LoadOtherCatalogue(files / "dot.tar.gz", pane, "*.*"), 1);
  std::vector<std::string> names;
  // Searching for a tab after the first tab finds the second one, so this keeps the shown and the
  // stored name and drops the sizes and times.
  for (const std::string& row : Items()) names.push_back(row.substr(0, row.find('\t', row.find('\t') + 1)));
  // tar stores entries in the order the directory yields them, which is not fixed, so the names
  // are sorted before comparing.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"read me.txt\t./Read Me.TXT", "sub\\big.img\t./Sub/big.img"}));
  EXPECT_EQ(ReadArchiveWord(window, WW_MEMBER_COUNT), 2);
}

TEST_F(OtherCatalogueTest, RowsInTheZipColumnsAndTheWindowsTotals) {
  const std::string archive = files / "t.tar.gz";
  // The result 1 means success and is not a count: this archive has two files.
  ASSERT_EQ(LoadOtherCatalogue(archive, pane, "*.*"), 1);
  const std::vector<std::string> rows = Items();
  ASSERT_EQ(rows.size(), 2u) << ::testing::PrintToString(rows);  // the files; directories give no rows
  // The packed column repeats the unpacked size, 13 and 13, so the ratio is 00%.
  EXPECT_NE(std::find(rows.begin(), rows.end(), "tree\\read me.txt\tTree/Read Me.TXT\t13\t13\t00%\t03-05-2024\t 2:07p"),
            rows.end());
  EXPECT_NE(std::find(rows.begin(), rows.end(),
                      "tree\\sub\\big.img\tTree/Sub/big.img\t5368709120\t5368709120\t00%\t03-05-2024\t 2:07p"),
            rows.end());
  EXPECT_EQ(ReadArchiveWord(window, WW_MEMBER_COUNT), 2);
  EXPECT_EQ(ReadArchiveWord(window, WW_UNPACKED_BYTES), 5368709120LL + 13);
  EXPECT_EQ(ReadArchiveWord(window, WW_ARCHIVE_BYTES), static_cast<int64_t>(fixtures::ReadFile(archive).size()));
  // The packed total is the size of the archive file, so it is not the sum of the packed column.
  EXPECT_EQ(ReadArchiveWord(window, WW_PACKED_BYTES), ReadArchiveWord(window, WW_ARCHIVE_BYTES));
  EXPECT_TRUE(KxTestMessageBoxes().empty());

  // The mask picks members by their shown names.
  SendMessage(pane, LB_RESETCONTENT, 0, 0);
  // The shown name is lower case, "read me.txt", so a match with *.TXT depends on the mask
  // ignoring case.
  ASSERT_EQ(LoadOtherCatalogue(archive, pane, "*.TXT"), 1);
  EXPECT_EQ(Items().size(), 1u);
  EXPECT_EQ(ReadArchiveWord(window, WW_MEMBER_COUNT), 1);
}

TEST_F(OtherCatalogueTest, ADamagedArchiveShowsOneBoxAndZeroesTheCount) {
  // Starting from 7 makes the final 0 meaningful: the failed load must have written it.
  WriteArchiveWord(window, WW_MEMBER_COUNT, 7);
  fixtures::WriteFile(files / "bad.tar.gz", std::string(300, 'b'));
  EXPECT_EQ(LoadOtherCatalogue(files / "bad.tar.gz", pane, "*.*"), -1);
  ASSERT_EQ(KxTestMessageBoxes().size(), 1u);
  // The message box belongs to the archive window, not to the list pane that was passed in.
  EXPECT_EQ(KxTestMessageBoxes()[0].owner, window);
  EXPECT_NE(KxTestMessageBoxes()[0].text.find(files / "bad.tar.gz"), std::string::npos);
  EXPECT_EQ(ReadArchiveWord(window, WW_MEMBER_COUNT), 0);
}

}  // namespace
