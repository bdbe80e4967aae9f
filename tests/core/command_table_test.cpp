/*
 * Checks the command table against the resources that refer to it: menus, status strings and
 * accelerator tables. The command number ties them together: a menu item or key sends it, and
 * FindCommand turns it into a row whose statusString names the text to load. Most tests only read
 * resources; the accelerator test feeds keys to a real window and compares the WM_COMMAND messages
 * that its window procedure records.
 */
#include "kx52/core/command_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/user.h"
#include "tests/platform/headless.h"

namespace {

class CommandTableTest : public kxtest::Headless {};

// Every command number a menu resource sends, walking its submenus.
void CollectIds(HMENU menu, std::set<int>& ids) {
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    // The submenu is looked for first because a popup item has no command number of its own:
    // GetMenuItemID gives -1 for it. Separators give 0, and both values are left out.
    if (HMENU sub = GetSubMenu(menu, i)) {
      CollectIds(sub, ids);
    } else if (UINT id = GetMenuItemID(menu, i); id != 0 && id != UINT(-1)) {
      ids.insert(int(id));
    }
  }
}

TEST_F(CommandTableTest, RowsAreInOrderAndFoundByNumber) {
  int previous = 0;
  for (const CommandInfo& c : CommandTable()) {
    // Strictly rising from 0, so numbers are positive and none occurs twice.
    EXPECT_LT(previous, c.id);
    previous = c.id;
    // Compares addresses: FindCommand must return the table's own row, not an equal copy.
    EXPECT_EQ(FindCommand(c.id), &c);
  }
  EXPECT_EQ(FindCommand(902), nullptr);
  EXPECT_EQ(FindCommand(6000), nullptr);
}

TEST_F(CommandTableTest, EveryMenuItemIsACommandAndEveryStatusTextExists) {
  // The placeholders of the Applications and Macros menus are replaced at start-up.
  const std::set<int> placeholders = {936, 999};
  for (const char* name : {"MANAGER", "EXPRESS", "POPUPFILE", "POPUPARCHIVE"}) {
    HMENU menu = LoadMenu(0, name);
    ASSERT_NE(menu, 0) << name;
    std::set<int> ids;
    CollectIds(menu, ids);
    // With no numbers collected, the loop below would pass without checking anything.
    EXPECT_FALSE(ids.empty()) << name;
    for (int id : ids) {
      if (!placeholders.count(id)) {
        EXPECT_NE(FindCommand(id), nullptr) << name << " item " << id;
      }
    }
    DestroyMenu(menu);
  }
  char text[256];
  for (const CommandInfo& c : CommandTable()) {
    // A statusString of 0 means that the row has no status text, so there is nothing to load.
    if (c.statusString) {
      EXPECT_GT(LoadString(0, c.statusString, text, sizeof text), 0) << c.id;
    }
  }
}

TEST_F(CommandTableTest, MenuBarsHaveTheirDropDownsInOrder) {
  struct Case {
    const char* menu;
    std::vector<std::string> titles;
  } cases[] = {
      {"MANAGER",
       {"&File", "&Edit", "&View", "&Mail", "Mac&ros", "M&ode", "&Options", "&Applications", "&Window", "&Help"}},
      {"EXPRESS", {"&File", "&Edit", "&View", "M&ode", "&Help"}},
  };
  for (const Case& c : cases) {
    HMENU menu = LoadMenu(0, c.menu);
    ASSERT_NE(menu, 0);
    // Must stop the test on a mismatch, since the loop takes its positions from the list of
    // titles.
    ASSERT_EQ(GetMenuItemCount(menu), int(c.titles.size())) << c.menu;
    for (size_t i = 0; i < c.titles.size(); ++i) {
      char title[64] = {};
      // By position, because the drop-downs on a bar have no command number to ask by.
      GetMenuString(menu, UINT(i), title, sizeof title, MF_BYPOSITION);
      EXPECT_EQ(title, c.titles[i]) << c.menu << " " << i;
    }
    DestroyMenu(menu);
  }
  // The mode in force is checked in the resource itself.
  HMENU manager = LoadMenu(0, "MANAGER");
  HMENU express = LoadMenu(0, "EXPRESS");
  EXPECT_TRUE(GetMenuState(manager, 1001, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_FALSE(GetMenuState(manager, 1000, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_TRUE(GetMenuState(express, 4031, MF_BYCOMMAND) & MF_CHECKED);
  DestroyMenu(manager);
  DestroyMenu(express);
}

TEST_F(CommandTableTest, MenuSelectionShowsStatusTextOrReady) {
  // The status string and the help context are separate numbers: 906 pairs 2019 with 2003. The
  // rows with status 2000 expect the general text and no help, which is 0.
  struct Case {
    int id, status, help;
  } cases[] = {
      {900, 2001, 7016}, {986, 2038, 7031}, {906, 2019, 2003}, {4042, 2020, 7045},
      {1053, 2000, 0},   {4039, 2000, 0},   {4045, 2000, 0},   {6003, 2000, 0}, {6100, 2000, 0},
  };
  for (const Case& c : cases) {
    MenuSelection s = MenuSelectionFor(c.id);
    EXPECT_EQ(s.statusString, c.status) << c.id;
    EXPECT_EQ(s.helpContext, c.help) << c.id;
  }
}

// Lives outside the test because the window procedure is a plain function and cannot reach the
// test's locals.
std::vector<int> commands;
LRESULT CALLBACK RecordCommands(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Keeps wParam whole, so a set upper bit would make the comparison with the expected number
  // fail.
  if (msg == WM_COMMAND) commands.push_back(int(wParam));
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

TEST_F(CommandTableTest, AcceleratorKeysSendTheirCommands) {
  WNDCLASS wc = {};
  wc.lpfnWndProc = RecordCommands;
  wc.lpszClassName = "kxaccelprobe";
  RegisterClass(&wc);
  HWND hwnd = CreateWindow("kxaccelprobe", "probe", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, 0, 0, 0, nullptr);
  ASSERT_NE(hwnd, 0);
  ShowWindow(hwnd, SW_SHOW);
  // The same key can differ by table: Ctrl+N sends 900 in MANAGER and 4000 in EXPRESS, while F5
  // sends 1011 in one and nothing in the other.
  struct Case {
    const char* table;
    const char* key;
    int id;  // 0: no command
  } cases[] = {
      {"MANAGER", "Ctrl+N", 900},   {"MANAGER", "Alt+Enter", 1022}, {"MANAGER", "F5", 1011},
      {"MANAGER", "F7", 968},       {"MANAGER", "F8", 901},         {"MANAGER", "Ctrl+O", 972},
      {"MANAGER", "Ctrl+J", 920},   {"MANAGER", "Alt+D", 967},      {"MANAGER", "Alt+W", 1008},
      {"MANAGER", "Shift+F5", 954}, {"MANAGER", "Shift+F4", 1009},  {"MANAGER", "Shift+F6", 1010},
      {"MANAGER", "Delete", 961},   {"EXPRESS", "Ctrl+N", 4000},    {"EXPRESS", "Ctrl+D", 4007},
      {"EXPRESS", "Ctrl+X", 4042},  {"EXPRESS", "Shift+F5", 0},     {"EXPRESS", "F5", 0},
  };
  for (const Case& c : cases) {
    HACCEL accel = LoadAccelerators(0, c.table);
    ASSERT_NE(accel, 0) << c.table;
    commands.clear();
    ASSERT_TRUE(KxTestKeys(hwnd, {c.key})) << c.key;
    MSG msg;
    // PeekMessage ends the loop once the queue is empty, where GetMessage would wait. A key that
    // TranslateAccelerator takes has already sent its command to the window and must not be
    // dispatched as well.
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
      if (!TranslateAccelerator(hwnd, accel, &msg)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
    }
    std::vector<int> want;
    // The whole list is compared, so a command sent twice fails, and so does any command where
    // none is expected.
    if (c.id) want.push_back(c.id);
    EXPECT_EQ(commands, want) << c.table << " " << c.key;
  }
  DestroyWindow(hwnd);
}

}  // namespace
