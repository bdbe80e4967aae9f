// Adding, moving, freshening and updating with the real engines (the internal zip engine, PKZIP
// through the launcher, the host's arj) on archives made at test time by zip and arj.
#include "kx52/drivers/add_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "kx52/catalogue/rows.h"
#include "kx52/core/settings.h"
#include "kx52/core/texts.h"
#include "kx52/drivers/freshen_update.h"
#include "kx52/drivers/password_dialog.h"
#include "kx52/programs/new_archive.h"
#include "kx52/windows/directory_pane.h"
#include "platform/backend/backend.h"
#include "tests/drivers/real_engines_fixture.h"
// After the program's headers, which name the frame's message themselves.
#include "platform/shell.h"

namespace {

using fixtures::Output;

// Carries out real adds, moves, freshens and updates in C:\WORK and then asks unzip or arj, rather
// than the program, what the archive holds. MakeArchive builds and opens an archive for a route
// and stores its path in the fixture's archive field, which Members and MemberText read, so that
// field must be set before either is called. PaneNames reads the window instead, and comparing it
// with Members shows that the pane was refreshed. Tests that loop over routes let posted messages
// run out and destroy the windows before the next round.
constexpr WPARAM kFreshenCommand = 911, kUpdateCommand = 912;
constexpr int kPasswordEdit = 370;

// Where an operation runs: the internal engine, PKZIP through the launcher, or ARJ.
struct Route {
  const char* name;
  int kind;
  bool usePkzip;
};
// The order matters: tests that need a single route pick it by index, 0 for the internal engine
// and 2 for ARJ.
const Route kRoutes[] = {{"internal zip", KIND_ZIP, false}, {"PKZIP", KIND_ZIP, true}, {"ARJ", KIND_ARJ, false}};

// Hands drops to the program's own frame procedure and everything else to the fixture's, so a drop
// test runs the real drop handling while the rest of the frame stays as in the other tests.
LRESULT CALLBACK DropTakingFrame(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DROPFILES) return KX4MAINWNDPROC(window, message, wParam, lParam);
  return fixtures::ArchiveFrameProc(window, message, wParam, lParam);
}

class AddFiles : public fixtures::RealEngines {
 protected:
  void SetUp() override {
    RealEngines::SetUp();
    Switches.pathStorage = PathStorage::Relative;  // the settings file's default
  }

  // A fresh archive of the route's kind in C:\WORK holding old.txt, opened in a window with the
  // archive pane focused; the window, or 0.
  HWND MakeArchive(const Route& route, const std::string& name = "target") {
    std::string file = name + (route.kind == KIND_ZIP ? ".zip" : ".arj");
    // zip and arj add to an archive that already exists, so one left by an earlier round would
    // bring its members along. Both extensions go, whichever kind is made now.
    for (const char* extension : {".zip", ".arj"}) std::filesystem::remove(Work(name + extension));
    WriteFile(Work("old.txt"), "old member\n");
    Shell("cd '" + Work("").string() + "' && " +
          (route.kind == KIND_ZIP ? "zip -q " + file + " old.txt" : "arj a -y " + file + " old.txt >/dev/null"));
    // With the disk copy gone, old.txt exists only as a member. A test that wants a newer or older
    // disk file writes its own.
    std::filesystem::remove(Work("old.txt"));
    Switches.usePkzip = route.usePkzip;
    HWND window = Open("C:\\WORK\\" + file, route.kind);
    if (window) SlotOf(window).focusList = SlotOf(window).archiveList;
    // Set even when the window failed to open; callers check the returned window before they use
    // the archive.
    archive = Work(file);
    return window;
  }

  // The members' stored names, as the archiver itself lists them.
  std::vector<std::string> Members(int kind) const {
    std::vector<std::string> names;
    std::string text = kind == KIND_ZIP ? Output("unzip -Z1 '" + archive.string() + "' 2>/dev/null")
                                        : Output("arj v '" + archive.string() + "' 2>/dev/null");
    // Takes only lines that end in a line feed, so empty output from a failed listing gives an
    // empty vector. For arj, "001) old.txt" has ") " at offset 3 and the name from offset 5;
    // headers and totals do not match and are skipped.
    for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
      std::string line = text.substr(at, end - at);
      if (kind == KIND_ZIP) names.push_back(line);
      // arj's verbose listing gives each member a line "001) name".
      else if (line.size() > 5 && line.compare(3, 2, ") ") == 0 && std::isdigit(static_cast<unsigned char>(line[0])))
        names.push_back(line.substr(5));
    }
    // Sorted so that comparisons do not depend on the order in which an engine stores members. The
    // binary search in the long list test needs this order too.
    std::sort(names.begin(), names.end());
    return names;
  }

  // A member's bytes as the archiver extracts them.
  std::string MemberText(int kind, const std::string& name) const {
    if (kind == KIND_ZIP) return Output("unzip -p '" + archive.string() + "' '" + name + "'");
    // arj e extracts without the stored path, so src/readme.txt is read back as readme.txt. The
    // directory is emptied first, or a failed extraction could return the bytes of an earlier
    // member with the same last name.
    std::filesystem::path out = root / "arj-out";
    std::filesystem::remove_all(out);
    std::filesystem::create_directories(out);
    Output("cd '" + out.string() + "' && arj e -y '" + archive.string() + "' '" + name + "' >/dev/null 2>&1");
    return Read(out / std::filesystem::path(name).filename());
  }

  // The archive pane's stored names.
  static std::vector<std::string> PaneNames(HWND window) {
    // Rows that hold an archive comment carry no member name and are left out, so the result can
    // be compared directly with Members.
    std::vector<std::string> names;
    for (const std::string& row : Rows(SlotOf(window).archiveList))
      if (!IsCommentRow(row)) names.emplace_back(RowStoredName(row));
    std::sort(names.begin(), names.end());
    return names;
  }

  // Index -1 means every row to LB_SETSEL: the first call clears the whole selection, and the
  // assertion keeps a missing name, whose index is -1, from selecting everything. A failed
  // assertion leaves only this helper, and the calling test goes on.
  static void SelectFiles(HWND list, std::initializer_list<const char*> names) {
    SendMessage(list, LB_SETSEL, FALSE, -1);
    for (const char* name : names) {
      int index = StoredRowIndex(list, name);
      ASSERT_GE(index, 0) << name;
      SendMessage(list, LB_SETSEL, TRUE, index);
    }
  }

  static std::string StatusArchiveText() {
    char text[200] = "";
    GetWindowText(statusArchivePane, text, sizeof text);
    return text;
  }

  std::filesystem::path archive;
};

std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(AddFiles, FilesDroppedFromTheDesktopOnAnArchivePaneAreAdded) {
  SetWindowProc(frameWindow, DropTakingFrame);
  DragAcceptFiles(frameWindow, TRUE);
  std::filesystem::path desk = root / "c" / "DESK";
  WriteFile(desk / "a.txt", "alpha\n");
  WriteFile(desk / "b.txt", "beta\n");
  // other.zip has to be a real archive because the drop is expected to open it. inner.txt is
  // deleted so that it exists only inside.
  Shell("cd '" + desk.string() + "' && echo inner > inner.txt && zip -q other.zip inner.txt && rm inner.txt");
  for (const Route& route : kRoutes) {
    SCOPED_TRACE(route.name);
    HWND window = MakeArchive(route);
    ASSERT_NE(window, 0);
    int before = WindowsOpen();
    KxTestClearMessageBoxes();
    RECT pane;
    GetWindowRect(SlotOf(window).archiveList, &pane);
    // The point is the middle of the archive pane in screen coordinates. The archive sits between
    // the two plain files, so the test also shows that a file listed after an archive is still
    // added.
    kx::input::filesDropped({(pane.left + pane.right) / 2, (pane.top + pane.bottom) / 2},
                            {(desk / "a.txt").string(), (desk / "other.zip").string(), (desk / "b.txt").string()});
    KxTestRunUntilIdle();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
    EXPECT_EQ(Members(route.kind), Sorted({"a.txt", "b.txt", "old.txt"})) << "the archive is dropped apart";
    EXPECT_EQ(MemberText(route.kind, "b.txt"), "beta\n");
    EXPECT_EQ(PaneNames(window), Sorted({"a.txt", "b.txt", "old.txt"}));
    EXPECT_EQ(WindowsOpen(), before + 1) << "the dropped archive opens in a window of its own";
    EXPECT_TRUE(std::filesystem::exists(desk / "a.txt")) << "a drop copies";
    KxTestRunUntilIdle();  // what the run posted reaches its own window
    DestroyArchiveWindows();
  }
}

TEST_F(AddFiles, FilesDroppedOnTheBackgroundOrAnUntitledPaneGoIntoANewArchiveNamedFirst) {
  SetWindowProc(frameWindow, DropTakingFrame);
  DragAcceptFiles(frameWindow, TRUE);
  Switches.usePkzip = false;
  std::filesystem::path desk = root / "c" / "DESK";
  WriteFile(desk / "a.txt", "alpha\n");
  WriteFile(desk / "b.txt", "beta\n");
  // At a screen point: the background of the MDI client, or a window's middle.
  auto dropAt = [&](POINT at, const char* name) {
    // The drop runs inside WhileDialog because it brings up the new archive dialog, which the
    // second function answers. A null name presses Cancel; otherwise the name and C:\WORK are
    // filled in and OK is pressed. The result carries the dialog's caption.
    return WhileDialog(
        [&] {
          kx::input::filesDropped(at, {(desk / "a.txt").string(), (desk / "b.txt").string()});
          KxTestRunUntilIdle();
        },
        [name](HWND dialog) {
          if (!name) {
            SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
            return;
          }
          SetDlgItemText(dialog, IDC_NEW_NAME, name);
          SetDlgItemText(dialog, IDC_NEW_DIRECTORY, "C:\\WORK");
          PressOk(dialog);
        });
  };
  auto middle = [](HWND window) {
    RECT area;
    GetWindowRect(window, &area);
    return POINT{(area.left + area.right) / 2, (area.top + area.bottom) / 2};
  };
  HWND small = Open("");
  ASSERT_NE(small, 0);
  // Keeps the window in the top left corner, so that the point 20 pixels in from the bottom right
  // of the client area falls on bare background and not on a window.
  MoveWindow(small, 0, 0, 300, 200, TRUE);
  RECT client;
  GetWindowRect(mdiClient, &client);
  const POINT background{client.right - 20, client.bottom - 20};
  EXPECT_EQ(dropAt(background, nullptr).caption, "Create A New Archive");
  EXPECT_FALSE(std::filesystem::exists(Work("dropped.zip"))) << "Cancel adds nothing";
  EXPECT_EQ(WindowsOpen(), 1);

  EXPECT_EQ(dropAt(background, "dropped").caption, "Create A New Archive");
  // No MakeArchive call sets the path here, so it is pointed by hand at the archive the drop
  // created before Members lists it.
  archive = Work("dropped.zip");
  EXPECT_EQ(Members(KIND_ZIP), Sorted({"a.txt", "b.txt"})) << "the background makes a new archive";
  EXPECT_EQ(WindowsOpen(), 2) << "in a window of its own";
  // Clears both windows so that the count of 1 further down can only mean that the untitled window
  // itself took the new archive.
  DestroyArchiveWindows();

  HWND untitled = Open("");
  ASSERT_NE(untitled, 0);
  dropAt(middle(SlotOf(untitled).archiveList), "second");
  archive = Work("second.zip");
  EXPECT_EQ(Members(KIND_ZIP), Sorted({"a.txt", "b.txt"})) << "an untitled pane is given the new archive";
  EXPECT_EQ(PaneNames(untitled), Sorted({"a.txt", "b.txt"}));
  EXPECT_EQ(WindowsOpen(), 1) << "into the window dropped on";
  EXPECT_TRUE(std::filesystem::exists(desk / "a.txt")) << "a drop copies";
  KxTestRunUntilIdle();
  DestroyArchiveWindows();
}

// Six runs, each route with a sound and a damaged archive. A failed add must return false and
// leave both source files on disk, as they would otherwise exist nowhere.
TEST_F(AddFiles, AMoveRemovesTheDiskFilesOnlyWhenTheAddSucceeded) {
  for (const Route& route : kRoutes)
    for (bool damaged : {false, true}) {
      SCOPED_TRACE(std::string(route.name) + (damaged ? ", damaged archive" : ""));
      HWND window = MakeArchive(route);
      ASSERT_NE(window, 0);
      WriteFile(Work("m1.txt"), "one\n");
      WriteFile(Work("m2.txt"), "two\n");
      WindowSlot& slot = SlotOf(window);
      RefreshDirectoryPane(static_cast<int>(&slot - WindowTable.data()));
      SelectFiles(slot.directoryList, {"m1.txt", "m2.txt"});
      // The archive is overwritten only after its window has opened, so the window still takes it
      // for valid and the failure comes from the engine in the middle of the move.
      if (damaged) WriteFile(archive, std::string(300, 'x'));
      bool moved = route.kind == KIND_ZIP ? ZipAddOrMove(slot.directoryList, slot.archiveList, AddMode::Move)
                                          : ArjAddOrMove(slot.directoryList, slot.archiveList, AddMode::Move);
      EXPECT_EQ(moved, !damaged);
      EXPECT_EQ(std::filesystem::exists(Work("m1.txt")), damaged);
      EXPECT_EQ(std::filesystem::exists(Work("m2.txt")), damaged);
      if (!damaged) {
        EXPECT_EQ(Members(route.kind), Sorted({"m1.txt", "m2.txt", "old.txt"}));
        EXPECT_EQ(PaneNames(window), Sorted({"m1.txt", "m2.txt", "old.txt"}));
        EXPECT_EQ(StoredRowIndex(slot.directoryList, "m1.txt"), -1) << "the directory pane shows the disk anew";
      }
      // After a damaged run the files are still on disk, and they must not reach the next round;
      // after a good run this does nothing.
      std::filesystem::remove(Work("m1.txt"));
      std::filesystem::remove(Work("m2.txt"));
      KxTestRunUntilIdle();  // what the run posted reaches its own window
      DestroyArchiveWindows();
    }
}

// Runs all four cases on each of the three routes. Freshen may only replace a member that has a
// newer disk file; update does the same and also adds new.txt, even when old.txt is left alone.
TEST_F(AddFiles, FreshenAndUpdateGoByTheDatesAndOnlyUpdateAddsNewFiles) {
  struct Case {
    const char* name;
    WPARAM command;
    const char* diskDate;  // of old.txt, against the member's
    bool renewed, newAdded;
    // True only for freshen with an older disk file, since update adds new.txt in both of its
    // cases.
    bool unchanged() const { return !renewed && !newAdded; }
  };
  const Case cases[] = {
      {"freshen, disk file newer", kFreshenCommand, "+1 hour", true, false},
      {"freshen, disk file older", kFreshenCommand, "-2 days", false, false},
      {"update, disk file newer", kUpdateCommand, "+1 hour", true, true},
      {"update, disk file older", kUpdateCommand, "-2 days", false, true},
  };
  for (const Route& route : kRoutes)
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(route.name) + ", " + c.name);
      HWND window = MakeArchive(route);
      ASSERT_NE(window, 0);
      WriteFile(Work("old.txt"), "changed on disk\n");
      // The member was stored a moment ago with the current time, so an hour ahead or two days
      // back lies well beyond the coarse time stamps archives keep.
      Shell("touch -d '" + std::string(c.diskDate) + "' '" + Work("old.txt").string() + "'");
      WriteFile(Work("new.txt"), "new file\n");
      KxTestClearMessageBoxes();
      // A directory other than the archive's, so that the check at the end of the round can tell
      // whether the run put it back.
      ASSERT_EQ(_chdir("C:\\TOOLS"), 0);
      SendMessage(frameWindow, WM_COMMAND, c.command, 0);
      KxTestRunUntilIdle();
      // The internal engine says itself when it found nothing to do; the DOS programs run unseen.
      bool told = c.unchanged() && route.kind == KIND_ZIP && !route.usePkzip;
      EXPECT_EQ(BoxTexts(), told ? std::vector<std::string>{"Nothing to do: no member has a newer file.\n"}
                                 : std::vector<std::string>{});
      EXPECT_EQ(MemberText(route.kind, "old.txt"), c.renewed ? "changed on disk\n" : "old member\n");
      std::vector<std::string> expected = c.newAdded ? Sorted({"new.txt", "old.txt"}) : std::vector<std::string>{"old.txt"};
      EXPECT_EQ(Members(route.kind), expected);
      EXPECT_EQ(PaneNames(window), expected) << "the archive pane shows the archive anew";
      char status[64];
      // The count comes from the expected members and the ratio from the window, so an updated
      // archive with two members must read "2 Files at" and its percentage to one decimal.
      std::snprintf(status, sizeof status, "%d Files at %.1f%%", static_cast<int>(expected.size()),
                    ArchiveCompression(window));
      EXPECT_EQ(StatusArchiveText(), status);
      char cwd[300] = "";
      _getcwd(cwd, sizeof cwd);
      EXPECT_STREQ(cwd, "C:\\TOOLS") << "the directory it started in is current again";
      std::filesystem::remove(Work("old.txt"));
      std::filesystem::remove(Work("new.txt"));
      KxTestRunUntilIdle();  // what the run posted reaches its own window
      DestroyArchiveWindows();
    }
}

// With the focus in the directory pane, freshen works on the file selected there and not on the
// open archive. The three refused selections come first because they must leave old.txt as it was;
// the last case changes it for good.
TEST_F(AddFiles, FreshenAndUpdateOfTheArchiveSelectedInTheDirectoryPane) {
  HWND window = MakeArchive(kRoutes[0]);
  ASSERT_NE(window, 0);
  WindowSlot& slot = SlotOf(window);
  WriteFile(Work("notes.txt"), "not an archive\n");
  WriteFile(Work("old.txt"), "changed on disk\n");
  Shell("touch -d '+1 hour' '" + Work("old.txt").string() + "'");
  RefreshDirectoryPane(static_cast<int>(&slot - WindowTable.data()));
  struct Case {
    const char* name;
    std::vector<const char*> selected;
    std::string message;  // empty: the selected archive is freshened
  };
  const Case cases[] = {
      {"nothing selected", {}, "No files have been selected for this operation."},
      {"two selected", {"target.zip", "notes.txt"}, "Only one file can be selected for this operation!"},
      {"not an archive", {"notes.txt"}, "This Zip file may be invalid,damaged, or a multiple volume Zip."},
      {"the archive", {"target.zip"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    slot.focusList = slot.directoryList;
    // Clears the previous case's selection; without this the notes.txt case would still have
    // target.zip selected and get the message for two files.
    SendMessage(slot.directoryList, LB_SETSEL, FALSE, -1);
    for (const char* name : c.selected) SendMessage(slot.directoryList, LB_SETSEL, TRUE, StoredRowIndex(slot.directoryList, name));
    KxTestClearMessageBoxes();
    SendMessage(frameWindow, WM_COMMAND, kFreshenCommand, 0);
    KxTestRunUntilIdle();
    EXPECT_EQ(BoxTexts(), c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    EXPECT_EQ(MemberText(KIND_ZIP, "old.txt"), c.message.empty() ? "changed on disk\n" : "old member\n");
  }
}

// Express Freshen and Update ask for the archive in the directory last chosen there, and remember
// the directory of the one chosen.
TEST_F(AddFiles, ExpressFreshenAndUpdateAskForTheArchive) {
  struct Case {
    const char* name;
    WPARAM command;
    std::string typed;  // in the chooser; empty: Cancel
    std::string message;
    const char* oldMember;
    std::vector<std::string> members;
  };
  const Case cases[] = {
      {"Cancel", 4008, "", "", "old member\n", {"old.txt"}},
      {"not an archive", 4008, "notes.txt", "This Zip file may be invalid,damaged, or a multiple volume Zip.",
       "old member\n", {"old.txt"}},
      {"freshen", 4008, "target.zip", "", "changed on disk\n", {"old.txt"}},
      {"update", 4009, "target.zip", "", "changed on disk\n", {"new.txt", "notes.txt", "old.txt"}},
  };
  // Gives the settings file a place, so that the directory remembered by a run can be read back at
  // the end with ReadSettingText.
  SetIniPath("C:\\KX 52");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(MakeArchive(kRoutes[0]), 0);
    // Only the file on disk is wanted: Express mode has no archive window open and has to ask for
    // the archive by name.
    DestroyArchiveWindows();
    // Switches the program to Express for this round; it is set back to 1 at the end of the loop
    // body, because the value is global.
    managerMode = 0;
    WriteFile(Work("old.txt"), "changed on disk\n");
    Shell("touch -d '+1 hour' '" + Work("old.txt").string() + "'");
    WriteFile(Work("new.txt"), "new file\n");
    WriteFile(Work("notes.txt"), "not an archive\n");
    Paths.expressArchiveDirectory = "C:\\WORK";
    ASSERT_EQ(_chdir("C:\\TOOLS"), 0);
    KxTestClearMessageBoxes();
    // Static so that the dialog function can read it without a capture. It is built only once,
    // which is why the next line assigns it anew for each case.
    static std::string typed;
    typed = c.typed;
    WhileDialog([&] { SendMessage(frameWindow, WM_COMMAND, c.command, 0); },
                [](HWND dialog) {
                  if (typed.empty()) KxTestKeys(dialog, {"Esc"});
                  else KxTestKeys(dialog, {typed, "Enter"});
                });
    KxTestRunUntilIdle();
    // The flag must tell Cancel apart from a refused file: it is 1 only for the case that pressed
    // Esc, and 0 for notes.txt even though nothing was freshened there.
    EXPECT_EQ(dialogCancelled, c.typed.empty() ? 1 : 0);
    EXPECT_EQ(BoxTexts(), c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    EXPECT_EQ(MemberText(KIND_ZIP, "old.txt"), c.oldMember);
    EXPECT_EQ(Members(KIND_ZIP), c.members);
    managerMode = 1;
  }
  EXPECT_EQ(Paths.expressArchiveDirectory, "C:\\WORK");
  EXPECT_EQ(ReadSettingText(Setting::ExpArcDir), "C:\\WORK") << "the chosen archive's directory is remembered";
}

TEST_F(AddFiles, FreshenWithoutRoomForTheArchiveRunsNothing) {
  HWND window = MakeArchive(kRoutes[0]);
  ASSERT_NE(window, 0);
  WriteFile(Work("old.txt"), "changed on disk\n");
  Shell("touch -d '+1 hour' '" + Work("old.txt").string() + "'");
  // The size is only claimed on the window, so no huge archive is needed. With 10 GiB free the
  // claim is 14 GiB, which cut to 32 bits would be 2 GiB and seem to fit.
  uint64_t free = 0;
  ASSERT_TRUE(KxDirectoryFreeSpace("C:\\WORK", free));
  // Past 4 GiB and past the free space: a 32-bit sum would wrap and let it through.
  WriteArchiveWord(window, WW_ARCHIVE_BYTES, static_cast<int64_t>(free + (uint64_t{1} << 32)));
  KxTestClearMessageBoxes();
  SendMessage(frameWindow, WM_COMMAND, kFreshenCommand, 0);
  KxTestRunUntilIdle();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Insufficient disk space available,\nor a read only disk was selected."});
  EXPECT_EQ(MemberText(KIND_ZIP, "old.txt"), "old member\n");
}

// The second half of a copy or move between archives: members an extraction staged in the temp
// directory arrive with their stored paths, and the staged files are gone.
TEST_F(AddFiles, StagedMembersArriveWithTheirPaths) {
  for (const Route& route : kRoutes) {
    SCOPED_TRACE(route.name);
    HWND window = MakeArchive(route);
    ASSERT_NE(window, 0);
    // Two members share the name readme.txt, so losing the stored paths would merge them into one
    // and the member list would come out short.
    WriteFile(temp / "docs" / "readme.txt", "docs\n");
    WriteFile(temp / "src" / "readme.txt", "src\n");
    WriteFile(temp / "kx5files", "docs/readme.txt\r\nsrc/readme.txt\r\n");
    WindowSlot& slot = SlotOf(window);
    // A source list of 0 makes the add take its files from the staged list kx5files, one stored
    // path per line, instead of from a selection. Staged files are removed even in Copy mode, as
    // they are only temporary copies.
    bool added = route.kind == KIND_ZIP ? ZipAddOrMove(0, slot.archiveList, AddMode::Copy)
                                        : ArjAddOrMove(0, slot.archiveList, AddMode::Copy);
    EXPECT_TRUE(added);
    EXPECT_EQ(Members(route.kind), Sorted({"docs/readme.txt", "old.txt", "src/readme.txt"}));
    EXPECT_EQ(MemberText(route.kind, "src/readme.txt"), "src\n");
    EXPECT_FALSE(std::filesystem::exists(temp / "docs" / "readme.txt")) << "staged files are moved in";
    EXPECT_FALSE(std::filesystem::exists(temp / "src" / "readme.txt"));
    KxTestRunUntilIdle();  // what the run posted reaches its own window
    DestroyArchiveWindows();
  }
}

TEST_F(AddFiles, AStagedNameThatLeadsOutOfTheTempDirectoryIsRefused) {
  HWND window = MakeArchive(kRoutes[0]);
  ASSERT_NE(window, 0);
  WriteFile(root / "c" / "KX 52" / "outside.txt", "outside\n");
  // One plain step up, one absolute path, and one that steps into docs before climbing out twice.
  // The message must quote the offending line, and outside.txt must survive, since a staged file
  // that was accepted would be deleted after the add.
  for (const char* line : {"../outside.txt", "C:\\KX 52\\outside.txt", "docs/../../outside.txt"}) {
    SCOPED_TRACE(line);
    WriteFile(temp / "kx5files", std::string(line) + "\r\n");
    KxTestClearMessageBoxes();
    EXPECT_FALSE(ZipAddOrMove(0, SlotOf(window).archiveList, AddMode::Copy));
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_NE(BoxTexts()[0].find(line), std::string::npos);
    EXPECT_EQ(Members(KIND_ZIP), std::vector<std::string>{"old.txt"});
    EXPECT_TRUE(std::filesystem::exists(root / "c" / "KX 52" / "outside.txt"));
  }
}

// Past the 1022 rows a selection once held, and past the 24576 bytes a list was once read to.
TEST_F(AddFiles, NoSelectionAndNoStagedListIsCut) {
  HWND window = MakeArchive(kRoutes[0]);
  ASSERT_NE(window, 0);
  WindowSlot& slot = SlotOf(window);
  const int many = kMaxSelection + 100;
  for (int i = 0; i < many; ++i) WriteFile(Work("f" + std::to_string(i) + ".txt"), std::to_string(i));
  RefreshDirectoryPane(static_cast<int>(&slot - WindowTable.data()));
  // Selects every row and then takes out target.zip, which lies in the same directory and must not
  // be added to itself.
  SendMessage(slot.directoryList, LB_SETSEL, TRUE, -1);
  SendMessage(slot.directoryList, LB_SETSEL, FALSE, StoredRowIndex(slot.directoryList, "target.zip"));
  EXPECT_TRUE(ZipAddOrMove(slot.directoryList, slot.archiveList, AddMode::Copy)) << testing::PrintToString(BoxTexts());
  // The one extra is old.txt, which MakeArchive put in; all the f files must have arrived beside
  // it.
  EXPECT_EQ(Members(KIND_ZIP).size(), static_cast<size_t>(many + 1));
  EXPECT_EQ(Rows(slot.archiveList).size(), static_cast<size_t>(many + 1));

  std::string list;
  const std::string directory = "staged-" + std::string(40, 'd');
  for (int i = 0; i < 400; ++i) {
    std::string name = directory + "/member-" + std::to_string(i) + ".txt";
    WriteFile(temp / name, "staged");
    list += name + "\r\n";
  }
  ASSERT_GT(list.size(), 24576u);
  WriteFile(temp / "kx5files", list);
  EXPECT_TRUE(ZipAddOrMove(0, slot.archiveList, AddMode::Copy));
  std::vector<std::string> members = Members(KIND_ZIP);
  EXPECT_EQ(members.size(), static_cast<size_t>(many + 1 + 400));
  // member-399 is on the last line of the list and would be the first to go missing if the end
  // were cut off.
  EXPECT_TRUE(std::binary_search(members.begin(), members.end(), directory + "/member-399.txt"));
}

// The archiver itself opens what was added with the password, whole with its blanks, and with
// no other; the password is in no file left behind, and Cancel runs nothing.
TEST_F(AddFiles, APasswordAddIsOpenedByTheArchiverWithThatPassword) {
  // Two blanks in a row show whether the password is passed on whole. The second password tried
  // below has a single blank and must fail, which it would not if blanks were merged on the way.
  const std::string password = "two  blanks";
  for (const Route& route : {kRoutes[0], kRoutes[2]}) {
    SCOPED_TRACE(route.name);
    HWND window = MakeArchive(route);
    ASSERT_NE(window, 0);
    WriteFile(Work("secret.txt"), "hidden words\n");
    WindowSlot& slot = SlotOf(window);
    auto addOrMove = [&](AddMode mode) {
      return route.kind == KIND_ZIP ? ZipAddOrMove(slot.directoryList, slot.archiveList, mode)
                                    : ArjAddOrMove(slot.directoryList, slot.archiveList, mode);
    };
    RefreshDirectoryPane(static_cast<int>(&slot - WindowTable.data()));
    SelectFiles(slot.directoryList, {"secret.txt"});
    Switches.password = true;
    bool added = false;
    WhileDialog([&] { added = addOrMove(AddMode::Copy); },
                [&](HWND dialog) {
                  SetWindowText(GetDlgItem(dialog, kPasswordEdit), password.c_str());
                  PressOk(dialog);
                });
    EXPECT_TRUE(added);
    for (const std::string& given : {password, std::string("two blanks")}) {
      std::string text = route.kind == KIND_ZIP
                             ? Output("unzip -p -P '" + given + "' '" + archive.string() + "' secret.txt 2>/dev/null")
                             : Output("arj p -y '-g" + given + "' '" + archive.string() + "' secret.txt 2>/dev/null");
      EXPECT_EQ(text.find("hidden words") != std::string::npos, given == password) << given;
    }
    EXPECT_TRUE(PasswordBuffer.empty()) << "the password does not outlive the add";
    // Searches what is left in the temp directory after the add, including subdirectories, as list
    // or command files written for an engine could still hold the password.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(temp))
      if (entry.is_regular_file()) {
        EXPECT_EQ(Read(entry.path()).find(password), std::string::npos) << entry.path();
      }

    WriteFile(Work("more.txt"), "more\n");
    RefreshDirectoryPane(static_cast<int>(&slot - WindowTable.data()));
    SelectFiles(slot.directoryList, {"more.txt"});
    // A move is the stricter test of Cancel: if the run went on regardless, more.txt would be gone
    // from the disk as well as present in the archive.
    WhileDialog([&] { added = addOrMove(AddMode::Move); },
                [](HWND dialog) { SendMessage(dialog, WM_COMMAND, IDCANCEL, 0); });
    EXPECT_FALSE(added) << "Cancel runs nothing";
    EXPECT_TRUE(std::filesystem::exists(Work("more.txt")));
    EXPECT_EQ(Members(route.kind), Sorted({"old.txt", "secret.txt"}));
    std::filesystem::remove(Work("secret.txt"));
    std::filesystem::remove(Work("more.txt"));
    // Switches is global, so the password prompt is turned off again before the next route makes
    // and opens its archive.
    Switches.password = false;
    KxTestRunUntilIdle();  // what the run posted reaches its own window
    DestroyArchiveWindows();
  }
}

}  // namespace
