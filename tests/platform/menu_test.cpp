// Menus and accelerators: resources, item states, the keyboard of bars and pop-ups, the
// messages a menu sends its owner, and accelerator tables.
#include <algorithm>
#include <string>

#include "platform/gdi.h"
#include "tests/platform/headless.h"

using namespace kxtest;

namespace {

// Two more blanks of indent put a line inside the POPUP above it: None belongs to Recent, and Exit
// is back in File. The C++ "\\t" reaches the menu reader as a backslash and a t, and the reader
// must make a real tab of it.
const char kMenu[] =
    "POPUP \"&File\"\n"
    "  ITEM \"&Open...\\tCtrl+O\" 1001\n"
    "  ITEM \"&Close\" 1002 GRAYED\n"
    "  SEPARATOR\n"
    "  POPUP \"&Recent\"\n"
    "    ITEM \"None\" 1100 INACTIVE\n"
    "  ITEM \"E&xit\" 1009 CHECKED\n"
    "ITEM \"&Help\" 9000 HELP\n";
// One key and its command a line. 1001 and 9000 are live items of kMenu, 1002 is greyed there and
// 77 is in no menu; the accelerator test needs all of these cases.
const char kKeys[] = "Ctrl+O 1001\nShift+F5 1002\nF1 9000\n\"a\" 77\n";

struct Seen {
  UINT msg;
  WPARAM w;
  LPARAM l;
};
// Filled by OwnerProc in order of arrival. A test that plays a second scene clears it first, or
// the messages of both would be counted together.
std::vector<Seen> log;

LRESULT CALLBACK OwnerProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  // Recording takes nothing away from the window: the message still goes on to DefWindowProc
  // below.
  if (m == WM_COMMAND || m == WM_INITMENU || m == WM_INITMENUPOPUP || m == WM_MENUSELECT || m == WM_SYSCOMMAND ||
      m == WM_KEYDOWN)
    log.push_back(Seen{m, w, l});
  return DefWindowProc(h, m, w, l);
}

class Menus : public Headless {
 protected:
  void SetUp() override {
    Headless::SetUp();
    // The sizes leave out the zero that ends each literal, so the readers see text alone.
    static const KxResourceFile files[] = {
        {"menus/main.menu", reinterpret_cast<const unsigned char*>(kMenu), sizeof kMenu - 1},
        {"accelerators/main.acc", reinterpret_cast<const unsigned char*>(kKeys), sizeof kKeys - 1}};
    KxRegisterResources(files, 2);
    WNDCLASS wc{};
    WNDCLASS existing;
    wc.lpfnWndProc = OwnerProc;
    wc.lpszClassName = "kxmenuowner";
    // SetUp runs for every test, but a class name can be registered only once, so a class left by
    // an earlier test is used again.
    if (!GetClassInfo(0, wc.lpszClassName, &existing)) RegisterClass(&wc);
    // The file is main.menu and the name is asked for in capitals: the lookup has to ignore case.
    menu = LoadMenu(0, "MAIN");
    ASSERT_TRUE(menu);
    owner = track(CreateWindow("kxmenuowner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, 0, menu, 0, nullptr));
    // Creating the window may already have sent messages; the tests count from here.
    log.clear();
  }
  // Gives the wParam of the recorded messages of one kind, in order. That is the item's number for
  // WM_COMMAND but the menu's handle for WM_INITMENU and WM_INITMENUPOPUP, so the tests compare
  // those with handles.
  std::vector<WPARAM> commands(UINT which = WM_COMMAND) {
    std::vector<WPARAM> out;
    for (const Seen& s : log)
      if (s.msg == which) out.push_back(s.w);
    return out;
  }
  HMENU menu = 0;
  HWND owner = 0;
};

TEST_F(Menus, ResourcesBuildTheTreeWithItsStates) {
  EXPECT_EQ(GetMenuItemCount(menu), 2);
  HMENU file = GetSubMenu(menu, 0);
  ASSERT_TRUE(file);
  // Separators and pop-ups count too: Open, Close, the separator, Recent and Exit.
  EXPECT_EQ(GetMenuItemCount(file), 5);
  char text[64];
  // MF_BYCOMMAND searches the pop-ups as well, so the bar can be asked for an item that lies
  // inside File.
  GetMenuString(menu, 1001, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "&Open...\tCtrl+O");
  EXPECT_EQ(GetMenuState(menu, 1002, MF_BYCOMMAND) & MF_GRAYED, UINT(MF_GRAYED));
  EXPECT_EQ(GetMenuState(file, 2, MF_BYPOSITION) & MF_SEPARATOR, UINT(MF_SEPARATOR));
  EXPECT_EQ(GetMenuItemID(GetSubMenu(file, 3), 0), 1100u);
  EXPECT_EQ(GetMenuState(menu, 1100, MF_BYCOMMAND) & MF_DISABLED, UINT(MF_DISABLED));
  // The answer is the state before the change, so taking the mark off returns MF_CHECKED.
  // EnableMenuItem below answers in the same way.
  EXPECT_EQ(CheckMenuItem(menu, 1009, MF_BYCOMMAND | MF_UNCHECKED), BOOL(MF_CHECKED));
  EXPECT_EQ(GetMenuState(menu, 1009, MF_BYCOMMAND) & MF_CHECKED, 0u);
  EXPECT_EQ(EnableMenuItem(menu, 1002, MF_BYCOMMAND | MF_ENABLED), BOOL(MF_GRAYED));
  // Exit was at position 4 of File; the new item takes that place and Exit moves to 5.
  EXPECT_TRUE(InsertMenu(menu, 1009, MF_BYCOMMAND | MF_STRING, 1008, "&Save"));
  EXPECT_EQ(GetMenuItemID(file, 4), 1008u) << "inserted before the item named";
  EXPECT_TRUE(DeleteMenu(menu, 1100, MF_BYCOMMAND));
  EXPECT_EQ(GetMenuItemCount(GetSubMenu(file, 3)), 0);
  // An unknown item gives all bits set. Testing a single flag would seem to succeed on it, so
  // compare the whole value.
  EXPECT_EQ(GetMenuState(menu, 4242, MF_BYCOMMAND), UINT(-1));
  // The command is no number, and the load must then fail as a whole instead of giving a menu
  // without the item.
  static const char bad[] = "ITEM \"x\" notanumber\n";
  static const KxResourceFile f{"menus/bad.menu", reinterpret_cast<const unsigned char*>(bad), sizeof bad - 1};
  KxRegisterResources(&f, 1);
  EXPECT_EQ(LoadMenu(0, "bad"), 0);
}

TEST_F(Menus, KeysOpenTheBarChooseAndTellTheOwnerWhatHappens) {
  // File opens with Open selected, and the three Downs go to Close, Recent and Exit. A greyed item
  // is still a stop on the way; the separator is not.
  KxTestKeys(owner, {"Alt+F", "Down", "Down", "Down", "Enter"});
  KxTestRunUntilIdle();
  EXPECT_EQ(commands(), (std::vector<WPARAM>{1009})) << "Open, Recent (skipping the separator), Exit";
  // One WM_INITMENU names the bar. The single WM_INITMENUPOPUP names File, since Recent was passed
  // over and not opened.
  EXPECT_EQ(commands(WM_INITMENU), (std::vector<WPARAM>{menu}));
  EXPECT_EQ(commands(WM_INITMENUPOPUP), (std::vector<WPARAM>{GetSubMenu(menu, 0)}));
  ASSERT_FALSE(log.empty());
  bool closed = false;
  // The end is a WM_MENUSELECT with flags of 0xFFFF and no menu; lParam holds the flags in its low
  // word and the menu in its high word.
  for (const Seen& s : log)
    if (s.msg == WM_MENUSELECT && LOWORD(s.l) == 0xFFFF && HIWORD(s.l) == 0) closed = true;
  EXPECT_TRUE(closed) << "the end of the menu is announced";
  log.clear();
  // The letter is the mnemonic of Close, still greyed because SetUp loads a new menu for each
  // test.
  KxTestKeys(owner, {"Alt+F", "c", "Esc", "Esc"});
  KxTestRunUntilIdle();
  EXPECT_TRUE(commands().empty()) << "a greyed item does nothing";
}

TEST_F(Menus, TheMouseOpensATitleAndChoosesAnItem) {
  // The bar lies just above the client area; its first title starts at the left.
  KxTestClick(owner, 12, -8);
  KxTestClick(owner, 30, 6);  // the first item of the pop-up that drops below the title
  KxTestRunUntilIdle();
  EXPECT_EQ(commands(), (std::vector<WPARAM>{1001}));
  EXPECT_EQ(commands(WM_INITMENUPOPUP), (std::vector<WPARAM>{GetSubMenu(menu, 0)}));
  log.clear();
  KxTestClick(owner, 12, -8);
  KxTestClick(owner, 300, 250);  // outside: the menu closes
  KxTestRunUntilIdle();
  EXPECT_TRUE(commands().empty());
}

// The keys that reached the owner after the menu announced its end.
std::vector<WPARAM> keysAfterTheMenu() {
  std::vector<WPARAM> out;
  // Once set it stays set, so with two menus in the log the keys of the second would count as
  // well. Clear the log between them.
  bool ended = false;
  for (const Seen& s : log) {
    if (s.msg == WM_MENUSELECT && LOWORD(s.l) == 0xFFFF && HIWORD(s.l) == 0) ended = true;
    if (ended && s.msg == WM_KEYDOWN) out.push_back(s.w);
  }
  return out;
}

TEST_F(Menus, ASubmenuOpenedByAClickStaysOpenAndAGreyedItemInItEndsTheMenu) {
  // The height of an item follows from the system font, so the place to click is worked out from
  // its metrics.
  HDC dc = GetDC(0);
  HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(0, dc);
  int item = tm.tmHeight + tm.tmExternalLeading + 4;
  // File drops below its title; Recent is its fourth item, after a separator of 8.
  KxTestClick(owner, 12, -8);
  // With items 20 high this is 1 + 40 + 8 + 10 = 59: the border, Open and Close, the separator,
  // and half of Recent.
  KxTestClick(owner, 30, 1 + 2 * item + 8 + item / 2);
  // Down reaches the submenu's only item, None (inactive); without the submenu it would
  // reach Exit.
  KxTestKeys(owner, {"Down", "Enter", "Esc", "Esc", "Esc"});
  KxTestRunUntilIdle();
  EXPECT_TRUE(commands().empty());
  EXPECT_EQ(keysAfterTheMenu(), (std::vector<WPARAM>{VK_ESCAPE, VK_ESCAPE, VK_ESCAPE})) << "Enter on the inactive item ended the menu";
  EXPECT_EQ(FindWindow("#32768", nullptr), HWND(0)) << "no pop-up is left on the screen";
  log.clear();
  KxTestKeys(owner, {"Alt+F", "Down", "Enter", "Esc", "Esc"});
  KxTestRunUntilIdle();
  EXPECT_TRUE(commands().empty());
  EXPECT_EQ(keysAfterTheMenu(), (std::vector<WPARAM>{VK_ESCAPE, VK_ESCAPE})) << "so does the greyed Close";
}

TEST_F(Menus, APopupTracksKeysAndPostsItsCommand) {
  HMENU popup = CreatePopupMenu();
  AppendMenu(popup, MF_STRING, 501, "&First");
  AppendMenu(popup, MF_STRING | MF_GRAYED, 502, "&Second");
  AppendMenu(popup, MF_STRING, 503, "&Third");
  // The keys are queued first because TrackPopupMenu does not return until the menu has closed.
  // Nothing is selected at the start, so the Downs reach First, Second and Third.
  KxTestKeys(owner, {"Down", "Down", "Down", "Enter"});
  EXPECT_TRUE(TrackPopupMenu(popup, TPM_CENTERALIGN, 100, 100, 0, owner, nullptr));
  // The command is posted, so it arrives only when the queue is run after the call.
  KxTestRunUntilIdle();
  EXPECT_EQ(commands(), (std::vector<WPARAM>{503}));
  EXPECT_EQ(commands(WM_INITMENUPOPUP), (std::vector<WPARAM>{popup}));
  log.clear();
  KxTestKeys(owner, {"Esc"});
  TrackPopupMenu(popup, 0, 10, 10, 0, owner, nullptr);
  KxTestRunUntilIdle();
  EXPECT_TRUE(commands().empty());
  // This menu belongs to no window, so the test has to destroy it.
  DestroyMenu(popup);
}

TEST_F(Menus, AcceleratorsTurnKeysIntoCommandsUnlessTheItemIsGreyed) {
  HACCEL keys = LoadAccelerators(0, "main");
  ASSERT_TRUE(keys);
  KxTestKeys(owner, {"Ctrl+O", "Shift+F5", "F1", "a", "b"});
  MSG m;
  int translated = 0;
  // PeekMessage ends the loop at an empty queue, where GetMessage would wait. A message the table
  // takes must skip the two calls below, or the key would act twice. TranslateMessage posts a
  // WM_CHAR for a typed letter, which then comes round this loop too.
  while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
    if (TranslateAccelerator(owner, keys, &m)) {
      ++translated;
      continue;
    }
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  EXPECT_EQ(commands(), (std::vector<WPARAM>{1001, 9000, 77}));
  // Ctrl+O, Shift+F5, F1 and a are taken and b is not. Shift+F5 counts here but sends no command,
  // hence four keys and three commands.
  EXPECT_EQ(translated, 4) << "the greyed command's key is used up all the same";
  for (const Seen& s : log) {
    if (s.msg != WM_COMMAND) continue;
    EXPECT_EQ(HIWORD(s.l), 1) << "accelerator commands say so";
  }
  EXPECT_EQ(LoadAccelerators(0, "missing"), 0);
}

TEST_F(Menus, TheSystemMenuFollowsTheWindowState) {
  HMENU sys = GetSystemMenu(owner, FALSE);
  ASSERT_TRUE(sys);
  EXPECT_EQ(GetSystemMenu(owner, FALSE), sys);
  EXPECT_EQ(GetMenuState(sys, SC_RESTORE, MF_BYCOMMAND) & MF_GRAYED, UINT(MF_GRAYED));
  ShowWindow(owner, SW_SHOWMAXIMIZED);
  sys = GetSystemMenu(owner, FALSE);
  EXPECT_EQ(GetMenuState(sys, SC_RESTORE, MF_BYCOMMAND) & MF_GRAYED, 0u);
  // The two items change places: what can be restored cannot be maximized again.
  EXPECT_EQ(GetMenuState(sys, SC_MAXIMIZE, MF_BYCOMMAND) & MF_GRAYED, UINT(MF_GRAYED));
  // TRUE puts the standard menu back and returns no handle; sys must not be used after it.
  EXPECT_EQ(GetSystemMenu(owner, TRUE), 0);
}

}  // namespace

// A frame that only validates in WM_PAINT, as an MDI frame covered by its children does.
LRESULT CALLBACK ValidatingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  // Neither BeginPaint nor DefWindowProc runs for WM_PAINT, so the bar has to be drawn without
  // their help. Without ValidateRect the area would stay invalid and WM_PAINT would keep coming.
  if (m == WM_PAINT) {
    ValidateRect(h, nullptr);
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

// Pixels of the menu text's colour in the bar's row.
int barInk(HWND hwnd) {
  int w = 0, h = 0;
  auto pix = KxTestWindowPixels(hwnd, &w, &h);
  COLORREF c = GetSysColor(COLOR_MENUTEXT);
  // A COLORREF holds red in its low byte, a window pixel holds blue there, so the outer channels
  // change places.
  DWORD ink = DWORD(GetRValue(c)) << 16 | DWORD(GetGValue(c)) << 8 | GetBValue(c);
  RECT client;
  GetClientRect(hwnd, &client);
  POINT origin{0, 0};
  ClientToScreen(hwnd, &origin);
  RECT wr;
  GetWindowRect(hwnd, &wr);
  // With the client area 25 below the window's top and a menu height of 20, barBottom is 24 and
  // the loop reads rows 5 to 23.
  int barBottom = origin.y - wr.top - 1;  // above the line under the bar
  int n = 0;
  for (int y = std::max(0, barBottom - GetSystemMetrics(SM_CYMENU) + 1); y < barBottom; ++y)
    for (int x = 0; x < w; ++x) n += pix[size_t(y) * w + x] == ink;
  return n;
}

TEST_F(Menus, TheBarIsDrawnWithItsItemsAtStartAfterANewMenuAndAfterAResize) {
  WNDCLASS wc{};
  WNDCLASS existing;
  wc.lpfnWndProc = ValidatingProc;
  wc.lpszClassName = "kxvalidatingframe";
  if (!GetClassInfo(0, wc.lpszClassName, &existing)) RegisterClass(&wc);
  HWND frame = track(CreateWindow("kxvalidatingframe", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, 0,
                                  LoadMenu(0, "MAIN"), 0, nullptr));
  KxTestRunUntilIdle();
  EXPECT_GT(barInk(frame), 20) << "at start";
  HMENU other = CreateMenu();
  AppendMenu(other, MF_STRING, 1, "&Express");
  AppendMenu(other, MF_STRING, 2, "&View");
  // SetMenu does not destroy the menu it replaces, so the first is kept to be put back at the end.
  HMENU first = GetMenu(frame);
  SetMenu(frame, other);
  DrawMenuBar(frame);
  KxTestRunUntilIdle();
  EXPECT_GT(barInk(frame), 20) << "after another menu was set";
  MoveWindow(frame, 0, 0, 500, 360, TRUE);
  KxTestRunUntilIdle();
  EXPECT_GT(barInk(frame), 20) << "after a resize";
  // A menu still attached would go with its window. Taking the other one off first lets the test
  // destroy it exactly once.
  SetMenu(frame, first);
  DestroyMenu(other);
}
