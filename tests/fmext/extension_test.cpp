// The extension loaded by the host on the headless back end: its menu on the host's bar, the
// calculator over the host's selection, starting the program through the registration database,
// the events that restart its status timer, and the hidden window's life.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>

#include "fmext/open_command.h"
#include "fmext/texts.h"
#include "platform/dos.h"
#include "platform/kernel.h"
#include "platform/shell.h"
#include "tests/platform/headless.h"
#include "tools/kxfilemanager/host.h"

namespace {

namespace fs = std::filesystem;

const std::string kExtension = std::string(KX_BIN_DIR) + "/KX52FM.DLL";
// The extension's own item numbers, before the host shifts them. Pick sends delta + item, so with
// a delta of 100 the calculator would be command 115.
constexpr int kCalculator = 15, kAbout = 20, kRun = 25, kRunMinimised = 30;

// A dialog the extension shows while the host waits in its modal loop, seen by a timer step.
std::deque<std::function<void(HWND)>>& Steps() {
  // Pick fills this queue and empties it again, so a step left by one pick never answers a dialog
  // of the next.
  static std::deque<std::function<void(HWND)>> steps;
  return steps;
}
// Kept outside the fixture because the timer callback has no parameter to carry it. TearDown sets
// it back to 0.
HWND hostWindow = 0;
void CALLBACK AnswerStep(HWND, UINT, UINT, DWORD) {
  HWND dialog = GetActiveWindow();
  // The timer also ticks before the dialog is up, when the host itself or no window is active. The
  // step then stays queued for a later tick.
  if (Steps().empty() || !dialog || dialog == hostWindow) return;
  auto step = Steps().front();
  // The step leaves the queue before it runs, so a tick that arrives while it is handling messages
  // cannot run it a second time.
  Steps().pop_front();
  step(dialog);
}

std::string Text(HWND window) {
  char text[512] = {};
  GetWindowText(window, text, sizeof text);
  return text;
}

// Host resources named as the extension's: the extension must still find its own.
const unsigned char kHostMenu[] = "ITEM \"Host item\" 7\n";
const unsigned char kHostDialog[] = "DIALOG 0 0 100 40\nSTYLE WS_POPUP | WS_CAPTION\nCAPTION \"Host dialog\"\n";
// Each size leaves out the literal's closing NUL, so the registered bytes are the text alone.
const KxResourceFile kHostResources[] = {
    {"menus/KX5FMExtMenu.menu", kHostMenu, sizeof kHostMenu - 1},
    {"dialogs/About.dlg", kHostDialog, sizeof kHostDialog - 1},
    {"dialogs/EstArchive.dlg", kHostDialog, sizeof kHostDialog - 1},
};

// SetUp only prepares the directory and WINFILE.INI; the host is opened by the test through
// OpenHost. That leaves room to make files, or to take a window class name, before the extension
// loads. Pick needs OpenHost first, since that is where delta is set.
class HostWithExtension : public kxtest::Headless {
 protected:
  void SetUp() override {
    kxtest::Headless::SetUp();
    KxRegisterResources(kHostResources, std::size(kHostResources));
    root = dir.path();
    files = root / "files";
    fs::create_directories(files);
    // The library is named by its DOS path, and the entry must be on disk before OpenHost, which
    // expects LoadAddons to load exactly one extension.
    std::ofstream(root / "WINFILE.INI") << "[Addons]\nKestrix Extension=" << HostPathToDos(kExtension) << "\n";
  }
  void TearDown() override {
    // A test may have destroyed the host already while the variable still holds its old handle.
    if (IsWindow(hostWindow)) DestroyWindow(hostWindow);
    hostWindow = 0;
    kxtest::Headless::TearDown();
  }
  void OpenHost() {
    hostWindow = kxfm::CreateHost(files.string(), true);
    ASSERT_NE(hostWindow, 0);
    ASSERT_EQ(kxfm::LoadAddons(hostWindow), 1);
    delta = kxfm::ExtensionDelta(0);
    ASSERT_GE(delta, kxfm::kFirstDelta);
  }
  HWND List() { return GetDlgItem(hostWindow, kxfm::ID_FILE_LIST); }
  void SelectAllFiles() {
    // An index of -1 selects all rows at once. A list box sends no notification for a selection
    // made by message, so the LBN_SELCHANGE that a user's click would cause is sent by hand. The
    // "[..]" row is selected too, yet the calculator cases expect just the files to be counted.
    SendMessage(List(), LB_SETSEL, TRUE, -1);
    SendMessage(hostWindow, WM_COMMAND, kxfm::ID_FILE_LIST, MAKELPARAM(List(), LBN_SELCHANGE));
  }
  // Picks an item of the extension's menu with `steps` answering the dialogs it opens.
  void Pick(int item, std::initializer_list<std::function<void(HWND)>> steps = {}) {
    Steps().assign(steps.begin(), steps.end());
    // The timer has to run before the command is sent: SendMessage does not return while a dialog
    // is open, and it is the dialog's own modal loop that dispatches the ticks to AnswerStep.
    UINT timer = SetTimer(0, 0, 40, AnswerStep);
    SendMessage(hostWindow, WM_COMMAND, WPARAM(delta + item), 0);
    KillTimer(0, timer);
    KxTestRunUntilIdle();
    // A step still queued means a dialog that never came. An item expected to open none is picked
    // without steps.
    EXPECT_TRUE(Steps().empty()) << Steps().size() << " dialogs were not shown";
    Steps().clear();
  }
  void Register(const std::string& command) {
    ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "Kestrix\\shell\\open\\command", REG_SZ, command.c_str(),
                          DWORD(command.size())), ERROR_SUCCESS);
  }

  fs::path root, files;
  WORD delta = 0;
};

TEST_F(HostWithExtension, TheKestrixMenuHasItsFourItemsUnderTheHostsNumbers) {
  OpenHost();
  HMENU bar = GetMenu(hostWindow);
  int count = GetMenuItemCount(bar);
  ASSERT_GE(count, 1);
  char title[64] = {};
  // The extension's popup is expected last on the bar. It is read by position because a popup has
  // no command number to look it up by.
  GetMenuString(bar, UINT(count - 1), title, sizeof title, MF_BYPOSITION);
  EXPECT_STREQ(title, kx52fm::kMenuName);
  HMENU menu = GetSubMenu(bar, count - 1);
  ASSERT_NE(menu, 0);
  // Four commands and two separators make six positions. A separator reports number 0 and no text,
  // so it goes through the same checks as the others.
  struct Item {
    UINT id;  // 0: a separator
    const char* text;
  } expected[] = {{delta + 25u, "&Run Kestrix"}, {delta + 30u, "Run Kestrix &Minimized"}, {0, ""},
                  {delta + 15u, "&Archive Size Calculator..."}, {0, ""}, {delta + 20u, "&About Kestrix..."}};
  ASSERT_EQ(GetMenuItemCount(menu), int(std::size(expected)));
  for (int i = 0; i < int(std::size(expected)); ++i) {
    char text[64] = {};
    GetMenuString(menu, UINT(i), text, sizeof text, MF_BYPOSITION);
    EXPECT_EQ(GetMenuItemID(menu, i), expected[i].id) << i;
    EXPECT_STREQ(text, expected[i].text) << i;
  }
}

TEST_F(HostWithExtension, TheListOpensDirectoriesGoesUpAndRefreshes) {
  fs::create_directories(files / "sub");
  fs::create_directories(files / "a dir");
  std::ofstream(files / "sub" / "inner.txt") << "x";
  std::ofstream(files / "b.txt") << "x";
  OpenHost();
  auto rows = [&] {
    std::vector<std::string> out;
    for (int i = 0, n = int(SendMessage(List(), LB_GETCOUNT, 0, 0)); i < n; ++i) {
      char text[256] = {};
      SendMessage(List(), LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
      out.push_back(text);
    }
    return out;
  };
  using Rows = std::vector<std::string>;
  EXPECT_EQ(rows(), (Rows{"[..]", "[a dir]", "[sub]", "b.txt"}));
  // Row 2 is "[sub]" in the order checked above: "[..]" is 0 and "[a dir]" is 1. The double click
  // is sent by hand, so the caret has to be put on the row first.
  SendMessage(List(), LB_SETCARETINDEX, 2, 0);
  SendMessage(hostWindow, WM_COMMAND, kxfm::ID_FILE_LIST, MAKELPARAM(List(), LBN_DBLCLK));
  EXPECT_EQ(kxfm::ListedDirectory(), (files / "sub").string());
  EXPECT_EQ(rows(), (Rows{"[..]", "inner.txt"}));
  SendMessage(hostWindow, WM_COMMAND, kxfm::CMD_PARENT, 0);
  EXPECT_EQ(kxfm::ListedDirectory(), files.string());
  // Made after the directory was listed, so the last check passes only if the refresh reads the
  // disk again.
  std::ofstream(files / "c.txt") << "x";
  SendMessage(hostWindow, WM_COMMAND, kxfm::CMD_REFRESH, 0);
  EXPECT_EQ(rows(), (Rows{"[..]", "[a dir]", "[sub]", "b.txt", "c.txt"}));
}

TEST_F(HostWithExtension, TheHiddenStatusWindowLivesFromLoadToUnload) {
  EXPECT_EQ(FindWindow("ExtenStatusWClass", nullptr), 0);
  OpenHost();
  HWND status = FindWindow("ExtenStatusWClass", nullptr);
  ASSERT_NE(status, 0);
  EXPECT_FALSE(IsWindowVisible(status));
  EXPECT_EQ(Text(status), kx52fm::kCaption);
  EXPECT_EQ(GetWindow(status, GW_OWNER), hostWindow);
  EXPECT_TRUE(GetWindowLong(status, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_NE(GetDlgItem(status, 1), 0);
  DestroyWindow(hostWindow);
  // Messages left over from the host's end are run out first, so the check sees the state after
  // unloading.
  KxTestRunUntilIdle();
  EXPECT_FALSE(IsWindow(status));
  // Loaded again (the class was given back at unload), it works as the first time.
  OpenHost();
  EXPECT_NE(FindWindow("ExtenStatusWClass", nullptr), 0);
}

TEST_F(HostWithExtension, WithoutItsStatusWindowTheLoadIsRefusedWithTheMessage) {
  // The class name taken already: the extension cannot make its window.
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "ExtenStatusWClass";
  ASSERT_TRUE(RegisterClass(&wc));
  // OpenHost is not used here because it asserts that one extension loads, and this test expects
  // none.
  hostWindow = kxfm::CreateHost(files.string(), true);
  ASSERT_NE(hostWindow, 0);
  int barItems = GetMenuItemCount(GetMenu(hostWindow));
  EXPECT_EQ(kxfm::LoadAddons(hostWindow), 0);
  EXPECT_EQ(GetMenuItemCount(GetMenu(hostWindow)), barItems) << "no menu of a refused extension";
  ASSERT_EQ(KxTestMessageBoxes().size(), 1u);
  EXPECT_EQ(KxTestMessageBoxes()[0].text, kx52fm::kNotLoaded);
  EXPECT_EQ(KxTestMessageBoxes()[0].caption, kx52fm::kCaption);
  EXPECT_EQ(KxTestMessageBoxes()[0].flags & MB_ICONMASK, UINT(MB_ICONINFORMATION));
  DestroyWindow(hostWindow);
  // The name is given back so that a later load in the same process can register it. The host goes
  // first.
  UnregisterClass("ExtenStatusWClass", 0);
}

TEST_F(HostWithExtension, EveryHostEventRestartsTheStatusTimer) {
  OpenHost();
  HWND text = GetDlgItem(FindWindow("ExtenStatusWClass", nullptr), 1);
  ASSERT_NE(text, 0);
  struct Case {
    const char* event;
    std::function<void()> send;
  } cases[] = {
      {"selection changed", [&] { SelectAllFiles(); }},
      {"menu opened", [&] { SendMessage(hostWindow, WM_INITMENU, WPARAM(GetMenu(hostWindow)), 0); }},
      {"refresh", [&] { SendMessage(hostWindow, WM_COMMAND, kxfm::CMD_REFRESH, 0); }},
  };
  for (const Case& c : cases) {
    // The text is set directly, not by the extension, so that its disappearance shows the timer
    // firing.
    SetWindowText(text, "busy");
    c.send();
    // The clock is moved by hand, with no real waiting. At 1400 ms the text must still stand and
    // at 1600 ms it must be gone, which brackets the 1500 ms delay. The timer has then run out
    // before the next case starts.
    KxTestAdvanceClock(1400);
    KxTestRunUntilIdle();
    EXPECT_EQ(Text(text), "busy") << c.event << ": emptied before 1500 ms";
    KxTestAdvanceClock(200);
    KxTestRunUntilIdle();
    EXPECT_EQ(Text(text), "") << c.event << ": not emptied at 1500 ms";
  }
}

TEST_F(HostWithExtension, TheCalculatorSumsTheSelectionIn64Bits) {
  // The estimate is half the total, rounded down, but a single byte still gives 1 while an empty
  // selection gives 0. Halving comes after the sum: five files of 1000001 make 5000005 and then
  // 2500002, where halving each file first would give 2500000. The 5 GiB case is above 4294967295,
  // the largest 32-bit total.
  struct Case {
    const char* name;
    std::vector<off_t> sizes;
    const char *count, *total, *estimate;
  } cases[] = {
      {"one byte", {1}, "1", "1 bytes", "1 bytes"},
      {"three bytes", {3}, "1", "3 bytes", "1 bytes"},
      {"five totalling 1000001", {200000, 200000, 200000, 200000, 200001}, "5", "1000001 bytes", "500000 bytes"},
      {"five of 1000001", {1000001, 1000001, 1000001, 1000001, 1000001}, "5", "5000005 bytes", "2500002 bytes"},
      {"nothing", {}, "0", "0 bytes", "0 bytes"},
      {"5 GiB sparse", {off_t(5) << 30}, "1", "5368709120 bytes", "2684354560 bytes"},
  };
  for (const Case& c : cases) {
    // The host lists the directory as it opens, so each case empties it, makes its files and only
    // then opens a new host.
    fs::remove_all(files);
    fs::create_directories(files);
    for (size_t i = 0; i < c.sizes.size(); ++i) {
      fs::path f = files / ("file " + std::to_string(i));
      // Creates the file empty, because truncate needs an existing one. Growing it that way leaves
      // a hole, so the 5 GiB case takes next to no disk space.
      std::ofstream{f};
      ASSERT_EQ(truncate(f.c_str(), c.sizes[i]), 0) << c.name;
    }
    OpenHost();
    SelectAllFiles();
    std::string count, total, estimate;
    // Runs inside the dialog's modal loop while Pick is still waiting. It must end the dialog with
    // IDOK, or Pick would not return. If no dialog shows, the three strings stay empty and the
    // checks below fail.
    Pick(kCalculator, {[&](HWND dialog) {
           EXPECT_EQ(Text(dialog), "Archive Size Calculator");
           count = Text(GetDlgItem(dialog, 201));
           total = Text(GetDlgItem(dialog, 202));
           estimate = Text(GetDlgItem(dialog, 203));
           SendMessage(dialog, WM_COMMAND, IDOK, 0);
         }});
    EXPECT_EQ(count, c.count) << c.name;
    EXPECT_EQ(total, c.total) << c.name;
    EXPECT_EQ(estimate, c.estimate) << c.name;
    DestroyWindow(hostWindow);
  }
}

TEST_F(HostWithExtension, AboutShowsTheExtensionsOwnDialogAndEscapeEndsIt) {
  OpenHost();
  std::string caption;
  Pick(kAbout, {[&](HWND dialog) {
         caption = Text(dialog);
         // IDCANCEL is the command a dialog gets when Escape is pressed.
         SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
       }});
  // The host registered a dialogs/About.dlg too, captioned "Host dialog", so the caption tells
  // whose resource was opened.
  EXPECT_EQ(caption, "Kestrix Extension");
}

TEST_F(HostWithExtension, WithoutTheRegisteredKeyRunDoesNothing) {
  OpenHost();
  RegDeleteKey(HKEY_CLASSES_ROOT, "Kestrix");
  for (int item : {kRun, kRunMinimised}) Pick(item);
  EXPECT_TRUE(KxTestMessageBoxes().empty());
}

TEST_F(HostWithExtension, AnUnreadableCommandIsReportedAndNotStarted) {
  OpenHost();
  fs::path marker = root / "started";
  // Longer than the extension reads: started cut, it would be another command.
  Register(HostPathToDos((root / "starter").string()) + " " + std::string(9000, 'x'));
  // The starter is a real executable, so a command cut short after its name would run it and leave
  // the marker.
  std::ofstream(root / "starter") << "#!/bin/sh\ntouch '" << marker.string() << "'\n";
  fs::permissions(root / "starter", fs::perms(0755));
  Pick(kRun);
  ASSERT_EQ(KxTestMessageBoxes().size(), 1u);
  EXPECT_EQ(KxTestMessageBoxes()[0].text, kx52fm::kProgramNotFound);
  EXPECT_EQ(KxTestMessageBoxes()[0].caption, kx52fm::kCaption);
  EXPECT_EQ(KxTestMessageBoxes()[0].flags & MB_ICONMASK, UINT(MB_ICONEXCLAMATION));
  // A started program runs on its own, so it gets a second to leave the marker before its absence
  // counts.
  sleep(1);
  EXPECT_FALSE(fs::exists(marker));
}

TEST_F(HostWithExtension, RunStartsTheRegisteredProgramWholeWithItsShowState) {
  OpenHost();
  // A program directory with '%' and blanks in its name, registered as the program registers itself.
  fs::path program = root / "100% sure" / "kx 52";
  fs::create_directories(program.parent_path());
  fs::path seen = root / "seen";
  // The script writes to another name and then renames, so the polling loop below cannot read a
  // half-written line. It records the argument count and the show state it was given.
  std::ofstream(program) << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$KX_SHOWSTATE\" > '" << seen.string() << ".tmp'\n"
                         << "mv '" << seen.string() << ".tmp' '" << seen.string() << "'\n";
  fs::permissions(program, fs::perms(0755));
  Register('"' + HostPathToDos(program.string()) + "\" %1");
  // No arguments are expected because the trailing %1 is cut from the registered command. The show
  // states are the Windows values 1 for a normal window and 7 for one minimized without being
  // activated.
  struct Case {
    int item;
    const char* expected;  // argument count | show state
  } cases[] = {{kRun, "0|1"}, {kRunMinimised, "0|7"}};
  for (const Case& c : cases) {
    // The previous case's answer is removed, or the loop would stop at it at once. The wait is at
    // most 200 times 20 ms, about 4 seconds.
    fs::remove(seen);
    Pick(c.item);
    for (int i = 0; i < 200 && !fs::exists(seen); ++i) usleep(20000);
    std::string line;
    std::getline(std::ifstream(seen), line);
    EXPECT_EQ(line, c.expected) << c.item;
  }
  EXPECT_TRUE(KxTestMessageBoxes().empty());
}

TEST(StartCommand, OnlyATrailingPercentOneWordIsCut) {
  // A final %1 is cut only as a word of its own: "x%1" and "%2" stay, and so does the %1 inside
  // "100%1". Quotes around the program become blanks in a normal start, while a minimized start
  // returns the path without them. Blanks at the ends of an unquoted command are dropped.
  struct Case {
    const char* registered;
    bool minimised;
    const char* started;
  } cases[] = {
      {"\"C:\\KX 52\\KX52\" %1", false, " C:\\KX 52\\KX52 "},
      {"\"C:\\KX 52\\KX52\" %1", true, "C:\\KX 52\\KX52"},
      {"C:\\KX52\\KX52 %1", false, "C:\\KX52\\KX52"},
      {"C:\\KX52\\KX52 %1  ", false, "C:\\KX52\\KX52"},
      {"C:\\KX52\\KX52", false, "C:\\KX52\\KX52"},
      {"  C:\\KX52\\KX52  ", true, "C:\\KX52\\KX52"},
      {"\"C:\\100% SURE\\KX52\" %1", false, " C:\\100% SURE\\KX52 "},
      {"C:\\100%1\\KX52 %1", false, "C:\\100%1\\KX52"},
      {"C:\\KX52\\KX52 x%1", false, "C:\\KX52\\KX52 x%1"},
      {"C:\\KX52\\KX52 %2", false, "C:\\KX52\\KX52 %2"},
      {"%1", false, ""},
      {"", true, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(kx52fm::StartCommand(c.registered, c.minimised), c.started) << c.registered << " " << c.minimised;
}

}  // namespace
