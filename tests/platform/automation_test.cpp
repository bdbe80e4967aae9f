// The window tree as the automation interface reports it, with list items and check states.
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/automation/operations.h"
#include "platform/shell.h"
#include "tests/e2e/json.h"
#include "tests/platform/headless.h"

using namespace kxtest;

namespace {

// Checks the automation interface against real windows made for each test. One half reads the
// window tree as JSON and compares texts, states, rectangles, list items and menus with what was
// created. The other half performs actions such as selecting a row, setting a text, choosing a
// menu item or dragging, and then looks at the windows and at the log of messages kept by seen().
// That log is shared, so a test clears it before an action, and where messages may still be queued
// it calls KxTestRunUntilIdle before reading them.
const char* const kItems[] = {"ALPHA.TXT", "BETA \"two\".DOC", "GAMMA\tZIP"};

// Stands in for a list box by answering the few messages the tree needs. Its items hold a quote
// and a tab, so the JSON must escape them to read back unchanged.
LRESULT CALLBACK FakeList(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_KXQUERYKIND: return KXKIND_LISTBOX;
    case LB_GETCOUNT: return 3;
    // The index is unsigned, so this one comparison also turns away negative values.
    case LB_GETTEXTLEN: return w < 3 ? LRESULT(strlen(kItems[w])) : LB_ERR;
    case LB_GETTEXT:
      if (w >= 3) return LB_ERR;
      // The caller must supply room for the text and its terminator, as LB_GETTEXTLEN leaves the
      // terminator out.
      strcpy(reinterpret_cast<char*>(l), kItems[w]);
      return LRESULT(strlen(kItems[w]));
    // Rows 0 and 2 count as selected. The gap between them shows that the tree lists single rows
    // and not a range.
    case LB_GETSEL: return w == 0 || w == 2;
    case LB_GETCARETINDEX: return 2;
    default: return DefWindowProc(h, m, w, l);
  }
}

// Answers as a button that is ticked, and leaves everything else to the default procedure.
LRESULT CALLBACK FakeCheck(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_KXQUERYKIND) return KXKIND_BUTTON;
  if (m == BM_GETCHECK) return BST_CHECKED;
  return DefWindowProc(h, m, w, l);
}

class Automation : public Headless {};

TEST_F(Automation, TheTreeListsWindowsWithTheirStateItemsAndChecks) {
  registerRecordingClass("kxtreetop", 0);
  registerRecordingClass("kxfakelist", 0, 0, FakeList);
  registerRecordingClass("kxfakecheck", 0, 0, FakeCheck);
  // The title contains quotes, so the top window tests the escaping too.
  HWND top = track(CreateWindow("kxtreetop", "Tree \"top\"", WS_POPUP | WS_VISIBLE, 50, 60, 300, 200, 0, 0, 0, nullptr));
  CreateWindow("kxfakelist", "", WS_CHILD | WS_VISIBLE | WS_DISABLED, 10, 20, 100, 80, top, HMENU(7), 0, nullptr);
  CreateWindow("kxfakecheck", "&Check", WS_CHILD, 120, 20, 80, 16, top, HMENU(8), 0, nullptr);
  Json tree;
  std::string text = KxTestWindowTree();
  ASSERT_TRUE(JsonReader(text).read(tree)) << text;
  const Json* t = findClass(tree, "kxtreetop");
  ASSERT_TRUE(t);
  EXPECT_EQ((*t)["handle"].asInt(), top);
  EXPECT_EQ((*t)["text"].text, "Tree \"top\"");
  EXPECT_EQ((*t)["rect"]["left"].asInt(), 50);
  // The top of 60 plus the height of 200 gives 260.
  EXPECT_EQ((*t)["rect"]["bottom"].asInt(), 260);
  ASSERT_EQ((*t)["children"].items.size(), 2u);
  const Json& list = (*t)["children"].items[0];
  EXPECT_EQ(list["id"].asInt(), 7);
  EXPECT_FALSE(list["enabled"].boolean);
  EXPECT_TRUE(list["visible"].boolean);
  // The child stands at 10 inside a parent at 50 that has no border, so its left edge is 60 on the
  // screen and 10 in the parent.
  EXPECT_EQ(list["rect"]["left"].asInt(), 60) << "screen coordinates";
  EXPECT_EQ(list["parentRect"]["left"].asInt(), 10) << "and the parent's";
  ASSERT_EQ(list["items"].items.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(list["items"].items[size_t(i)].text, kItems[i]);
  ASSERT_EQ(list["selected"].items.size(), 2u);
  // The selected rows are given by index, so the second one is 2.
  EXPECT_EQ(list["selected"].items[1].asInt(), 2);
  EXPECT_EQ(list["caret"].asInt(), 2);
  // A list has no check state at all: the field is left out and not reported as false. The button
  // below has no items in the same way.
  EXPECT_EQ(list.fields.count("checked"), 0u);
  const Json& check = (*t)["children"].items[1];
  EXPECT_EQ(check["checked"].asInt(), BST_CHECKED);
  // The button was created without WS_VISIBLE, and the tree must still list it.
  EXPECT_FALSE(check["visible"].boolean);
  EXPECT_EQ(check.fields.count("items"), 0u);
}

std::set<int> SelectedRows(HWND list) {
  std::set<int> rows;
  // LB_GETSEL gives a negative value on an error, so only results above zero count as selected.
  for (int i = 0; i < int(SendMessage(list, LB_GETCOUNT, 0, 0)); ++i)
    if (SendMessage(list, LB_GETSEL, WPARAM(i), 0) > 0) rows.insert(i);
  return rows;
}

TEST_F(Automation, RowsAreSelectedByIndexAloneWithCtrlAndWithShift) {
  registerRecordingClass("kxselecttop", 0);
  HWND top = track(CreateWindow("kxselecttop", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, 0, 0, 0, nullptr));
  HWND list = CreateWindow("listbox", "", WS_CHILD | WS_VISIBLE | LBS_EXTENDEDSEL | LBS_NOTIFY, 0, 0, 200, 80, top,
                           HMENU(5), 0, nullptr);
  // Forty rows do not fit into a list 80 pixels high, which the step to row 35 relies on.
  for (int i = 0; i < 40; ++i) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(("ROW" + std::to_string(i)).c_str()));
  struct Step {
    int index;
    const char* how;
    std::set<int> selected;
  } steps[] = {
      {2, "", {2}}, {5, "ctrl", {2, 5}}, {8, "shift", {5, 6, 7, 8}}, {2, "ctrl", {2, 5, 6, 7, 8}},
      {6, "ctrl", {2, 5, 7, 8}}, {35, "", {35}},  // below the visible rows: the list scrolls to it
  };
  std::string error;
  // Each step builds on the selection left by the one before. Ctrl on 5 adds it and makes it the
  // anchor, so shift on 8 gives 5 to 8 and drops 2; ctrl on 6 then takes out a row that was
  // already selected.
  for (const Step& s : steps) {
    // The log is cleared so that a notification from an earlier step cannot satisfy this one.
    seen().clear();
    ASSERT_TRUE(kx::automation::selectRow(list, s.index, s.how, error)) << error;
    KxTestRunUntilIdle();
    EXPECT_EQ(SelectedRows(list), s.selected) << s.index << " " << s.how;
    EXPECT_EQ(SendMessage(list, LB_GETCARETINDEX, 0, 0), s.index);
    // The parent hears of it as of a click.
    bool told = false;
    // The notification code is in the high word of lParam in this message layout.
    for (const Seen& m : seen()) told |= m.hwnd == top && m.msg == WM_COMMAND && HIWORD(m.lParam) == LBN_SELCHANGE;
    EXPECT_TRUE(told) << s.index;
  }
  EXPECT_FALSE(GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_SHIFT) < 0) << "no key is left held";
  // The rows run from 0 to 39, so 40 is the first index past the end. The others are a negative
  // index, an unknown modifier, a window that is not a list and a handle without a window.
  struct Refusal {
    HWND window;
    int index;
    const char* how;
  } refusals[] = {{list, 40, ""}, {list, -1, ""}, {list, 1, "alt"}, {top, 0, ""}, {0x7FFF, 0, ""}};
  for (const Refusal& r : refusals) {
    error.clear();
    EXPECT_FALSE(kx::automation::selectRow(r.window, r.index, r.how, error)) << r.index << r.how;
    EXPECT_FALSE(error.empty());
  }
  // The selection from the last good step must survive the refusals.
  EXPECT_EQ(SelectedRows(list), std::set<int>{35});
}

TEST_F(Automation, EditTextIsSetAsTypedAndReportedExceptAPassword) {
  registerRecordingClass("kxedittop", 0);
  HWND top = track(CreateWindow("kxedittop", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, 0, 0, 0, nullptr));
  HWND edit = CreateWindow("edit", "old text", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, 0, 200, 20, top, HMENU(3), 0, nullptr);
  HWND secret = CreateWindow("edit", "", WS_CHILD | WS_VISIBLE | ES_PASSWORD, 0, 30, 200, 20, top, HMENU(4), 0, nullptr);
  // A read-only field and, further down, a window that is not an edit control must both refuse a
  // new text.
  HWND fixed = CreateWindow("edit", "keep", WS_CHILD | WS_VISIBLE | ES_READONLY, 0, 60, 200, 20, top, HMENU(6), 0, nullptr);
  std::string error;
  seen().clear();
  ASSERT_TRUE(kx::automation::setText(edit, "C:\\WORK\\NEW.ZIP", error)) << error;
  ASSERT_TRUE(kx::automation::setText(secret, "hunter2", error)) << error;
  EXPECT_FALSE(kx::automation::setText(fixed, "changed", error));
  EXPECT_FALSE(kx::automation::setText(top, "x", error));
  char text[64] = {};
  GetWindowText(edit, text, sizeof text);
  EXPECT_STREQ(text, "C:\\WORK\\NEW.ZIP");
  // The field must count as modified, as it would after typing; setting the text of an edit
  // control directly does not do that.
  EXPECT_TRUE(SendMessage(edit, EM_GETMODIFY, 0, 0));
  GetWindowText(fixed, text, sizeof text);
  EXPECT_STREQ(text, "keep");
  bool changed = false;
  // The parent must hear of the change too, since dialogs often react to EN_CHANGE.
  for (const Seen& m : seen()) changed |= m.hwnd == top && m.msg == WM_COMMAND && HIWORD(m.lParam) == EN_CHANGE;
  EXPECT_TRUE(changed);

  Json tree;
  std::string json = KxTestWindowTree();
  ASSERT_TRUE(JsonReader(json).read(tree)) << json;
  const Json* t = findClass(tree, "kxedittop");
  ASSERT_TRUE(t);
  ASSERT_EQ((*t)["children"].items.size(), 3u);
  EXPECT_EQ((*t)["children"].items[0]["text"].text, "C:\\WORK\\NEW.ZIP");
  EXPECT_EQ((*t)["children"].items[1]["text"].text, "") << "a password is never reported";
  // The raw JSON is searched as well, so the password may not turn up under another field or
  // window either.
  EXPECT_EQ(json.find("hunter2"), std::string::npos);
}

// Picks the menu messages of one window out of the log, in the order they came. A WM_MENUSELECT
// whose flags are 0xFFFF says that the menu has closed; it is turned into the pair with 0xFFFF so
// that the expected lists can name it.
std::vector<std::pair<UINT, WPARAM>> MenuMessages(HWND h) {
  std::vector<std::pair<UINT, WPARAM>> out;
  for (const Seen& m : seen())
    if (m.hwnd == h && (m.msg == WM_INITMENU || m.msg == WM_INITMENUPOPUP || m.msg == WM_MENUSELECT || m.msg == WM_COMMAND))
      out.emplace_back(m.msg, m.msg == WM_MENUSELECT && LOWORD(m.lParam) == 0xFFFF ? WPARAM(0xFFFF) : m.wParam);
  return out;
}

TEST_F(Automation, TheMenuBarIsReportedAndUsedAsTheUserWould) {
  registerRecordingClass("kxmenutop", 0);
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  HMENU sub = CreatePopupMenu();
  AppendMenu(file, MF_STRING, 101, "&Open");
  AppendMenu(file, MF_STRING | MF_GRAYED, 102, "&Print");
  AppendMenu(file, MF_SEPARATOR, 0, nullptr);
  AppendMenu(sub, MF_STRING | MF_CHECKED, 111, "&Toolbar");
  // A pop-up is attached by its handle, which then serves as its id in the tree and in chooseMenu.
  AppendMenu(file, MF_POPUP, UINT(sub), "&Show");
  AppendMenu(bar, MF_POPUP, UINT(file), "&File");
  AppendMenu(bar, MF_POPUP | MF_GRAYED, UINT(CreatePopupMenu()), "&Mail");
  HWND top = track(CreateWindow("kxmenutop", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, 0, bar, 0, nullptr));

  Json tree;
  std::string json = KxTestWindowTree();
  ASSERT_TRUE(JsonReader(json).read(tree)) << json;
  const Json* t = findClass(tree, "kxmenutop");
  ASSERT_TRUE(t);
  const Json& menu = (*t)["menu"];
  ASSERT_EQ(menu.items.size(), 2u);
  EXPECT_EQ(menu.items[0]["text"].text, "&File");
  EXPECT_EQ(menu.items[0]["id"].asInt(), int(file));
  EXPECT_TRUE(menu.items[1]["greyed"].boolean);
  const Json& items = menu.items[0]["items"];
  ASSERT_EQ(items.items.size(), 4u);
  // The expected entries cover a plain item, a greyed one, a separator and a pop-up; the ticked
  // item lies one level deeper and is checked separately.
  struct Item {
    const char* text;
    int id;
    bool greyed, checked, separator;
  } expected[] = {{"&Open", 101, false, false, false}, {"&Print", 102, true, false, false},
                  {"", 0, false, false, true}, {"&Show", int(sub), false, false, false}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(items.items[i]["text"].text, expected[i].text) << i;
    EXPECT_EQ(items.items[i]["id"].asInt(), expected[i].id) << i;
    EXPECT_EQ(items.items[i]["greyed"].boolean, expected[i].greyed) << i;
    EXPECT_EQ(items.items[i]["checked"].boolean, expected[i].checked) << i;
    EXPECT_EQ(items.items[i]["separator"].boolean, expected[i].separator) << i;
  }
  EXPECT_TRUE(items.items[3]["items"].items[0]["checked"].boolean);

  using Msgs = std::vector<std::pair<UINT, WPARAM>>;
  // Item 111 lies in a pop-up inside a pop-up, so both must open before it is chosen. Item 102 is
  // greyed: its menu opens and closes again, but no WM_COMMAND follows. Id 999 is not in the menu,
  // and the window hears nothing.
  struct Case {
    UINT id;
    bool ok;
    Msgs messages;
  } cases[] = {
      // A pop-up opens (its items brought up to date) and closes; nothing is chosen.
      {UINT(file), true, {{WM_INITMENU, bar}, {WM_MENUSELECT, file}, {WM_INITMENUPOPUP, file}, {WM_MENUSELECT, 0xFFFF}}},
      {111, true, {{WM_INITMENU, bar}, {WM_MENUSELECT, file}, {WM_INITMENUPOPUP, file}, {WM_MENUSELECT, sub},
                   {WM_INITMENUPOPUP, sub}, {WM_MENUSELECT, 111}, {WM_MENUSELECT, 0xFFFF}, {WM_COMMAND, 111}}},
      {102, false, {{WM_INITMENU, bar}, {WM_MENUSELECT, file}, {WM_INITMENUPOPUP, file}, {WM_MENUSELECT, 102},
                    {WM_MENUSELECT, 0xFFFF}}},
      {999, false, {}},
  };
  for (const Case& c : cases) {
    seen().clear();
    std::string error;
    EXPECT_EQ(kx::automation::chooseMenu(top, c.id, error), c.ok) << c.id << " " << error;
    // An error text must be given exactly when the choice is refused.
    EXPECT_EQ(error.empty(), c.ok) << c.id;
    KxTestRunUntilIdle();
    EXPECT_EQ(MenuMessages(top), c.messages) << c.id;
  }
  std::string error;
  // A window without a menu bar refuses any id, even one that exists in another window's menu.
  EXPECT_FALSE(kx::automation::chooseMenu(track(CreateWindow("kxmenutop", "", WS_POPUP, 0, 0, 9, 9, 0, 0, 0, nullptr)), 101, error));
}

// Takes the mouse at a press, as a list that starts a drag does; at the release it drops a file on
// the window under the pointer when that one takes files.
LRESULT CALLBACK DragSource(HWND h, UINT m, WPARAM w, LPARAM l) {
  // This procedure replaces the recording one, so it has to add its messages to the log itself.
  seen().push_back(Seen{h, m, w, l});
  // The capture keeps the moves and the release coming to this window once the pointer has left
  // it.
  if (m == WM_LBUTTONDOWN) SetCapture(h);
  if (m == WM_LBUTTONUP) {
    ReleaseCapture();
    // The coordinates are read as signed, because with the capture held the pointer may be to the
    // left of or above the window.
    POINT at{short(LOWORD(l)), short(HIWORD(l))};
    ClientToScreen(h, &at);
    HWND target = WindowFromPoint(at);
    // A window that has not asked for files gets none, which is why the drag to the child window
    // drops nothing. Whether shift is held at the release decides which path is sent.
    if (GetWindowLong(target, GWL_EXSTYLE) & WS_EX_ACCEPTFILES)
      PostMessage(target, WM_DROPFILES, KxCreateDrop({GetKeyState(VK_SHIFT) < 0 ? "C:\\MOVED" : "C:\\COPIED"}, at, FALSE), 0);
  }
  return DefWindowProc(h, m, w, l);
}

TEST_F(Automation, ADragPressesMovesInStepsAndReleasesAsTheMouseWould) {
  TestClasses classes;
  classes.recording("kxdragtarget", 0);
  registerRecordingClass("kxdragsource", 0, 0, DragSource);
  HWND top = track(CreateWindow("kxdragtarget", "", WS_POPUP | WS_VISIBLE, 0, 0, 500, 300, 0, 0, 0, nullptr));
  HWND source = CreateWindow("kxdragsource", "", WS_CHILD | WS_VISIBLE, 10, 10, 100, 100, top, HMENU(1), 0, nullptr);
  HWND target = CreateWindow("kxdragtarget", "", WS_CHILD | WS_VISIBLE, 300, 10, 100, 100, top, HMENU(2), 0, nullptr);
  // Plays the part of another program's window, to the right of the test's own, and keeps a list
  // of what is dropped on it.
  HWND foreign = track(KxTestAddForeignWindow(RECT{600, 0, 800, 200}));
  // With `to` at 0 the point is on the screen. The release is worked out for the source at (10,
  // 10): the target at (300, 10) plus (50, 60) is (350, 70) on the screen, or (340, 60) in the
  // source.
  struct Case {
    HWND to;
    POINT at;  // in the client area of `to`, or on the screen
    int steps;
    bool shift;
    POINT releasedAt;  // in the source's client area
    const char* dropped;
  } cases[] = {
      {target, {50, 60}, 4, false, {340, 60}, nullptr},
      {0, {700, 100}, 1, false, {690, 90}, "C:\\COPIED"},
      {0, {650, 20}, 8, true, {640, 10}, "C:\\MOVED"},
  };
  std::vector<std::string> drops;
  for (const Case& c : cases) {
    seen().clear();
    std::string error;
    ASSERT_TRUE(kx::automation::drag(source, POINT{20, 30}, c.to, c.at, c.steps, c.shift, error)) << error;
    KxTestRunUntilIdle();
    std::vector<Seen> mouse;
    for (const Seen& s : seen())
      if (s.hwnd == source && s.msg >= WM_MOUSEFIRST && s.msg <= WM_MOUSELAST) mouse.push_back(s);
    // A move to the press point, the press, the steps (held by the capture), the release.
    ASSERT_EQ(mouse.size(), size_t(c.steps) + 3);
    EXPECT_EQ(mouse[1].msg, UINT(WM_LBUTTONDOWN));
    EXPECT_EQ(mouse[1].lParam, MAKELPARAM(20, 30));
    // The steps are evenly spaced. In the first case the pointer goes from 20 to 340 in four
    // moves, so x is 100, 180, 260 and 340; the last move already stands at the release point.
    for (int i = 1; i <= c.steps; ++i) {
      EXPECT_EQ(mouse[size_t(i) + 1].msg, UINT(WM_MOUSEMOVE));
      EXPECT_TRUE(mouse[size_t(i) + 1].wParam & MK_LBUTTON);
      EXPECT_EQ(short(LOWORD(mouse[size_t(i) + 1].lParam)), 20 + (c.releasedAt.x - 20) * i / c.steps);
    }
    EXPECT_EQ(mouse.back().msg, UINT(WM_LBUTTONUP));
    EXPECT_EQ(mouse.back().lParam, MAKELPARAM(c.releasedAt.x, c.releasedAt.y));
    // Shift must still be down when the button is released, as the drag source reads it at that
    // moment.
    EXPECT_EQ(bool(mouse.back().wParam & MK_SHIFT), c.shift);
    EXPECT_EQ(GetCapture(), 0);
    // The foreign window's list grows from case to case, so the expected list does too: empty,
    // then the copy, then the copy and the move.
    if (c.dropped) drops.push_back(c.dropped);
    EXPECT_EQ(KxTestForeignWindowDrops(foreign), drops);
  }
  std::string error;
  EXPECT_FALSE(kx::automation::drag(source, POINT{1, 1}, 0x7FFF, POINT{1, 1}, 4, false, error));
  EXPECT_EQ(error, "no window 32767");
  // The number of steps is tried just outside both ends of its range, with 0 and with 1001.
  EXPECT_FALSE(kx::automation::drag(source, POINT{1, 1}, target, POINT{1, 1}, 0, false, error));
  EXPECT_FALSE(kx::automation::drag(source, POINT{1, 1}, target, POINT{1, 1}, 1001, false, error));
  EXPECT_EQ(error, "a drag takes 1 to 1000 steps");
}

TEST_F(Automation, KeysAndClicksToAWindowThatIsGoneAreRefused) {
  // No window has the handle 0x7FFF, so both calls must report failure to the caller.
  EXPECT_FALSE(KxTestClick(0x7FFF, 1, 1));
  EXPECT_FALSE(KxTestKeys(0x7FFF, {"Tab"}));
}

}  // namespace
