// The drop operation's cells that involve an archive, with the real engines on archives made by zip,
// arj and tar: each source pane onto each target, copied and moved, and the delete entry.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "kx52/catalogue/rows.h"
#include "kx52/core/texts.h"
#include "kx52/windows/archive_window.h"
#include "kx52/windows/drag_drop.h"
#include "tests/drivers/real_engines_fixture.h"

namespace fs = std::filesystem;

namespace {

using fixtures::Output;

// The members an archive holds, as zip's or arj's own listing gives them, sorted.
std::vector<std::string> Members(const fs::path& archive) {
  std::vector<std::string> names;
  const bool zip = archive.extension() == ".zip", tar = archive.extension() == ".tar";
  // Error output is thrown away, so an archive that cannot be listed yields no names and fails the
  // comparison with the expected members.
  std::string text = zip   ? Output("unzip -Z1 '" + archive.string() + "' 2>/dev/null")
                     : tar ? Output("tar -tf '" + archive.string() + "' 2>/dev/null")
                           : Output("arj v '" + archive.string() + "' 2>/dev/null");
  // Each turn takes the text up to the next line break; a last line without one is left out.
  for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    std::string line = text.substr(at, end - at);
    // unzip -Z1 and tar -tf print one bare name on a line. arj wraps its names in a report, where
    // a member line looks like "001) m1.txt": a digit first, ") " at positions 3 and 4, the name
    // from position 5.
    if (zip || tar) names.push_back(line);
    else if (line.size() > 5 && line.compare(3, 2, ") ") == 0 && std::isdigit(static_cast<unsigned char>(line[0])))
      names.push_back(line.substr(5));
  }
  // Archives keep their members in the order they were added, so the names are sorted to compare
  // with the fixed lists below.
  std::sort(names.begin(), names.end());
  return names;
}

using Names = std::vector<std::string>;

class DragArchives : public fixtures::RealEngines {
 protected:
  void SetUp() override {
    RealEngines::SetUp();
    // The drivers read this shared setting, so it is fixed here rather than left to whatever an
    // earlier test chose.
    Switches.pathStorage = PathStorage::Relative;
    // With the confirmations off, a drop goes straight to its operation.
    ConfirmFlags = 0;
    dragMode = DragCopy;
  }

  // C:\WORK holding file.txt and the archive src (members m1.txt, m2.txt) in a window, and C:\OTHER
  // holding the archive dst (member old.txt) in another window whose directory pane shows C:\OTHER.
  void Make(const char* sourceType, const char* targetType) {
    ASSERT_EQ(_chdir("C:\\"), 0);  // not inside what is removed
    // The files to be packed are put into "stage", so they never lie in the directories where the
    // tests look for landed files.
    for (const char* d : {"c/WORK", "c/OTHER", "stage"}) {
      fs::remove_all(root / d);
      fs::create_directories(root / d);
    }
    WriteFile(Work("file.txt"), "a file\n");
    WriteFile(root / "stage/m1.txt", "one\n");
    WriteFile(root / "stage/m2.txt", "two\n");
    WriteFile(root / "stage/old.txt", "old\n");
    source = Work(std::string("src.") + sourceType);
    target = root / "c/OTHER" / (std::string("dst.") + targetType);
    // Packing from inside the stage directory stores bare names such as m1.txt, without any
    // directory in front.
    Shell("cd '" + (root / "stage").string() + "' && " + Pack(source, "m1.txt m2.txt") + " && " + Pack(target, "old.txt"));
    // A test calls Make once for each case, so the windows of the case before are closed first. On
    // the first call both handles are 0 and IsWindow turns them away.
    for (HWND w : {one, two})
      if (IsWindow(w)) SendMessage(mdiClient, WM_MDIDESTROY, w, 0);
    // A window's directory pane starts in the current directory, so the directory is changed
    // before each of the two windows is opened.
    ASSERT_EQ(_chdir("C:\\WORK"), 0);
    one = Open("C:\\WORK\\src." + std::string(sourceType), Kind(sourceType));
    ASSERT_EQ(_chdir("C:\\OTHER"), 0);
    two = Open("C:\\OTHER\\dst." + std::string(targetType), Kind(targetType));
    ASSERT_TRUE(one && two);
    // The second window was opened last, so the first, from which the drags start, is activated
    // again.
    SendMessage(mdiClient, WM_MDIACTIVATE, one, 0);
    KxTestRunUntilIdle();
  }
  // Any type other than zip and tar counts as ARJ, so a new type in the tables needs an entry both
  // here and in Pack.
  static int Kind(const std::string& type) { return type == "zip" ? KIND_ZIP : type == "tar" ? KIND_OTHER : KIND_ARJ; }
  static std::string Pack(const fs::path& archive, const std::string& files) {
    if (archive.extension() == ".zip") return "zip -q '" + archive.string() + "' " + files;
    if (archive.extension() == ".tar") return "tar -cf '" + archive.string() + "' " + files;
    return "arj a -y '" + archive.string() + "' " + files + " >/dev/null";
  }
  static void Select(HWND list, const std::string& stored) {
    // Index -1 with FALSE clears the whole selection, so exactly the one row chosen below is
    // dragged.
    SendMessage(list, LB_SETSEL, FALSE, -1);
    int index = StoredRowIndex(list, stored);
    ASSERT_GE(index, 0) << stored;
    SendMessage(list, LB_SETSEL, TRUE, index);
    // No click goes through the list here, so the window is told by hand which of its lists has
    // the focus.
    SlotOf(GetParent(list)).focusList = list;
  }
  // Sends the drop message straight to the window that owns the source list, without mouse or
  // capture, so these tests cover the operation and not the drag. The mode has to be set first,
  // because the message carries only the source list and the target.
  void Drop(HWND sourceList, HWND targetWindow, bool move) {
    dragMode = move ? DragMove : DragCopy;
    SendMessage(GetParent(sourceList), KXM_DROP, 0, MAKELPARAM(sourceList, targetWindow));
    KxTestRunUntilIdle();
  }

  fs::path source, target;
  HWND one = 0, two = 0;
};

TEST_F(DragArchives, EachCellOfTheDecisionTableRunsItsOperation) {
  struct Case {
    const char* what;
    const char *sourceType, *targetType;
    bool fromArchive;  // the source is the archive pane (else the directory pane's file.txt)
    bool toArchive;    // the target is the other window's archive pane (else its directory pane)
    bool move;
    // For a directory source the first list stays at both members, because file.txt comes from
    // disk and not from the archive.
    Names sourceAfter, targetAfter;  // the source archive's members, the target archive's members
    bool fileKept;                   // C:\WORK\file.txt still there
    bool fileLanded;                 // C:\OTHER\file.txt or m1.txt
  };
  // A move out of an archive takes m1.txt from the source and leaves m2.txt, while a move from the
  // directory pane deletes file.txt. In each row old.txt stays in the target archive.
  const Case cases[] = {
      {"directory to ZIP, copy", "zip", "zip", false, true, false, {"m1.txt", "m2.txt"}, {"file.txt", "old.txt"}, true, false},
      {"directory to ZIP, move", "zip", "zip", false, true, true, {"m1.txt", "m2.txt"}, {"file.txt", "old.txt"}, false, false},
      {"directory to ARJ, copy", "zip", "arj", false, true, false, {"m1.txt", "m2.txt"}, {"file.txt", "old.txt"}, true, false},
      {"ZIP to directory, copy", "zip", "zip", true, false, false, {"m1.txt", "m2.txt"}, {"old.txt"}, true, true},
      {"ZIP to directory, move", "zip", "zip", true, false, true, {"m2.txt"}, {"old.txt"}, true, true},
      {"ARJ to directory, copy", "arj", "zip", true, false, false, {"m1.txt", "m2.txt"}, {"old.txt"}, true, true},
      {"ZIP to ZIP, copy", "zip", "zip", true, true, false, {"m1.txt", "m2.txt"}, {"m1.txt", "old.txt"}, true, false},
      {"ZIP to ZIP, move", "zip", "zip", true, true, true, {"m2.txt"}, {"m1.txt", "old.txt"}, true, false},
      {"ZIP to ARJ, copy", "zip", "arj", true, true, false, {"m1.txt", "m2.txt"}, {"m1.txt", "old.txt"}, true, false},
      {"ARJ to ZIP, move", "arj", "zip", true, true, true, {"m2.txt"}, {"m1.txt", "old.txt"}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case changes archives and files, so everything is built again.
    Make(c.sourceType, c.targetType);
    HWND list = c.fromArchive ? SlotOf(one).archiveList : SlotOf(one).directoryList;
    Select(list, c.fromArchive ? "m1.txt" : "file.txt");
    Drop(list, c.toArchive ? SlotOf(two).archiveList : SlotOf(two).directoryList, c.move);
    EXPECT_EQ(Members(source), c.sourceAfter);
    EXPECT_EQ(Members(target), c.targetAfter);
    EXPECT_EQ(fs::exists(Work("file.txt")), c.fileKept);
    // The name to look for depends on the source: a member dragged from the archive is m1.txt, the
    // row of the directory pane is file.txt.
    EXPECT_EQ(fs::exists(root / "c/OTHER" / (c.fromArchive ? "m1.txt" : "file.txt")), c.fileLanded);
    // The drop has to put the mode back to copying, or one move would turn the next drag into a
    // move as well.
    EXPECT_EQ(dragMode, DragCopy);
    // The panes show what the disk holds now.
    EXPECT_EQ(StoredRowIndex(SlotOf(two).archiveList, "m1.txt") >= 0,
              std::find(c.targetAfter.begin(), c.targetAfter.end(), "m1.txt") != c.targetAfter.end());
  }
}

// Tar stands for the read-only format. Copying out of it works, but a move would have to delete
// the member, so it is refused before anything reaches the target: the target then still holds
// just old.txt.
TEST_F(DragArchives, AReadOnlyArchiveGivesUpNoMemberAndTakesNone) {
  struct Case {
    const char* what;
    const char *sourceType, *targetType;
    bool toArchive;  // the target is the other window's archive pane (else its directory pane)
    bool move;
    const char* box;  // the one message shown, or none
    Names targetAfter;
    bool landed;  // C:\OTHER\m1.txt
  };
  const Case cases[] = {
      {"read-only to directory, copy", "tar", "zip", false, false, nullptr, {"old.txt"}, true},
      {"read-only to directory, move", "tar", "zip", false, true, kTextReadOnlyNoMove, {"old.txt"}, false},
      {"read-only to ZIP, copy", "tar", "zip", true, false, nullptr, {"m1.txt", "old.txt"}, false},
      {"read-only to ZIP, move", "tar", "zip", true, true, kTextReadOnlyNoMove, {"old.txt"}, false},
      {"ZIP to read-only, copy", "zip", "tar", true, false, kTextReadOnlyFormat, {"old.txt"}, false},
      {"ZIP to read-only, move", "zip", "tar", true, true, kTextReadOnlyFormat, {"old.txt"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Make(c.sourceType, c.targetType);
    // Comparing checksums also notices an archive that was written again with the same members.
    const std::string sourceBytes = Output("md5sum < '" + source.string() + "'");
    Select(SlotOf(one).archiveList, "m1.txt");
    KxTestClearMessageBoxes();
    Drop(SlotOf(one).archiveList, c.toArchive ? SlotOf(two).archiveList : SlotOf(two).directoryList, c.move);
    EXPECT_EQ(BoxTexts(), c.box ? Names{c.box} : Names{});
    EXPECT_EQ(Output("md5sum < '" + source.string() + "'"), sourceBytes) << "the source is untouched";
    EXPECT_EQ(Members(target), c.targetAfter);
    EXPECT_EQ(fs::exists(root / "c/OTHER/m1.txt"), c.landed);
    // The pane has to keep the row too, since the member is still in the archive.
    EXPECT_GE(StoredRowIndex(SlotOf(one).archiveList, "m1.txt"), 0);
  }
}

TEST_F(DragArchives, TheDeleteEntryDeletesTheSelectedMembers) {
  for (const char* type : {"zip", "arj"}) {
    SCOPED_TRACE(type);
    Make(type, "zip");
    Select(SlotOf(one).archiveList, "m1.txt");
    // Drop would set the mode to copy or move, so the delete mode is set and the message sent by
    // hand. The target half of the message is 0, because a deletion goes nowhere.
    dragMode = DragDelete;
    SendMessage(one, KXM_DROP, 0, MAKELPARAM(SlotOf(one).archiveList, 0));
    KxTestRunUntilIdle();
    EXPECT_EQ(Members(source), Names{"m2.txt"});
    EXPECT_LT(StoredRowIndex(SlotOf(one).archiveList, "m1.txt"), 0);
  }
}

}  // namespace

namespace {

TEST_F(DragArchives, MembersDroppedOnAnotherProgramAreExtractedFirst) {
  Make("zip", "zip");
  fs::create_directories(root / "c/OUT");
  // Another program can be given only files on disk, so the member is extracted first, into this
  // directory.
  SetField(Paths.targetDirectory, "C:\\OUT");
  HWND foreign = KxTestAddForeignWindow(RECT{950, 100, 1150, 300});
  ASSERT_NE(foreign, 0);
  HWND list = SlotOf(one).archiveList;
  RECT row{};
  // The press needs a point on the row, and LB_GETITEMRECT gives the row in the list's own client
  // coordinates.
  SendMessage(list, LB_GETITEMRECT, StoredRowIndex(list, "m2.txt"), reinterpret_cast<LPARAM>(&row));
  // The point is on the screen, inside the foreign window's 950 to 1150 by 100 to 300. It is then
  // turned into the list's coordinates, since the mouse events are given relative to the list.
  POINT over{1000, 150};
  ScreenToClient(list, &over);
  // The clock is moved on so that the press cannot count as the second half of a double-click.
  KxTestAdvanceClock(1000);
  KxTestMouse(list, row.left + 30, (row.top + row.bottom) / 2, WM_LBUTTONDOWN);
  KxTestRunUntilIdle();
  // This move, with the button held, turns the press into a drag; a press and release alone would
  // only select the row.
  KxTestMouse(list, over.x, over.y, WM_MOUSEMOVE);
  KxTestRunUntilIdle();
  KxTestMouse(list, over.x, over.y, WM_LBUTTONUP);
  KxTestRunUntilIdle();
  EXPECT_EQ(KxTestForeignWindowDrops(foreign), Names{"C:\\OUT\\m2.txt"});
  EXPECT_EQ(Read(root / "c/OUT/m2.txt"), "two\n");
  EXPECT_EQ(Members(source), (Names{"m1.txt", "m2.txt"}));  // a drop out never takes from the archive
  DestroyWindow(foreign);
}

}  // namespace
