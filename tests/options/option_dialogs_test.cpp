// The Confirmation, Kestrix Defaults and default ZIP dialogs and the Fonts command: what each
// shows, which keys its OK writes and what stays in memory.
#include <gtest/gtest.h>

#include "kx52/core/frame.h"
#include "kx52/core/messages.h"
#include "kx52/drivers/switch_settings.h"
#include "kx52/windows/archive_window.h"
#include "platform/commdlg.h"
#include "tests/options/options_fixture.h"

namespace {

using fixtures::Press;

// Opens the settings dialogs by their frame commands, presses OK or Cancel in a step run while the
// dialog is up, and then compares three places: the settings file, the variables in memory and the
// windows or menus that depend on them. OK must change them together, while Cancel must leave the
// file unwritten. Where a dialog should refuse its input, a second step follows the one that
// pressed OK; it finds the dialog still open and cancels it. Tests that loop delete the settings
// file when an earlier round's keys would hide a missing write.
class OptionDialogs : public fixtures::OptionsFrame {};

constexpr WPARAM kConfirmation = 1002, kDefaults = 951, kDefaultZip = 1053, kFonts = 969;

// Each round starts with every box ticked and clears a different one. A box tied to the wrong key
// or bit then shows up as a wrong value under its neighbour.
TEST_F(OptionDialogs, EachConfirmationBoxWritesItsOwnKey) {
  struct Box {
    int id;
    Setting setting;
    uint8_t bit;
  };
  const Box boxes[] = {{309, Setting::ConfirmDelete, CONFIRM_DELETE},  {310, Setting::ConfirmMove, CONFIRM_MOVE},
                       {311, Setting::ConfirmCopy, CONFIRM_COPY},      {312, Setting::ConfirmDelDir, CONFIRM_DEL_DIR},
                       {313, Setting::ConfirmDragNDrop, CONFIRM_DRAG_N_DROP},
                       {420, Setting::ConfirmTargetDir, CONFIRM_TARGET_DIR}};
  for (const Box& off : boxes) {
    SCOPED_TRACE(off.id);
    // 0x3F sets the six low bits, one for each box. SAVE_ARCHIVE_NAMES shares the variable but has
    // no box here, so OK must carry it through unchanged.
    ConfirmFlags = 0x3F | SAVE_ARCHIVE_NAMES;
    bool allCheckedAtOpen = true;
    Command(kConfirmation, {[&](HWND d) {
              // The results are gathered with &= inside the step and checked once the dialog has
              // closed.
              for (const Box& b : boxes) allCheckedAtOpen &= IsDlgButtonChecked(d, b.id) == BST_CHECKED;
              CheckDlgButton(d, off.id, BST_UNCHECKED);
              Press(d, IDOK);
            }});
    EXPECT_TRUE(allCheckedAtOpen);
    for (const Box& b : boxes) EXPECT_EQ(Key(b.setting), b.id == off.id ? "False" : "True") << b.id;
    // The cleared box takes away its own bit and nothing else.
    EXPECT_EQ(ConfirmFlags, (0x3F & ~off.bit) | SAVE_ARCHIVE_NAMES);
    EXPECT_EQ(dialogCancelled, 0);
  }
  // The keys go in the order copy, move, delete, del_dir, drag_n_drop, target_dir.
  std::string ini = Ini();
  // Each search starts where the previous key was found, so a key that stands earlier in the file
  // than it should is not found and the assertion prints the file.
  size_t at = 0;
  for (const char* key : {"copy=", "move=", "delete=", "del_dir=", "drag_n_drop=", "target_dir="}) {
    size_t next = ini.find(key, at);
    ASSERT_NE(next, std::string::npos) << key << " after " << at << " in\n" << ini;
    at = next;
  }
}

TEST_F(OptionDialogs, CancelledConfirmationWritesNothing) {
  // All flags start clear and one box is ticked before Cancel, so a change that leaked through
  // would show in both the file and the variable.
  ConfirmFlags = 0;
  Command(kConfirmation, {[](HWND d) {
            CheckDlgButton(d, 311, BST_CHECKED);
            Press(d, IDCANCEL);
          }});
  // Ini() gives an empty string for a file that does not exist as well as for an empty one.
  EXPECT_EQ(Ini(), "");
  EXPECT_EQ(ConfirmFlags, 0);
  EXPECT_EQ(dialogCancelled, 1);
}

class DefaultsDialog : public fixtures::OptionsFrame {
 protected:
  void SetUp() override {
    OptionsFrame::SetUp();
    // The directory must exist because OK makes the working directory the current one.
    std::filesystem::create_directories(root / "c" / "NEWWORK");
    // These are the values in memory before the dialog opens. The tests type other ones, so a
    // value that changed must have come from the dialog.
    Paths.targetDirectory = "C:\\OUT";
    Paths.sourceDirectory = "C:\\IN";
    Paths.workDirectory = "C:\\WORK";
    Paths.arcProgram = Paths.lzhProgram = Paths.virusProgram = "None";
  }
  // Fills the six fields (nullptr: leave as opened) and presses OK.
  static fixtures::DialogStep Fill(const char* target, const char* source, const char* work, const char* virus,
                                   const char* arc, const char* lzh) {
    // The step copies the pointers and not the characters, so the strings must live until the
    // dialog has been answered. Temporaries written in the Command call itself do, as they last to
    // the end of that full expression.
    return [=](HWND d) {
      const std::pair<int, const char*> fields[] = {{289, target}, {290, source}, {291, work},
                                                    {284, virus},  {292, arc},    {293, lzh}};
      for (const auto& [id, text] : fields)
        if (text) SetDlgItemText(d, id, text);
      // OK is pressed within the same step, so any boxes or radio buttons must be set before this
      // step runs.
      Press(d, IDOK);
    };
  }
};

TEST_F(DefaultsDialog, OpensWithTheSettingsInForce) {
  // The file's working directory differs from the one in memory, which shows that the field is
  // read from the file. The odd spelling of the WinEnv value shows that case does not matter.
  WriteFile(program / "kx52.ini", "[Defaults]\nWorking Directory=C:\\NEWWORK\\\n[Utilities]\nWinEnv=tRuE\n");
  ConfirmFlags = SAVE_ARCHIVE_NAMES;
  std::string work, target;
  bool windows = false, save = false;
  Command(kDefaults, {[&](HWND d) {
            work = fixtures::ItemText(d, 291);
            target = fixtures::ItemText(d, 289);
            // Button 288 stands for WinEnv being true. Both buttons are looked at, since a pair
            // with neither or both set would be wrong too.
            windows = IsDlgButtonChecked(d, 288) == BST_CHECKED && IsDlgButtonChecked(d, 287) != BST_CHECKED;
            save = IsDlgButtonChecked(d, 424) == BST_CHECKED;
            Press(d, IDCANCEL);
          }});
  EXPECT_EQ(work, "C:\\NEWWORK\\") << "the working directory as the file holds it";
  EXPECT_EQ(target, "C:\\OUT");
  EXPECT_TRUE(windows);
  EXPECT_TRUE(save);
}

TEST_F(DefaultsDialog, OkStoresEveryFieldWithoutItsTrailingBackslash) {
  ConfirmFlags = 0;
  Command(kDefaults, {[](HWND d) {
            CheckRadioButton(d, 287, 288, 288);
            CheckDlgButton(d, 424, BST_CHECKED);
            // Fill returns a step, which is called at once with this dialog. The radio button and
            // the box above are therefore set before OK is pressed.
            Fill("C:\\", "C:\\ARCHIVES\\", "C:\\NEWWORK", "C:\\SCAN\\SCAN.EXE", "ARCE.EXE", "NONE")(d);
          }});
  EXPECT_TRUE(KxTestMessageBoxes().empty());
  // Even a root loses its backslash: "C:\" is stored as "C:".
  EXPECT_EQ(Key(Setting::Target), "C:");
  EXPECT_EQ(Key(Setting::Source), "C:\\ARCHIVES");
  EXPECT_EQ(Key(Setting::WorkingDirectory), "C:\\NEWWORK");
  EXPECT_EQ(Key(Setting::VirusDetector), "C:\\SCAN\\SCAN.EXE");
  EXPECT_EQ(Key(Setting::WinEnv), "True");
  EXPECT_EQ(Key(Setting::ArcProgram), "ARCE.EXE");
  // The program name is kept in the letters typed, here NONE in capitals, although memory held
  // "None".
  EXPECT_EQ(Key(Setting::LzhProgram), "NONE");
  // This switch is written as On, while WinEnv above is written as True.
  EXPECT_EQ(Key(Setting::SaveArchiveNames), "On");
  EXPECT_EQ(Paths.targetDirectory, "C:");
  EXPECT_EQ(Paths.sourceDirectory, "C:\\ARCHIVES");
  EXPECT_EQ(Paths.workDirectory, "C:\\NEWWORK");
  EXPECT_EQ(Paths.arcProgram, "ARCE.EXE");
  EXPECT_EQ(ConfirmFlags, SAVE_ARCHIVE_NAMES);
  char current[300] = {};
  // _getcwd returns the buffer it was given when it succeeds, so comparing the pointers checks the
  // call.
  ASSERT_EQ(_getcwd(current, sizeof current), current);
  EXPECT_STREQ(current, "C:\\NEWWORK") << "the working directory is made current";
}

TEST_F(DefaultsDialog, LongPathsAreStoredWholeAndOneTooLongToHoldIsRefused) {
  std::string deep = "C:\\NEWWORK";
  // Each level adds 108 characters to the first 10, which makes 334 in all and passes the 300
  // asserted below.
  for (int i = 0; i < 3; ++i) deep += "\\Level " + std::to_string(i) + std::string(100, 'p');
  ASSERT_GT(deep.size(), 300u);
  const std::string program = deep + "\\Scan Tool.exe";
  // The target is typed with a trailing backslash and the source without; both must be stored as
  // the same text. The program path is longer still, at 348 characters.
  Command(kDefaults, {Fill((deep + "\\").c_str(), deep.c_str(), "C:\\NEWWORK", program.c_str(), "X", "X")});
  EXPECT_TRUE(KxTestMessageBoxes().empty());
  EXPECT_EQ(Key(Setting::Target), deep);
  EXPECT_EQ(Key(Setting::Source), deep);
  EXPECT_EQ(Key(Setting::VirusDetector), program);
  EXPECT_EQ(Paths.targetDirectory, deep);
  EXPECT_EQ(Paths.virusProgram, program);

  // Three characters and 4997 more make exactly 5000, a length that is already refused.
  const std::string tooLong = "C:\\" + std::string(4997, 's');
  std::string kept;
  // The second step runs on the dialog that the refused OK left open, reads the source field and
  // then cancels.
  Command(kDefaults, {Fill("C:\\OUT", tooLong.c_str(), "C:\\NEWWORK", "X", "X", "X"), [&](HWND d) {
                        kept = fixtures::ItemText(d, 290);
                        Press(d, IDCANCEL);
                      }});
  EXPECT_EQ(kept, tooLong) << "the dialog stays with the text whole";
  ASSERT_EQ(KxTestMessageBoxes().size(), 1u);
  fixtures::ExpectPathTooLong(KxTestMessageBoxes()[0].text, 5000);
  // The source key still holds the long path from the first part of the test.
  EXPECT_EQ(Key(Setting::Source), deep) << "nothing cut was stored";
}

// The fields are checked and written one after another: target, source, work, virus program with
// WinEnv, then the two packers. An empty field stops this at its place, so the keys before it are
// already in the file and those from it on are not.
TEST_F(DefaultsDialog, TheFirstEmptyFieldStopsTheCheckAndKeepsTheDialogOpen) {
  struct Case {
    const char* target;
    const char* source;
    const char* work;
    const char* virus;
    const char* arc;
    const char* lzh;
    int message;
    // The keys just before the gap must be present and the ones from it on absent. Both packer
    // fields share message 3022, so these lists are what tells their two cases apart.
    std::vector<Setting> written;
    std::vector<Setting> notWritten;
  };
  const Case cases[] = {
      {"", "C:\\IN", "C:\\WORK", "X", "X", "X", 3018, {}, {Setting::Target, Setting::Source}},
      {"C:\\OUT", "", "C:\\WORK", "X", "X", "X", 3019, {Setting::Target}, {Setting::Source}},
      {"C:\\OUT", "C:\\IN", "", "X", "X", "X", 3020, {Setting::Target, Setting::Source}, {Setting::WorkingDirectory}},
      {"C:\\OUT", "C:\\IN", "C:\\WORK", "", "X", "X", 3021, {Setting::WorkingDirectory}, {Setting::VirusDetector, Setting::WinEnv}},
      {"C:\\OUT", "C:\\IN", "C:\\WORK", "X", "", "X", 3022, {Setting::VirusDetector, Setting::WinEnv}, {Setting::ArcProgram}},
      {"C:\\OUT", "C:\\IN", "C:\\WORK", "X", "X", "", 3022, {Setting::ArcProgram}, {Setting::LzhProgram, Setting::SaveArchiveNames}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Without this the keys of the previous round would still be there, and the checks for absent
    // keys would fail.
    std::filesystem::remove(program / "kx52.ini");
    KxTestClearMessageBoxes();
    bool stayedOpen = false;
    Command(kDefaults, {Fill(c.target, c.source, c.work, c.virus, c.arc, c.lzh), [&](HWND d) {
                          // The caption shows that the second step is acting on the same dialog
                          // and not on another window.
                          stayedOpen = fixtures::WindowText(d) == "Kestrix Defaults";
                          Press(d, IDCANCEL);
                        }});
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(KxTestMessageBoxes().size(), 1u);
    std::string expected;
    ASSERT_TRUE(LoadStringText(c.message, expected, 200));
    EXPECT_EQ(KxTestMessageBoxes()[0].text, expected);
    EXPECT_EQ(KxTestMessageBoxes()[0].caption, "Kestrix");
    for (Setting s : c.written) EXPECT_FALSE(ReadSettingText(s, "").empty()) << SettingInfo(s).key;
    for (Setting s : c.notWritten) EXPECT_TRUE(ReadSettingText(s, "").empty()) << SettingInfo(s).key;
  }
}

TEST_F(OptionDialogs, TheDefaultZipChoiceEnablesZipOptionsOnlyForPkzip) {
  // The command greys items in both menus of the frame, so both are loaded here and destroyed at
  // the end of the test.
  Frame.managerMenu = LoadMenu(0, "MANAGER");
  Frame.expressMenu = LoadMenu(0, "EXPRESS");
  ASSERT_TRUE(Frame.managerMenu && Frame.expressMenu);
  auto greyed = [](HMENU menu, UINT id) { return (GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED) != 0; };
  struct Case {
    bool before;
    int radio;
    const char* key;
  };
  // The rounds switch PKZIP on, switch it off, and leave it off. The last one shows that OK writes
  // the key even when the choice has not changed.
  for (const Case& c : {Case{false, 423, "On"}, Case{true, 422, "Off"}, Case{false, 422, "Off"}}) {
    SCOPED_TRACE(c.radio);
    Switches.usePkzip = c.before;
    int checked = 0;
    Command(kDefaultZip, {[&](HWND d) {
              // Gives the id of the button set when the dialog opened, or 0 if neither was, which
              // fails the comparison below.
              checked = IsDlgButtonChecked(d, 423) == BST_CHECKED ? 423 : IsDlgButtonChecked(d, 422) == BST_CHECKED ? 422 : 0;
              CheckRadioButton(d, 422, 423, c.radio);
              Press(d, IDOK);
            }});
    EXPECT_EQ(checked, c.before ? 423 : 422);
    EXPECT_EQ(Key(Setting::UsePkzip), c.key);
    EXPECT_EQ(Switches.usePkzip, c.radio == 423);
    EXPECT_EQ(greyed(Frame.managerMenu, 1023), c.radio != 423);
    EXPECT_EQ(greyed(Frame.expressMenu, 4039), c.radio != 423);
  }
  // The earlier rounds wrote the file, so it is removed before checking that Cancel writes
  // nothing.
  std::filesystem::remove(program / "kx52.ini");
  Command(kDefaultZip, {[](HWND d) {
            CheckRadioButton(d, 422, 423, 423);
            Press(d, IDCANCEL);
          }});
  EXPECT_EQ(Ini(), "");
  EXPECT_EQ(dialogCancelled, 1);
  DestroyMenu(Frame.managerMenu);
  DestroyMenu(Frame.expressMenu);
}

TEST_F(OptionDialogs, ANewFontReachesEveryPaneAndIsWritten) {
  HWND first = Open("");
  HWND second = Open("");
  ASSERT_TRUE(first && second);
  // The command starts from a known font. It is handed over to Frame.listFont, and the command
  // deletes it when it puts the new one in place.
  LOGFONT start{};
  start.lfHeight = -11;
  start.lfWeight = 400;
  std::snprintf(start.lfFaceName, sizeof start.lfFaceName, "MS Sans Serif");
  HFONT old = CreateFontIndirect(&start);
  Frame.listFont = old;
  std::string face;
  Command(kFonts, {[&](HWND d) {
            // The last face the dialog offers, so that the choice differs from the one it opened with.
            int last = static_cast<int>(SendDlgItemMessage(d, cmb1, CB_GETCOUNT, 0, 0)) - 1;
            // A failed assertion in this lambda leaves the step but not the test.
            ASSERT_GE(last, 0);
            // The buffer is twice LF_FACESIZE because a listed name may be longer than a LOGFONT
            // can hold.
            char name[LF_FACESIZE * 2] = {};
            SendDlgItemMessage(d, cmb1, CB_GETLBTEXT, last, reinterpret_cast<LPARAM>(name));
            SendDlgItemMessage(d, cmb1, CB_SETCURSEL, last, 0);
            face = name;
            SetDlgItemText(d, cmb3, "10");
            Press(d, IDOK);
          }});
  EXPECT_EQ(dialogCancelled, 0);
  EXPECT_EQ(Key(Setting::FontDesiredPointSize), "10");
  // A LOGFONT holds 31 characters of the name and a terminator, so a longer face is expected cut
  // to that length.
  EXPECT_EQ(Key(Setting::FontFace), face.substr(0, LF_FACESIZE - 1));
  ASSERT_NE(Frame.listFont, old);
  LOGFONT now{};
  ASSERT_TRUE(GetObject(Frame.listFont, sizeof now, &now));
  // A negative lfHeight asks for a character height, not a cell height.
  EXPECT_LT(now.lfHeight, 0);
  // Despite its name, this key holds the lfHeight of the font made. The 10 that was chosen goes to
  // FontDesiredPointSize.
  EXPECT_EQ(Key(Setting::FontPointSize), std::to_string(now.lfHeight));
  for (HWND window : {first, second}) {
    // Two windows are open, so the test sees that the font reaches the inactive one as well as the
    // active one. The two lists must also take the new row height, or their rows would be drawn at
    // the old spacing.
    const WindowSlot& slot = SlotOf(window);
    for (HWND control : {slot.archiveList, slot.directoryList, slot.archiveHeader, slot.directoryTitle})
      EXPECT_EQ(static_cast<HFONT>(SendMessage(control, WM_GETFONT, 0, 0)), Frame.listFont);
    for (HWND list : {slot.archiveList, slot.directoryList})
      EXPECT_EQ(SendMessage(list, LB_GETITEMHEIGHT, 0, 0), ListItemHeight());
  }
  TEXTMETRIC metrics{};
  HDC dc = GetDC(frameWindow);
  // The font must be selected into the device context before it can be measured, and the former
  // one is put back before the context is released.
  HGDIOBJ was = SelectObject(dc, Frame.listFont);
  GetTextMetrics(dc, &metrics);
  SelectObject(dc, was);
  ReleaseDC(frameWindow, dc);
  EXPECT_EQ(Frame.lineHeight, metrics.tmHeight);
  LOGFONT gone{};
  EXPECT_EQ(GetObject(old, sizeof gone, &gone), 0) << "the old list font is deleted";
  // The status panes draw with a copy of the new font.
  LOGFONT pane{};
  // The pane's font is compared by its height and not by its handle, since it is a separate
  // object.
  ASSERT_TRUE(GetObject(static_cast<HFONT>(SendMessage(statusModePane, WM_GETFONT, 0, 0)), sizeof pane, &pane));
  EXPECT_EQ(pane.lfHeight, now.lfHeight);
}

TEST_F(OptionDialogs, ACancelledFontChangesNothing) {
  HFONT before = Frame.listFont;
  Command(kFonts, {[](HWND d) { Press(d, IDCANCEL); }});
  // The same handle shows that the font was not even replaced by an equal one.
  EXPECT_EQ(Frame.listFont, before);
  EXPECT_EQ(Ini(), "");
  EXPECT_EQ(dialogCancelled, 1);
}

}  // namespace
