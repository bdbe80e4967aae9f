// The ARJ catalogue read into archive windows, dialog lists and listing files, headless.
#include "kx52/catalogue/arj_catalogue.h"

#include <map>

#include "kx52/catalogue/arj_reader.h"
#include "kx52/core/records.h"
#include "kx52/core/window_words.h"
#include "platform/dos.h"
#include "platform/kernel.h"
#include "platform/testing.h"
#include "platform/user.h"
#include "tests/catalogue/arj_fixture.h"
#include "tests/catalogue/program_drive.h"
#include "tests/platform/headless.h"

namespace {

using namespace arjtest;

// The entry of WindowTable that the test window refers to through WW_SLOT. The path kept there
// decides whether the window counts as titled.
constexpr int kSlot = 5;

// What a list was sent: its items, and the order of redraw switches, clearing and adding.
struct ListLog {
  std::vector<std::string> items;
  std::vector<std::string> steps;
};

// The window procedure gets no pointer to the fixture, so the logs are found by window handle.
// SetUp empties the map, which keeps a handle used again in a later test from inheriting old rows.
std::map<HWND, ListLog>& Lists() {
  static std::map<HWND, ListLog> lists;
  return lists;
}

LRESULT CALLBACK LoggingListProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  ListLog& log = Lists()[h];
  auto step = [&log](const char* what) {
    // Equal steps in a row are folded into one, so three added rows leave a single "add" and the
    // expected order does not depend on the number of rows.
    if (log.steps.empty() || log.steps.back() != what) log.steps.push_back(what);
  };
  if (m == LB_ADDSTRING) {
    log.items.emplace_back(reinterpret_cast<const char*>(l));
    step("add");
    // LB_ADDSTRING answers with the index of the new item, as a real list box does.
    return LRESULT(log.items.size() - 1);
  }
  if (m == LB_RESETCONTENT) log.items.clear(), step("clear");
  if (m == WM_SETREDRAW) step(w ? "redraw on" : "redraw off");
  return m == LB_RESETCONTENT || m == WM_SETREDRAW ? 0 : DefWindowProc(h, m, w, l);
}

// Sets up an archive window with two logging lists and a real archive of two members and a title.
// The tests call ReadArjCatalogue on them and check its result against the list logs, the window's
// words and the recorded message boxes.
class ArjCatalogue : public ArjTest {
 protected:
  void SetUp() override {
    ArjTest::SetUp();
    setenv("KX_HEADLESS", "1", 1);
    ASSERT_TRUE(KxTestIsHeadless());
    KxTestClearMessageBoxes();
    ResetSharedRecords();
    Lists().clear();
    ASSERT_TRUE(KxRegisterResourceDirectory(KX_SOURCE_DIR "/kx52/resources"));
    classes_.recording("kxarjwindow", CS_DBLCLKS, kArchiveWindowBytes);
    classes_.recording("kxlistbox");
    classes_.recording("kxarjdialoglist");
    window_ = CreateWindow("kxarjwindow", "", WS_OVERLAPPEDWINDOW, 0, 0, 600, 400, 0, 0, 0, nullptr);
    pane_ = CreateWindow("kxlistbox", "", WS_CHILD, 0, 20, 600, 300, window_, 0, 0, nullptr);
    dialogList_ = CreateWindow("kxarjdialoglist", "", WS_CHILD, 0, 0, 100, 100, window_, 0, 0, nullptr);
    ASSERT_TRUE(window_ && pane_ && dialogList_);
    // Whatever procedure the class was registered with, these lists keep what they are sent.
    SetWindowProc(pane_, LoggingListProc);
    SetWindowProc(dialogList_, LoggingListProc);
    info_ = NewArchiveInfo();
    ASSERT_NE(info_, 0);
    // These words are how the reader gets from a bare window handle to its slot, its archive kind
    // and the info block that receives the header texts.
    WriteArchiveWord(window_, WW_SLOT, kSlot);
    WriteArchiveWord(window_, WW_KIND, KIND_ARJ);
    WriteArchiveWord(window_, WW_INFO, info_);

    // The figures checked later come from here: 8 bytes and 2000 bytes make 2008 unpacked. The
    // mixed case of Read.TXT shows that a dialog list gets the name in lower case.
    File("Read.TXT", "read me\n", "2024-03-05 00:30");
    File("data/noon.dat", std::string(2000, 'd'), "2019-11-30 12:30");
    archive_ = Archive("w.arj");
    // The switch -gpw garbles the members with the password "pw", which is why WW_ENCRYPTED is
    // expected to be 1.
    Arj("a -r -gpw '" + archive_.string() + "' '*'");
    Comment(archive_, "", "the title\n");
    dosArchive_ = HostPathToDos(archive_.string());
    SetSlotArchivePath(WindowTable[kSlot], dosArchive_);
  }
  void TearDown() override {
    // Comes first because the program drive's directory lies under root_, which ArjTest::TearDown
    // deletes at the end. The two lists are children of window_ and go with it.
    fixtures::LeaveProgramDrive();
    DestroyWindow(window_);
    FreeArchiveInfo(info_);
    ResetSharedRecords();
    KxTestRunUntilIdle();
    ArjTest::TearDown();
  }
  // What the reader hands a sink of that kind, for comparison.
  static std::vector<std::string> Expected(const std::string& dosPath, SinkKind kind, const char* mask = "*.*") {
    CatalogueSink sink;
    sink.kind = kind;
    std::vector<std::string> rows;
    // Both callbacks feed the same vector, so the rows are caught whichever of the two the kind of
    // sink uses.
    sink.addRow = sink.writeLine = [&rows](std::string_view row) { rows.emplace_back(row); };
    ReadArjCatalogueFile(dosPath, sink, mask);
    return rows;
  }

  kxtest::TestClasses classes_;
  HWND window_ = 0, pane_ = 0, dialogList_ = 0;
  HGLOBAL info_ = 0;
  fs::path archive_;
  std::string dosArchive_;
};

TEST_F(ArjCatalogue, ArchivePaneGetsRowsHeadersAndTotalsWithRedrawingOff) {
  // Gives the read something to clear; the steps are then wiped so that the log starts with the
  // read, while the old row stays in the items.
  SendMessage(pane_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("row of an earlier read"));
  Lists()[pane_].steps.clear();
  EXPECT_EQ(ReadArjCatalogue(window_, dosArchive_, pane_, true, "*.*", 0), 2);
  const ListLog& log = Lists()[pane_];
  EXPECT_EQ(log.items, Expected(dosArchive_, SinkKind::ArchivePane));
  // Three rows for a result of 2: the title row is not counted as a member, here or in
  // WW_MEMBER_COUNT.
  ASSERT_EQ(log.items.size(), 3u);
  EXPECT_EQ(log.items[0].rfind("> Title: ", 0), 0u);
  // Redrawing goes off before the list is cleared and comes back after the last row, so the pane
  // is not repainted row by row.
  EXPECT_EQ(log.steps, (std::vector<std::string>{"redraw off", "clear", "add", "redraw on"}));

  auto* block = static_cast<ArchiveInfo*>(GlobalLock(info_));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(FieldText(block->headerText), kArjInfoHeader);
  EXPECT_EQ(FieldText(block->headerSecond), kArjInfoSecond);
  GlobalUnlock(info_);
  EXPECT_EQ(ReadArchiveWord(window_, WW_MEMBER_COUNT), 2);
  EXPECT_EQ(ReadArchiveWord(window_, WW_UNPACKED_BYTES), 2008);
  EXPECT_EQ(ReadArchiveWord(window_, WW_PACKED_BYTES), RowPackedSize(log.items[1]) + RowPackedSize(log.items[2]));
  EXPECT_EQ(ReadArchiveWord(window_, WW_ARCHIVE_BYTES), int64_t(fs::file_size(archive_)));
  EXPECT_EQ(ReadArchiveWord(window_, WW_ENCRYPTED), 1);
  EXPECT_TRUE(KxTestMessageBoxes().empty());
}

TEST_F(ArjCatalogue, FailuresShowOneBoxOwnedByTheWindowAndZeroTheCount) {
  std::vector<unsigned char> bytes = ReadBytes(archive_);
  // Leaves one byte of the four-byte end marker. Both members are intact, so the title and two
  // rows reach the pane before the damage is met.
  Cut(bytes, 3);
  const fs::path cut = Archive("cut.arj");
  WriteBytes(cut, bytes);
  const std::string missing = HostPathToDos(Archive("gone.arj").string());
  struct Case {
    std::string path, text;
    UINT icon;
    size_t rowsKept;
  };
  const std::vector<Case> cases = {
      {HostPathToDos(cut.string()), "This file appears to be a damaged or invalid ARJ file.", MB_ICONEXCLAMATION, 3},
      {missing, "Kestrix didn't create the requested archive:\n " + missing, MB_ICONQUESTION, 0},
  };
  // The order of the cases matters: the damaged archive leaves three rows in the pane, so the zero
  // rows expected for the missing one show that a failed open clears the list too.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    KxTestClearMessageBoxes();
    // A value no read would give, so that the zero below must come from the failure.
    WriteArchiveWord(window_, WW_MEMBER_COUNT, 99);
    EXPECT_EQ(ReadArjCatalogue(window_, c.path, pane_, true, "*.*", 0), -1);
    ASSERT_EQ(KxTestMessageBoxes().size(), 1u);
    const KxMessageBoxRecord& box = KxTestMessageBoxes()[0];
    EXPECT_EQ(box.owner, window_);
    EXPECT_EQ(box.caption, "Kestrix");
    EXPECT_EQ(box.text, c.text);
    EXPECT_EQ(box.flags, UINT(MB_OK | c.icon | MB_TASKMODAL));
    EXPECT_EQ(ReadArchiveWord(window_, WW_MEMBER_COUNT), 0);
    EXPECT_EQ(Lists()[pane_].items.size(), c.rowsKept);
    EXPECT_EQ(Lists()[pane_].steps.back(), "redraw on");
  }
}

TEST_F(ArjCatalogue, DialogListsListingFilesAndUntitledWindows) {
  // Reading for a dialog must leave the window's own figures alone, so 42 has to survive the call.
  WriteArchiveWord(window_, WW_MEMBER_COUNT, 42);
  EXPECT_EQ(ReadArjCatalogue(window_, dosArchive_, dialogList_, false, "*.txt", 0), 1);
  EXPECT_EQ(Lists()[dialogList_].items, std::vector<std::string>{"read.txt"});
  EXPECT_EQ(ReadArchiveWord(window_, WW_MEMBER_COUNT), 42);

  const std::string listing = (root_ / "listing.txt").string();
  HFILE out = _lcreat(listing.c_str(), 0);
  ASSERT_NE(out, HFILE_ERROR);
  EXPECT_EQ(ReadArjCatalogue(window_, dosArchive_, 0, true, "*.*", out), 2);
  _lclose(out);
  std::string expected;
  for (const std::string& line : Expected(dosArchive_, SinkKind::OutputFile)) expected += line + "\r\n";
  const std::vector<unsigned char> written = ReadBytes(listing);
  EXPECT_EQ(std::string(written.begin(), written.end()), expected);
  // The title's comment ends in its own newline, which is kept; the line end written to the file
  // follows it, hence \n and then \r\n.
  EXPECT_EQ(expected.rfind("> Title: the title\n\r\n", 0), 0u) << expected;

  // Nothing to read into, no path, or an untitled window: 0, and the list as it was.
  EXPECT_EQ(ReadArjCatalogue(window_, dosArchive_, 0, true, "*.*", 0), 0);
  EXPECT_EQ(ReadArjCatalogue(window_, "", pane_, true, "*.*", 0), 0);
  // Leaves "add" as the last step, so the "redraw on" checked below must come from the read of the
  // untitled window, which switches redrawing back on although it adds nothing.
  SendMessage(pane_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("kept"));
  SetSlotArchivePath(WindowTable[kSlot], "");
  EXPECT_EQ(ReadArjCatalogue(window_, dosArchive_, pane_, true, "*.*", 0), 0);
  EXPECT_EQ(Lists()[pane_].items, std::vector<std::string>{"kept"});
  EXPECT_EQ(Lists()[pane_].steps.back(), "redraw on");
  EXPECT_TRUE(KxTestMessageBoxes().empty());
}

TEST_F(ArjCatalogue, ReadsRunOnTheProgramDriveInTheDirectoryLastShownThere) {
  // Drive P: holds the program's files; the window last showed P:\SUB, where a.arj lies.
  fixtures::UseProgramDriveP(root_ / "p", WindowTable[kSlot]);
  fs::copy_file(archive_, root_ / "p" / "SUB" / "a.arj");

  // The bare name has no drive or directory, so it can be found only if the read runs in P:\SUB.
  EXPECT_EQ(ReadArjCatalogue(window_, "a.arj", pane_, true, "*.*", 0), 2);
  EXPECT_EQ(Lists()[pane_].items.size(), 3u);
  // _getdrive counts A: as 1, so 3 is C:. The read must not leave the process on P: or in its
  // directory.
  EXPECT_EQ(_getdrive(), 3);
  EXPECT_EQ(fs::current_path(), "/");
}

}  // namespace
