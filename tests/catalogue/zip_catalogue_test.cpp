// The ZIP catalogue read into the program's windows and listing files, on the headless back end.
#include "kx52/catalogue/zip_catalogue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kx52/catalogue/window_sinks.h"
#include "kx52/catalogue/zip_reader.h"
#include "kx52/core/records.h"
#include "kx52/core/window_words.h"
#include "platform/dos.h"
#include "platform/kernel.h"
#include "platform/testing.h"
#include "platform/user.h"
#include "tests/catalogue/program_drive.h"
#include "tests/catalogue/zip_fixtures.h"
#include "tests/platform/headless.h"

namespace {

// Not 0, so a slot word or table entry that had been cleared to 0 could not pass for the right
// one.
constexpr int kSlot = 3;

// Each test gets a parent window with a header, an archive pane and a plain list box as children.
// The reader is handed only a list's handle, so the parent's words and the slot's table entry,
// filled in SetUp, are what lead it to the header and the info block.
class ZipCatalogueTest : public kxtest::Headless {
 protected:
  void SetUp() override {
    kxtest::Headless::SetUp();
    ResetSharedRecords();
    // The archive pane's class: the platform's list box under the program's name.
    ASSERT_TRUE(classes.copy("kxlistbox", "listbox"));
    // The archive words are kept on a window of this class, so it is registered with
    // kArchiveWindowBytes for them.
    classes.recording("kxtestarchive", CS_DBLCLKS, kArchiveWindowBytes);
    window = track(CreateWindow("kxtestarchive", "a.zip", WS_OVERLAPPEDWINDOW, 0, 0, 600, 400, 0, 0, 0, nullptr));
    header = CreateWindow("static", "", WS_CHILD, 0, 0, 600, 20, window, 0, 0, nullptr);
    pane = CreateWindow("kxlistbox", "", WS_CHILD | WS_VSCROLL, 0, 20, 600, 300, window, 0, 0, nullptr);
    dialogList = CreateWindow("listbox", "", WS_CHILD, 0, 0, 100, 100, window, 0, 0, nullptr);
    ASSERT_TRUE(window && header && pane && dialogList);
    info = NewArchiveInfo();
    ASSERT_NE(info, 0);
    WindowTable[kSlot].archiveHeader = header;
    WriteArchiveWord(window, WW_SLOT, kSlot);
    WriteArchiveWord(window, WW_KIND, KIND_ZIP);
    WriteArchiveWord(window, WW_INFO, info);
    // The commands are joined with &&, so 0 means both archives exist: c.zip with comments from
    // the script, and e.zip with one member under a password.
    ASSERT_EQ(fixtures::Run(files.path(), "python3 " KX_SOURCE_DIR "/tests/catalogue/make_zip.py comments c.zip && "
                                         "printf s > S.txt && zip -q -P pw e.zip S.txt"),
              0);
  }
  // Leaving the program's drive comes first, while the temporary tree is still there: files is a
  // member and is removed only after TearDown has returned.
  void TearDown() override {
    fixtures::LeaveProgramDrive();
    FreeArchiveInfo(info);
    ResetSharedRecords();
    kxtest::Headless::TearDown();
  }
  static std::vector<std::string> Items(HWND list) {
    std::vector<std::string> items;
    int count = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      // LB_GETTEXTLEN leaves out the closing zero that LB_GETTEXT also writes; it lands on the
      // terminator std::string keeps behind its last character.
      std::string text(static_cast<size_t>(SendMessage(list, LB_GETTEXTLEN, i, 0)), '\0');
      SendMessage(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()));
      items.push_back(text);
    }
    return items;
  }
  // Runs the reader straight into a recording sink. Comparing windows and files with this checks
  // only the way from reader to window; whether the rows themselves are right is tested against
  // Python's view in the reader's own tests.
  static fixtures::Recording Recorded(const std::string& archive, SinkKind kind, const char* mask = "*.*") {
    fixtures::Recording r;
    ReadZipCatalogueFile(archive, fixtures::RecordingSink(r, kind), mask);
    return r;
  }
  fixtures::TempDir files;
  kxtest::TestClasses classes;
  HWND window = 0, header = 0, pane = 0, dialogList = 0;
  HGLOBAL info = 0;
};

TEST_F(ZipCatalogueTest, ArchivePaneGetsRowsHeadersAndTotals) {
  std::string archive = files / "c.zip";
  ASSERT_EQ(LoadZipCatalogue(KIND_ZIP, archive, pane, "*.*", 0), 1);
  fixtures::Recording expected = Recorded(archive, SinkKind::ArchivePane);
  EXPECT_EQ(Items(pane), expected.rows);
  // GetWindowText returns the length without the closing zero, so the buffer is cut to the text
  // before the comparison. At most 63 characters fit.
  std::string headerText(64, '\0');
  headerText.resize(static_cast<size_t>(GetWindowText(header, headerText.data(), 64)));
  EXPECT_EQ(headerText, kZipPaneHeader);
  auto* block = static_cast<ArchiveInfo*>(GlobalLock(info));
  EXPECT_EQ(FieldText(block->headerText), kZipInfoHeader);
  EXPECT_EQ(FieldText(block->headerSecond), "");
  GlobalUnlock(info);
  EXPECT_EQ(ReadArchiveWord(window, WW_MEMBER_COUNT), expected.totals.memberCount);
  EXPECT_EQ(ReadArchiveWord(window, WW_UNPACKED_BYTES), expected.totals.unpackedBytes);
  EXPECT_EQ(ReadArchiveWord(window, WW_PACKED_BYTES), expected.totals.packedBytes);
  EXPECT_EQ(ReadArchiveWord(window, WW_ARCHIVE_BYTES), static_cast<int64_t>(fixtures::ReadFile(archive).size()));
  EXPECT_EQ(ReadArchiveWord(window, WW_ENCRYPTED), 0);
  EXPECT_EQ(ReadArchiveWord(window, WW_SLOT), kSlot);
  EXPECT_EQ(ReadArchiveWord(window, WW_KIND), KIND_ZIP);
  EXPECT_TRUE(KxTestMessageBoxes().empty());

  SendMessage(pane, LB_RESETCONTENT, 0, 0);
  // A second archive read into the same window replaces the words: the encrypted flag goes from 0
  // to 1, and the count is e.zip's 1, not added to c.zip's.
  ASSERT_EQ(ReadZipCatalogue(files / "e.zip", KIND_ZIP, pane, "*.*", 0), 1);
  EXPECT_EQ(ReadArchiveWord(window, WW_ENCRYPTED), 1);
  EXPECT_EQ(ReadArchiveWord(window, WW_MEMBER_COUNT), 1);
}

TEST_F(ZipCatalogueTest, FailuresShowOneBoxAndZeroTheCount) {
  // A count left over from an earlier archive. Only a failure path that writes the word can turn
  // 99 into 0.
  WriteArchiveWord(window, WW_MEMBER_COUNT, 99);
  fixtures::WriteFile(files / "bad.zip", std::string(100, 'b'));
  EXPECT_EQ(LoadZipCatalogue(KIND_ZIP, files / "bad.zip", pane, "*.*", 0), -1);
  ASSERT_EQ(KxTestMessageBoxes().size(), 1u);
  const KxMessageBoxRecord& box = KxTestMessageBoxes()[0];
  // The box belongs to the top-level window, although the call was given the pane.
  EXPECT_EQ(box.owner, window);
  EXPECT_EQ(box.caption, "Kestrix");
  EXPECT_EQ(box.text, "Caution! " + (files / "bad.zip") + " may be damaged,or a multiple volume.\nYou may need to repair it.");
  EXPECT_EQ(box.flags, UINT(MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL));
  EXPECT_EQ(ReadArchiveWord(window, WW_MEMBER_COUNT), 0);

  // A file that does not exist: -1 and no box.
  EXPECT_EQ(LoadZipCatalogue(KIND_ZIP, files / "gone.zip", pane, "*.*", 0), -1);
  // Still the one box from bad.zip, since the record was not cleared in between.
  EXPECT_EQ(KxTestMessageBoxes().size(), 1u);
}

TEST_F(ZipCatalogueTest, DialogListsAndListingFiles) {
  std::string archive = files / "c.zip";
  // The dialog's list is a child of the same window, so 42 must survive the read: filling a dialog
  // list leaves the archive's words alone.
  WriteArchiveWord(window, WW_MEMBER_COUNT, 42);
  ASSERT_EQ(ReadZipCatalogue(archive, KIND_ZIP, dialogList, "*.txt", 0), 1);
  EXPECT_EQ(Items(dialogList), Recorded(archive, SinkKind::DialogList, "*.txt").rows);
  EXPECT_EQ(ReadArchiveWord(window, WW_MEMBER_COUNT), 42);

  std::string listing = files / "listing.txt";
  HFILE out = _lcreat(listing.c_str(), 0);
  ASSERT_NE(out, HFILE_ERROR);
  // With no list and an open file handle, the rows go to the file as text. The caller opens the
  // handle and closes it.
  EXPECT_EQ(LoadZipCatalogue(KIND_ZIP, archive, 0, "*.*", out), 1);
  _lclose(out);
  // Compared inside EXPECT_TRUE, so a mismatch does not print two whole listings.
  EXPECT_TRUE(fixtures::ReadFile(listing) == Recorded(archive, SinkKind::OutputFile).listing);

  // A listing that cannot be written is a failure, not a success.
  HFILE full = _lopen("/dev/full", OF_WRITE);
  ASSERT_NE(full, HFILE_ERROR);
  // /dev/full can be opened for writing, but writes to it fail as on a full disk, which brings out
  // the write error without filling one.
  EXPECT_EQ(ReadZipCatalogue(archive, KIND_ZIP, 0, "*.*", full), -1);
  _lclose(full);
  ASSERT_EQ(KxTestMessageBoxes().size(), 1u);
  EXPECT_EQ(KxTestMessageBoxes()[0].text, "Insufficient disk space available,\nor a read only disk was selected.");
  KxTestClearMessageBoxes();

  // Neither a list nor a file to write to gives 0, as does an empty archive name below. Both are
  // quiet, unlike the -1 of a failed read; the boxes were cleared above so that the last check
  // covers just these two calls.
  EXPECT_EQ(ReadZipCatalogue(archive, KIND_ZIP, 0, "*.*", 0), 0);
  EXPECT_EQ(ReadZipCatalogue("", KIND_ZIP, pane, "*.*", 0), 0);
  EXPECT_TRUE(Items(pane).empty());
  EXPECT_TRUE(KxTestMessageBoxes().empty());
}

TEST_F(ZipCatalogueTest, ReadsRunOnTheProgramDriveInTheDirectoryLastShownThere) {
  // Drive P: holds the program's files; the window last showed P:\SUB, where a.zip lies.
  fixtures::UseProgramDriveP(files / "p", WindowTable[kSlot]);
  ASSERT_EQ(fixtures::Run(files.path(), "cp c.zip p/SUB/a.zip"), 0);

  EXPECT_EQ(LoadZipCatalogue(KIND_ZIP, "a.zip", pane, "*.*", 0), 1);
  EXPECT_EQ(Items(pane), Recorded(files / "c.zip", SinkKind::ArchivePane).rows);
  // Drives count from 1 for A, so 3 is C and 16 is P. The read has to put back both the drive and
  // the working directory it found.
  EXPECT_EQ(_getdrive(), 3);
  EXPECT_EQ(std::filesystem::current_path(), "/");

  // On the program's drive already: no switch, so the name is looked for where we are.
  SendMessage(pane, LB_RESETCONTENT, 0, 0);
  ASSERT_EQ(_chdrive(16), 0);
  ASSERT_EQ(_chdir("P:\\"), 0);
  // a.zip lies in P:\SUB and the current directory is now P:\, so the same call that worked from
  // drive C finds nothing.
  EXPECT_EQ(LoadZipCatalogue(KIND_ZIP, "a.zip", pane, "*.*", 0), -1);
  EXPECT_TRUE(Items(pane).empty());
  EXPECT_EQ(_getdrive(), 16);
}

TEST_F(ZipCatalogueTest, WindowWordsHold64BitsAndClearKeepsKindAndSlot) {
  // Both sizes need more than 32 bits. The packed bytes are 6/8 of the unpacked ones, so the
  // compression is 100 - 75 = 25 percent; the -5 in the archive's size would give another figure
  // if it were used, and also shows that the sign is kept.
  WriteArchiveWord(window, WW_PACKED_BYTES, 6'000'000'000);
  WriteArchiveWord(window, WW_UNPACKED_BYTES, 8'000'000'000);
  WriteArchiveWord(window, WW_ARCHIVE_BYTES, -5);
  EXPECT_EQ(ReadArchiveWord(window, WW_PACKED_BYTES), 6'000'000'000);
  EXPECT_EQ(ReadArchiveWord(window, WW_ARCHIVE_BYTES), -5);
  EXPECT_DOUBLE_EQ(ArchiveCompression(window), 25.0) << "from the packed bytes, not the file's size";
  EXPECT_EQ(SlotOfWindow(window), &WindowTable[kSlot]);
  ClearArchiveTotals(window);
  EXPECT_EQ(ArchiveCompression(window), 0.0);
  for (ArchiveWindowWord w : {WW_ARCHIVE_BYTES, WW_UNPACKED_BYTES, WW_MEMBER_COUNT, WW_PACKED_BYTES, WW_ENCRYPTED})
    EXPECT_EQ(ReadArchiveWord(window, w), 0) << w;
  EXPECT_EQ(ReadArchiveWord(window, WW_SLOT), kSlot);
  EXPECT_EQ(ReadArchiveWord(window, WW_KIND), KIND_ZIP);
}

}  // namespace
