// Double clicks on the rows of both panes of real archive windows: archives open in the window or
// in a new one, programs and documents start, batch files do nothing, comments are shown and
// archives inside archives refused.
#include "kx52/windows/row_activation.h"

#include <gtest/gtest.h>

#include "kx52/catalogue/comment_viewer.h"
#include "kx52/catalogue/rows.h"
#include "kx52/core/messages.h"
#include "kx52/programs/open_file.h"
#include "kx52/windows/list_classes.h"
#include "tests/windows/archive_frame_fixture.h"

namespace {

// Builds archives with the zip and arj command-line tools, opens them in archive windows and
// activates rows to see what each leads to: a loaded archive, a started program, a dialog, a
// message box or nothing. SetUp fills the work directory that the directory pane shows. A test
// picks a row, activates it by mouse or key, and reads the outcome from the window's slot and
// words, the recorded message boxes or a marker file left by a started program. Recorded boxes add
// up until cleared, so a test clears them before it counts afresh.
class RowActivation : public fixtures::ArchiveFrame {
 protected:
  void SetUp() override {
    ArchiveFrame::SetUp();
    const std::string work = (root / "c" / "WORK").string();
    WriteFile(root / "src" / "one.txt", "first member\n");
    WriteFile(root / "src" / "two.txt", std::string(3000, 'z'));
    Shell("cd '" + (root / "src").string() + "' && zip -q '" + work + "/a.zip' one.txt two.txt");
    // The -y answers arj's questions, since nobody is there to reply to a prompt.
    Shell("cd '" + (root / "src").string() + "' && arj a '" + work + "/b.arj' one.txt -y >/dev/null");
    // The same bytes as b.arj under a volume extension, so a test can check that .a01 is opened as
    // an ARJ archive too.
    std::filesystem::copy_file(Work("b.arj"), Work("data.a01"));
    // A self-extracting program: a stub in front of the archive, the offsets fixed by zip -A.
    WriteFile(Work("sfx.exe"), "MZ" + std::string(1500, '\x90'));
    std::filesystem::create_directories(Work("SUB"));
    // The stub is 2 + 1500 = 1502 bytes long, and the offsets stored in a.zip are short by that
    // much until zip -A rewrites them.
    Shell("cat '" + work + "/a.zip' >> '" + work + "/sfx.exe' && zip -qA '" + work + "/sfx.exe'");
  }
};

TEST_F(RowActivation, ArchivesLoadIntoAnUntitledWindowOrOpenASecondOne) {
  // An empty name opens a window without an archive, the state the first activation needs.
  HWND first = Open("");
  ASSERT_NE(first, 0);
  ActivateByInput(SlotOf(first).directoryList, "a.zip", "double");
  EXPECT_EQ(WindowsOpen(), 1) << "an untitled window takes the archive itself";
  EXPECT_EQ(Title(first), "c:\\work\\a.zip");
  EXPECT_EQ(FieldText(SlotOf(first).archivePath), "c:\\work\\a.zip");
  EXPECT_EQ(ReadArchiveWord(first, WW_MEMBER_COUNT), 2);
  EXPECT_GE(RowIndex(SlotOf(first).archiveList, "one.txt"), 0);

  struct Case {
    const char* row;
    int kind;
    const char* title;
  };
  const Case cases[] = {
      {"b.arj", KIND_ARJ, "c:\\work\\b.arj"},
      {"sfx.exe", KIND_ZIP, "c:\\work\\sfx.exe"},
      {"data.a01", KIND_ARJ, "c:\\work\\data.a01"},
  };
  int windows = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    // Only b.arj meets both conditions, so it is opened with Enter; by the time data.a01 comes
    // round windows is 3, and it is double-clicked like sfx.exe. The first window is activated
    // beforehand because keys go to the active child.
    if (c.kind == KIND_ARJ && windows == 1) {
      SendMessage(mdiClient, WM_MDIACTIVATE, first, 0);
      ActivateByInput(SlotOf(first).directoryList, c.row, "Enter");
    } else {
      DoubleClick(first, SlotOf(first).directoryList, c.row);
    }
    // The count grows here as part of the check: three cases take it from 1 to 4, the number
    // expected again at the end of the test.
    ASSERT_EQ(WindowsOpen(), ++windows) << "a window that shows an archive opens another";
    // A newly opened window becomes the active child, which is how the test gets hold of it.
    HWND opened = activeChild;
    ASSERT_NE(opened, first);
    EXPECT_EQ(Title(opened), c.title);
    EXPECT_EQ(ReadArchiveWord(opened, WW_KIND), c.kind);
    EXPECT_EQ(ListKind(SlotOf(opened).archiveList), c.kind);
    EXPECT_GE(RowIndex(SlotOf(opened).archiveList, "one.txt"), 0);
  }
  EXPECT_EQ(Title(first), "c:\\work\\a.zip") << "the first window keeps its archive";
  EXPECT_EQ(ReadArchiveWord(first, WW_KIND), KIND_ZIP);
  EXPECT_EQ(ListKind(SlotOf(first).archiveHeader), KIND_ZIP) << "and its column titles";
  // The streamed text is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(KxTestMessageBoxes().empty()) << BoxTexts().front();

  // Directory rows still move the pane.
  DoubleClick(first, SlotOf(first).directoryList, "[SUB]");
  EXPECT_EQ(FieldText(SlotOf(first).directory), "C:\\WORK\\SUB");
  EXPECT_EQ(WindowsOpen(), 4);
}

TEST_F(RowActivation, AnArchiveThatCannotBeLoadedLeavesTheWindowUntitled) {
  // The file starts with a zip local header signature but has no valid structure after it, so
  // loading fails in the reader. The space after \x04 also ends the hex escape.
  WriteFile(Work("broken.zip"), "PK\x03\x04 not really an archive");
  // This window already shows a.zip, which is what makes the second case below fail: the same
  // archive is asked for again from the untitled window.
  ASSERT_NE(Open("C:\\WORK\\A.ZIP"), 0);
  HWND window = Open("");
  struct Case {
    const char* row;
    int message;  // 0: the reader's own
  };
  // Both cases use the same window, so the second also shows that a failed load leaves it able to
  // take another try.
  for (const Case& c : {Case{"broken.zip", 0}, Case{"a.zip", 3003}}) {
    SCOPED_TRACE(c.row);
    KxTestClearMessageBoxes();
    DoubleClick(window, SlotOf(window).directoryList, c.row);
    ASSERT_EQ(KxTestMessageBoxes().size(), 1u) << "the user is told why";
    // For broken.zip only the number of boxes is checked, as the wording belongs to the reader.
    if (c.message) {
      EXPECT_EQ(KxTestMessageBoxes()[0].text, StringMessage(c.message, ""));
    }
    EXPECT_EQ(Title(window), "[Untitled]");
    EXPECT_EQ(FieldText(SlotOf(window).archivePath), "");
    EXPECT_EQ(SendMessage(SlotOf(window).archiveList, LB_GETCOUNT, 0, 0), 0);
    // A load that stops half way must not leave members behind: title, path, rows and member count
    // all have to be those of an empty window.
    EXPECT_EQ(ReadArchiveWord(window, WW_MEMBER_COUNT), 0);
    EXPECT_EQ(WindowsOpen(), 2);
  }
}

TEST_F(RowActivation, ProgramsStartDocumentsOpenWithTheirProgramAndBatchFilesDoNothing) {
  const std::filesystem::path ran = root / "program.ran", opened = root / "document.opened";
  // Each marker program writes the arguments it was given to its own marker file, so the file
  // shows both that the program ran and what reached it.
  WriteMarkerProgram(Work("tool.exe"), ran);
  WriteMarkerProgram(Work("run.bat"), root / "batch.ran");
  WriteMarkerProgram(root / "c" / "TOOLS" / "opener", opened);
  WriteFile(Work("my notes.txt"), "a document\n");
  WriteFile(Work("notes.xyz"), "nobody opens this\n");
  // The entry has to be written before the association table is built, or the double click on my
  // notes.txt would find no program for its extension.
  ASSERT_TRUE(WriteProfileString("Extensions", "txt", "C:\\TOOLS\\OPENER ^.txt"));
  BuildAssociationTable();
  HWND window = Open("");
  HWND pane = SlotOf(window).directoryList;

  // The batch file is tried first and its marker looked for last, so a program started by mistake
  // has the time of the other steps to leave its mark.
  DoubleClick(window, pane, "run.bat");
  EXPECT_TRUE(KxTestMessageBoxes().empty());
  EXPECT_EQ(WindowsOpen(), 1);

  DoubleClick(window, pane, "tool.exe");
  EXPECT_EQ(AwaitMarker(ran), "\n") << "the program was started without arguments";

  // The pane is emptied so that the summary read below must have been written by the double click.
  SetWindowText(statusSelectionPane, "");
  DoubleClick(window, pane, "my notes.txt");
  // The name has a space in it; passed unquoted, it would arrive as two arguments.
  EXPECT_EQ(AwaitMarker(opened), Work("my notes.txt").string() + "\n") << "the path reaches it as one argument";
  char summary[100] = {};
  GetWindowText(statusSelectionPane, summary, sizeof summary);
  EXPECT_EQ(std::string(summary), std::to_string(SlotOf(window).directoryBytes) + " Bytes In " +
                                      std::to_string(SlotOf(window).directoryFileCount) + " Files.")
      << "the directory summary is shown again";
  EXPECT_GT(SlotOf(window).directoryFileCount, 0);

  DoubleClick(window, pane, "notes.xyz");
  // The boxes are not cleared in this test, so a count of one also covers the earlier double
  // clicks.
  ASSERT_EQ(KxTestMessageBoxes().size(), 1u);
  EXPECT_EQ(KxTestMessageBoxes()[0].text, StringMessage(3042, ""));
  EXPECT_EQ(WindowsOpen(), 1);
  EXPECT_FALSE(std::filesystem::exists(root / "batch.ran")) << "the batch file was not run";
}

TEST_F(RowActivation, ArchivePaneShowsCommentsAndRefusesArchivesInsideArchives) {
  const std::string src = (root / "src").string();
  // The members hold a single letter each and are no archives at all; the refusal below follows
  // from their names.
  WriteFile(root / "src" / "inner.zip", "x");
  WriteFile(root / "src" / "inner.arj", "x");
  WriteFile(root / "src" / "notes.txt", "y");
  WriteFile(root / "src" / "setup.exe", "z");
  Shell("cd '" + src + "' && zip -q '" + Work("host.zip").string() + "' inner.zip inner.arj notes.txt setup.exe");
  // zip -z takes the comment from standard input. The doubled backslashes leave \n for the shell's
  // printf to turn into line ends.
  Shell("printf 'Title line\\nsecond line\\n' | zip -qz '" + Work("host.zip").string() + "'");
  HWND window = Open("C:\\WORK\\HOST.ZIP");
  ASSERT_NE(window, 0);
  HWND pane = SlotOf(window).archiveList;

  for (const char* member : {"inner.zip", "inner.arj"}) {
    // Cleared for each member, so that one box is expected every time and not a running total.
    KxTestClearMessageBoxes();
    DoubleClick(window, pane, member);
    ASSERT_EQ(KxTestMessageBoxes().size(), 1u) << member;
    EXPECT_EQ(KxTestMessageBoxes()[0].text, StringMessage(3065, ""));
  }
  KxTestClearMessageBoxes();
  for (const char* member : {"notes.txt", "setup.exe"}) DoubleClick(window, pane, member);
  EXPECT_TRUE(KxTestMessageBoxes().empty()) << "viewing and running members come with extracting them";
  EXPECT_EQ(WindowsOpen(), 1);

  // The double click brings up a modal dialog and does not return until it is closed, so
  // WhileDialog is given both the click and PressOk, and hands back what the dialog showed.
  fixtures::DialogSeen seen = WhileDialog([&] { DoubleClick(window, pane, ">"); }, PressOk);
  EXPECT_EQ(seen.caption, "Read Archive Comment");
  // Line ends come out as CR LF, and the last one of the input is gone. The ARJ comment in the
  // next test keeps its final line end.
  EXPECT_EQ(seen.Text(IDC_COMMENT_TEXT), "Title line\r\nsecond line");
  EXPECT_EQ(dialogCancelled, 0);
}

TEST_F(RowActivation, AnArjMemberCommentIsShownWithoutTheMemberName) {
  const std::string src = (root / "src").string();
  WriteFile(root / "src" / "noted.txt", "y");
  WriteFile(root / "comment.txt", "about noted\n");
  // The second command sets the member's comment from the text file and runs only if the archive
  // was made.
  Shell("cd '" + src + "' && arj a '" + Work("c.arj").string() + "' noted.txt -y >/dev/null && arj c '" +
        Work("c.arj").string() + "' noted.txt -jz'" + (root / "comment.txt").string() + "' -y >/dev/null");
  HWND window = Open("C:\\WORK\\C.ARJ", KIND_ARJ);
  ASSERT_NE(window, 0);
  fixtures::DialogSeen seen =
      WhileDialog([&] { DoubleClick(window, SlotOf(window).archiveList, "> File Comment"); }, PressOk);
  EXPECT_EQ(seen.caption, "Read Archive Comment");
  EXPECT_EQ(seen.Text(IDC_COMMENT_TEXT), "about noted\r\n");

  // A comment row that records no place in the archive has nothing to show.
  SendMessage(SlotOf(window).archiveList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("> Directory: box"));
  DoubleClick(window, SlotOf(window).archiveList, "> Directory");
  ASSERT_EQ(KxTestMessageBoxes().size(), 1u);
  EXPECT_EQ(KxTestMessageBoxes()[0].text, StringMessage(3068, ""));
  // The flag was 0 after OK closed a dialog in the zip test; here, with nothing to show, it ends
  // as 1.
  EXPECT_EQ(dialogCancelled, 1);
}

TEST_F(RowActivation, KindsOfFilesByName) {
  // PLAIN.EXE and SFX.EXE have the same extension, so what tells Program from ZipProgram is the
  // content, and both files have to exist. X.COM, X.PIF and several others are never created and
  // are judged by name alone.
  WriteFile(Work("plain.exe"), "MZ no archive here");
  struct Case {
    const char* path;
    FileKind kind;
  };
  // The near misses matter most: .A7 and .A01 are volumes while .A and .ABC are documents, .EXE in
  // a directory name does not count, and .ZIP with nothing before the dot is a plain document.
  const Case cases[] = {
      {"C:\\WORK\\A.ZIP", FileKind::ZipArchive},     {"C:\\WORK\\B.ARJ", FileKind::ArjArchive},
      {"C:\\WORK\\SFX.EXE", FileKind::ZipProgram},   {"C:\\WORK\\PLAIN.EXE", FileKind::Program},
      {"C:\\WORK\\RUN.BAT", FileKind::OtherProgram}, {"C:\\WORK\\X.COM", FileKind::OtherProgram},
      {"C:\\WORK\\X.PIF", FileKind::OtherProgram},   {"C:\\WORK\\DATA.A01", FileKind::ArjVolume},
      {"C:\\WORK\\DATA.A7", FileKind::ArjVolume},    {"C:\\WORK\\DATA.ABC", FileKind::Document},
      {"C:\\WORK\\DATA.A", FileKind::Document},      {"C:\\TOOLS.EXE\\README.TXT", FileKind::Document},
      {"C:\\WORK\\README", FileKind::Document},      {"C:\\WORK\\.ZIP", FileKind::Document},
  };
  for (const Case& c : cases) EXPECT_EQ(KindOfFile(c.path), c.kind) << c.path;
}

// Names that differ only in case are different files: each row opens, runs or lists its own.
TEST_F(RowActivation, EachRowAddressesTheFileOfItsOwnSpelling) {
  const std::string src = (root / "src").string();
  // The two archives differ in member and comment as well as in the case of their names, so either
  // one shows which file was really opened. This needs a host file system that tells case apart.
  Shell("cd '" + src + "' && zip -q '" + Work("Data.ZIP").string() + "' one.txt && echo upper | zip -qz '" +
        Work("Data.ZIP").string() + "'");
  Shell("cd '" + src + "' && zip -q '" + Work("data.zip").string() + "' two.txt && echo lower | zip -qz '" +
        Work("data.zip").string() + "'");
  // The sizes are 5 and 29 bytes, enough to tell which file a row describes.
  const std::string upperMakefile = "all:\n", lowerMakefile = "all:\n\techo a longer makefile\n";
  WriteFile(Work("Makefile"), upperMakefile);
  WriteFile(Work("makefile"), lowerMakefile);
  const std::filesystem::path opened = root / "document.opened";
  WriteMarkerProgram(root / "c" / "TOOLS" / "opener", opened);
  ASSERT_TRUE(WriteProfileString("Extensions", "txt", "C:\\TOOLS\\OPENER ^.txt"));
  BuildAssociationTable();
  WriteFile(Work("Report.txt"), "upper report\n");
  WriteFile(Work("report.txt"), "lower report\n");

  HWND first = Open("");
  HWND pane = SlotOf(first).directoryList;
  EXPECT_EQ(RowSize(ListRowText(pane, StoredRowIndex(pane, "Makefile"))), int64_t(upperMakefile.size()));
  EXPECT_EQ(RowSize(ListRowText(pane, StoredRowIndex(pane, "makefile"))), int64_t(lowerMakefile.size()));

  for (const char* name : {"Report.txt", "report.txt"}) {
    // Without this the second round could read the marker left by the first and pass or fail on
    // the wrong path.
    std::filesystem::remove(opened);
    DoubleClickRow(first, pane, StoredRowIndex(pane, name), name);
    EXPECT_EQ(AwaitMarker(opened), Work(name).string() + "\n");
  }

  struct Case {
    const char* stored;
    const char* member;
    const char* absent;
    const char* comment;
  };
  const Case cases[] = {{"Data.ZIP", "one.txt", "two.txt", "upper"}, {"data.zip", "two.txt", "one.txt", "lower"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    KxTestClearMessageBoxes();
    // The first round loads Data.ZIP into this window. In the second it already shows an archive,
    // so data.zip gets a window of its own, which makes the two windows counted at the end.
    SendMessage(mdiClient, WM_MDIACTIVATE, first, 0);
    // The row is passed by index, found by its stored spelling, because a search that ignores case
    // could land on the other file.
    DoubleClickRow(first, pane, StoredRowIndex(pane, c.stored), c.stored);
    EXPECT_TRUE(KxTestMessageBoxes().empty()) << "not taken for the other, already open archive";
    HWND window = activeChild;
    EXPECT_EQ(SlotOf(window).archiveFile, "C:\\WORK\\" + std::string(c.stored));
    EXPECT_GE(RowIndex(SlotOf(window).archiveList, c.member), 0);
    EXPECT_LT(RowIndex(SlotOf(window).archiveList, c.absent), 0);
    fixtures::DialogSeen seen = WhileDialog([&] { DoubleClick(window, SlotOf(window).archiveList, ">"); }, PressOk);
    EXPECT_EQ(seen.Text(IDC_COMMENT_TEXT), c.comment);
  }
  EXPECT_EQ(WindowsOpen(), 2);
}

// A name is held whole up to what the host can hold, and refused past it rather than cut.
TEST_F(RowActivation, AnArchiveNameTheHostCannotHoldIsRefusedNotCut) {
  const std::string longest = std::string(251, 'n') + ".zip";  // 255 bytes, the host's limit
  // The copy keeps the two members of a.zip, which shows below that the long name led to the right
  // file.
  std::filesystem::copy_file(Work("a.zip"), Work(longest));
  HWND window = Open("C:\\WORK\\" + longest);
  ASSERT_NE(window, 0);
  EXPECT_EQ(SlotOf(window).archiveFile, "C:\\WORK\\" + longest);
  EXPECT_EQ(ReadArchiveWord(window, WW_MEMBER_COUNT), 2);

  KxTestClearMessageBoxes();
  // 252 + 4 = 256 bytes, one past the limit. If the name were cut to fit, the title or the file
  // opened would be another one, so no window may appear; the one still counted is that of the
  // longest name.
  EXPECT_EQ(Open("C:\\WORK\\" + std::string(252, 'n') + ".zip"), 0);
  ASSERT_EQ(KxTestMessageBoxes().size(), 1u);
  EXPECT_EQ(KxTestMessageBoxes()[0].text, StringMessage(3064, ""));
  EXPECT_EQ(WindowsOpen(), 1) << "no window for a cut name";
}

}  // namespace
