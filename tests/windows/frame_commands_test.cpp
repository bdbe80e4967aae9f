// Command numbers sent to a frame reach their work: each number of the table is dispatched and the
// dialog it opens observed; the Express aliases do what their Manager commands do.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "kx52/core/about_dialogs.h"
#include "kx52/core/command_table.h"
#include "kx52/core/dispatch.h"
#include "kx52/windows/directory_mask.h"
#include "tests/windows/archive_frame_fixture.h"
#include "tests/windows/dialog_answers.h"

namespace {

class FrameCommands : public fixtures::ArchiveFrame {
 protected:
  // Cancels the dialog as soon as it is seen, so trying a number leaves no setting changed, and
  // returns what the dialog showed.
  fixtures::DialogSeen Dispatch(WPARAM id) {
    return WhileDialog([&] { SendMessage(frameWindow, WM_COMMAND, id, 0); },
                       [](HWND dialog) { SendMessage(dialog, WM_COMMAND, IDCANCEL, 0); });
  }
};

TEST_F(FrameCommands, EachNumberOpensItsDialog) {
  Open("");
  struct Case {
    WPARAM id;
    const char* caption;
  } cases[] = {
      {960, "About Kestrix"},        {1025, "Obtaining Tech Support"},     {998, "Select Files To Display"},
      {977, "ARJ Switches"},         {4011, "ARJ Switches"},               {978, "ZIP / UNZIP  Switches"},
      {4012, "ZIP / UNZIP  Switches"},
  };
  for (const Case& c : cases) EXPECT_EQ(Dispatch(c.id).caption, c.caption) << c.id;
  // Run with no file selected says so, whichever number asked.
  for (WPARAM id : {905, 4002}) {
    // Cleared for each number, so the count of one below belongs to this command alone.
    KxTestClearMessageBoxes();
    SendMessage(frameWindow, WM_COMMAND, id, 0);
    ASSERT_EQ(KxTestMessageBoxes().size(), 1u) << id;
    EXPECT_EQ(KxTestMessageBoxes()[0].text, "No files have been selected for this operation.") << id;
  }
}

TEST_F(FrameCommands, TheDisplaySelectionOfTheArchivePaneListsItsMembersAgainWithTheWholeMask) {
  WriteFile(root / "src" / "one.txt", "x");
  WriteFile(root / "src" / "two.doc", "y");
  Shell("cd '" + (root / "src").string() + "' && zip -q '" + Work("a.zip").string() + "' one.txt two.doc");
  HWND window = Open("C:\\WORK\\A.ZIP");
  ASSERT_NE(window, 0);
  WindowSlot& slot = SlotOf(window);
  ASSERT_EQ(SendMessage(slot.archiveList, LB_GETCOUNT, 0, 0), 2);
  // The display selection works on the pane that last had the focus. Without this step the mask
  // could go to the directory pane, hence the check of focusList.
  SetFocus(slot.archiveList);
  ASSERT_EQ(slot.focusList, slot.archiveList);
  // Only the last pattern, past 300 characters, names a member.
  std::string mask;
  while (mask.size() < 300) mask += "*.x" + std::to_string(mask.size()) + "; ";
  // Each earlier pattern carries the length of the mask before it, "*.x0; ", "*.x6; ", "*.x12; "
  // and so on, so they all differ and match neither member. A mask cut short on its way would lose
  // this last pattern and leave the list empty.
  mask += "*.doc";
  fixtures::WithSteps([&] { SendMessage(frameWindow, WM_COMMAND, 998, 0); },
                      {[&](HWND d) {
                        SetDlgItemText(d, IDC_MASK_NEW, mask.c_str());
                        fixtures::Press(d, IDOK);
                      }});
  EXPECT_EQ(slot.archiveMask, mask);
  std::vector<std::string> rows = Rows(slot.archiveList);
  ASSERT_EQ(rows.size(), 1u);
  // The tab is part of the comparison, so the first field must be the whole name and not merely
  // begin with it.
  EXPECT_EQ(rows[0].substr(0, 8), "two.doc\t");
}

TEST_F(FrameCommands, ExpressNumbersReachTheirManagerWork) {
  struct Case {
    int express, manager;
  } cases[] = {{4002, 905}, {4008, 911}, {4009, 912}, {4010, 919},
               {4011, 977}, {4012, 978}, {4039, 1023}, {4041, 952}};
  // Two missing handlers would also compare equal here, which is why one alias is checked against
  // nullptr after the loop.
  for (const Case& c : cases) {
    EXPECT_EQ(ManagerCommandOf(c.express), c.manager) << c.express;
    EXPECT_EQ(HandlerOf(c.express), HandlerOf(c.manager)) << c.express;
  }
  // Built Manager work is reached, and a number of its own stays its own.
  EXPECT_NE(HandlerOf(4008), nullptr);
  // A number outside the alias table comes back unchanged, even one in the same range as the
  // aliases.
  EXPECT_EQ(ManagerCommandOf(4042), 4042);
  // A number with no work behind it gives nullptr, not a default handler.
  EXPECT_EQ(HandlerOf(902), nullptr);
}

TEST_F(FrameCommands, AboutShowsTheProgramAndItsPicture) {
  Open("");
  std::set<DWORD> colours;
  fixtures::DialogSeen seen = WhileDialog([&] { SendMessage(frameWindow, WM_COMMAND, 960, 0); },
                                          [&](HWND dialog) {
                                            // Lets the pending paint messages run first; pixels
                                            // read earlier could miss the picture.
                                            KxTestRunUntilIdle();
                                            int width = 0, height = 0;
                                            for (DWORD pixel : KxTestWindowPixels(dialog, &width, &height))
                                              colours.insert(pixel);
                                            // Pressed last, because the pixels can be read only
                                            // while the dialog is open.
                                            PressOk(dialog);
                                          });
  EXPECT_EQ(seen.Text(101), "Kestrix(tm) Version 5.2");
  EXPECT_EQ(seen.Text(102), "Windows 3.1 Edition");
  EXPECT_EQ(seen.Text(103), "KXZIP and KXUNZIP  Version 2.01");
  // Text and buttons alone draw in few colours; the picture brings its own.
  EXPECT_GT(colours.size(), 8u);
}

TEST_F(FrameCommands, AHighlightedPopUpShowsReadyWhateverItsHandle) {
  auto shown = [] {
    char text[256] = {};
    GetWindowText(statusMessagePane, text, sizeof text);
    return std::string(text);
  };
  // The order matters: the second case expects the help context left by the first, and the third
  // shows that an ordinary item does replace it. With MF_POPUP the item value is a menu handle, so
  // its being equal to command 900 must not bring up that command's text.
  struct Case {
    WPARAM item;
    UINT flags;
    const char* text;
    WORD context;
  } cases[] = {
      {900, MF_HILITE, " Create a new archive file", 7016},
      {900, MF_HILITE | MF_POPUP, "Ready", 7016},  // a pop-up whose handle is 900: context kept
      {972, MF_HILITE, " Open an archive", 7041},
  };
  for (const Case& c : cases) {
    // The low word carries the flags and the high word a menu handle, which only has to be
    // something other than zero.
    SelectMenuItem(c.item, MAKELPARAM(c.flags, 1));
    EXPECT_EQ(shown(), c.text) << c.item << " " << c.flags;
    EXPECT_EQ(Frame.helpContext, c.context) << c.item << " " << c.flags;
  }
}

}  // namespace
