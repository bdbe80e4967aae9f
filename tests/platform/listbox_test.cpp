// The list box: sorted insertion, selection models, owner drawing, keyboard, mouse, scrolling.
#include <algorithm>

#include "tests/platform/controls_fixture.h"

using namespace kxtest;

namespace {

// Drives a list box that is control 100 of the fixture's parent window. The tests send it messages
// or simulated input, then compare its rows and selection with what the parent logged.
class ListBoxes : public Controls {
 protected:
  HWND list(DWORD style) { return control("listbox", "", style | WS_BORDER | WS_VSCROLL, 100); }
  void add(HWND lb, std::initializer_list<const char*> rows) {
    for (const char* r : rows) SendMessage(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(r));
  }
  // Gives the middle of a row in client coordinates, so that a click hits row i whatever the
  // font's height. The row has to be scrolled into view for that.
  int rowY(HWND lb, int i) {
    RECT r;
    SendMessage(lb, LB_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&r));
    return (r.top + r.bottom) / 2;
  }
};

TEST_F(ListBoxes, SortedListsInsertWithoutRegardToCaseAndFindByPrefix) {
  HWND lb = list(LBS_SORT);
  add(lb, {"banana", "Cherry", "apple", "Apple", "[..]", "date"});
  std::vector<std::string> rows;
  for (int i = 0; i < SendMessage(lb, LB_GETCOUNT, 0, 0); ++i) rows.push_back(text(lb, i));
  EXPECT_EQ(rows, (std::vector<std::string>{"[..]", "apple", "Apple", "banana", "Cherry", "date"}))
      << "equal rows keep the order they came in";
  // A search starts after the row given, so -1 begins at row 0. From row 4 the next search looks
  // at "date", wraps past "[..]" and stops at "apple" in row 1.
  EXPECT_EQ(SendMessage(lb, LB_FINDSTRING, WPARAM(-1), reinterpret_cast<LPARAM>("CH")), 4);
  EXPECT_EQ(SendMessage(lb, LB_FINDSTRING, 4, reinterpret_cast<LPARAM>("a")), 1) << "the search wraps";
  EXPECT_EQ(SendMessage(lb, LB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>("APPLE")), 1);
  EXPECT_EQ(SendMessage(lb, LB_FINDSTRING, WPARAM(-1), reinterpret_cast<LPARAM>("zz")), LB_ERR);
  EXPECT_EQ(SendMessage(lb, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("zulu")), 0)
      << "an insertion goes where it is asked, sorted or not";
  EXPECT_EQ(SendMessage(lb, LB_GETTEXTLEN, 99, 0), LB_ERR);
}

TEST_F(ListBoxes, RowsPastSixteenBitsAreInsertedAndReadByTheirIndex) {
  HWND lb = list(0);
  // Painting is held back while the rows go in, so that 70000 insertions do not each touch the
  // screen.
  SendMessage(lb, WM_SETREDRAW, FALSE, 0);
  for (int i = 0; i < 70000; ++i) {
    std::string row = "row " + std::to_string(i);
    ASSERT_EQ(SendMessage(lb, LB_INSERTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(row.c_str())), i);
  }
  SendMessage(lb, WM_SETREDRAW, TRUE, 0);
  // These indexes sit on both sides of the signed and the unsigned 16-bit limits, and the last one
  // is the final row.
  for (int i : {32767, 32768, 65535, 65536, 69999}) EXPECT_EQ(text(lb, i), "row " + std::to_string(i));
  // Cut to 16 bits, 65536 would be 0 and the row would land at the top.
  EXPECT_EQ(SendMessage(lb, LB_INSERTSTRING, 65536, reinterpret_cast<LPARAM>("middle")), 65536);
  EXPECT_EQ(text(lb, 65536), "middle");
  // With the extra row there are 70001, so 70000 is the last valid index and 70001 the first one
  // past the end.
  EXPECT_EQ(SendMessage(lb, LB_GETTEXTLEN, 70001, 0), LB_ERR);
}

TEST_F(ListBoxes, ExtendedSelectionFollowsShiftAndCtrlClicksAndKeys) {
  HWND lb = list(LBS_EXTENDEDSEL | LBS_NOTIFY);
  add(lb, {"a", "b", "c", "d", "e", "f"});
  // The plain click selects row 1 and also sets the anchor there, from which the Shift+click on
  // row 4 reaches back to select 1 to 4.
  KxTestClick(lb, 20, rowY(lb, 1));
  KxTestRunUntilIdle();
  EXPECT_EQ(selection(lb), (std::vector<int>{1}));
  // Shift+click extends from the anchor; Ctrl+click toggles one row.
  SendMessage(lb, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(20, rowY(lb, 4)));
  SendMessage(lb, WM_LBUTTONUP, MK_SHIFT, MAKELPARAM(20, rowY(lb, 4)));
  EXPECT_EQ(selection(lb), (std::vector<int>{1, 2, 3, 4}));
  SendMessage(lb, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, MAKELPARAM(20, rowY(lb, 2)));
  SendMessage(lb, WM_LBUTTONUP, MK_CONTROL, MAKELPARAM(20, rowY(lb, 2)));
  EXPECT_EQ(selection(lb), (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(SendMessage(lb, LB_GETSELCOUNT, 0, 0), 3);
  // The caret goes to the row clicked with Ctrl even though that click took it out of the
  // selection. The Down key below therefore moves from 2 to 3.
  EXPECT_EQ(SendMessage(lb, LB_GETCARETINDEX, 0, 0), 2);
  // A plain arrow key selects one row; Shift+arrow extends from the anchor.
  KxTestKeys(lb, {"Down"});
  KxTestRunUntilIdle();
  EXPECT_EQ(selection(lb), (std::vector<int>{3}));
  KxTestKeys(lb, {"Shift+Down", "Shift+Down"});
  KxTestRunUntilIdle();
  EXPECT_EQ(selection(lb), (std::vector<int>{3, 4, 5}));
  // Every change was announced, in the Win16 WM_COMMAND layout.
  std::vector<UINT> codes = parentLog().codesFrom(lb);
  // Six actions changed the selection: three clicks and three keys. The check asks for at least
  // five announcements.
  EXPECT_GE(std::count(codes.begin(), codes.end(), UINT(LBN_SELCHANGE)), 5);
  ASSERT_FALSE(parentLog().commands.empty());
  EXPECT_EQ(parentLog().commands.back().id, 100);
}

TEST_F(ListBoxes, SelectAllRangesAndDeletionKeepTheCountTrue) {
  HWND lb = list(LBS_EXTENDEDSEL);
  for (int i = 0; i < 50; ++i) add(lb, {("row " + std::to_string(i)).c_str()});
  EXPECT_EQ(SendMessage(lb, LB_SETSEL, TRUE, -1), LB_OKAY);
  EXPECT_EQ(SendMessage(lb, LB_GETSELCOUNT, 0, 0), 50);
  // Both ends of the range count, so 10 to 19 clears ten rows and 50 selected rows become 40.
  SendMessage(lb, LB_SELITEMRANGE, FALSE, MAKELPARAM(10, 19));
  EXPECT_EQ(SendMessage(lb, LB_GETSELCOUNT, 0, 0), 40);
  EXPECT_EQ(SendMessage(lb, LB_GETSEL, 15, 0), 0);
  // Removing selected row 0 brings the count from 40 to 39 and moves the old row 10 up to index 9.
  // That one was cleared above, so removing it leaves 39.
  SendMessage(lb, LB_DELETESTRING, 0, 0);   // selected
  SendMessage(lb, LB_DELETESTRING, 9, 0);   // row 10, not selected
  EXPECT_EQ(SendMessage(lb, LB_GETCOUNT, 0, 0), 48);
  EXPECT_EQ(SendMessage(lb, LB_GETSELCOUNT, 0, 0), 39);
  // Gathering the selected rows afresh checks the list's running count against the rows
  // themselves.
  EXPECT_EQ(selection(lb).size(), 39u);
  EXPECT_EQ(SendMessage(lb, LB_SETCURSEL, 1, 0), LB_ERR) << "multiple selection has no single choice";
  SendMessage(lb, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessage(lb, LB_GETSELCOUNT, 0, 0), 0);
  EXPECT_EQ(SendMessage(lb, LB_GETCOUNT, 0, 0), 0);
}

TEST_F(ListBoxes, SingleSelectionMovesWithKeysAndTypedLetters) {
  HWND lb = list(LBS_NOTIFY);
  add(lb, {"alpha", "bravo", "charlie", "delta", "echo"});
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), LB_ERR);
  EXPECT_EQ(SendMessage(lb, LB_SETCURSEL, 2, 0), 2);
  EXPECT_TRUE(parentLog().codesFrom(lb).empty()) << "a selection set by the program is not announced";
  // The cases run in order, each from the row where the last one ended: from 2, Down gives 3, then
  // Home 0, End 4 and Up 3. The letter b finds "bravo" at 1, and PgDn stops at the last row, 4.
  struct Case {
    const char* key;
    int expected;
  } cases[] = {{"Down", 3}, {"Home", 0}, {"End", 4}, {"Up", 3}, {"b", 1}, {"PgDn", 4}};
  for (const Case& c : cases) {
    KxTestKeys(lb, {c.key});
    KxTestRunUntilIdle();
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), c.expected) << c.key;
  }
  EXPECT_EQ(parentLog().codesFrom(lb).size() >= 6, true);
  KxTestClick(lb, 20, rowY(lb, 0), "double");
  KxTestRunUntilIdle();
  std::vector<UINT> codes = parentLog().codesFrom(lb);
  EXPECT_NE(std::find(codes.begin(), codes.end(), UINT(LBN_DBLCLK)), codes.end());
}

TEST_F(ListBoxes, OwnerDrawnRowsAreMeasuredOnceAndDrawnWithTheirState) {
  // The height has to be set before the list is made, because the parent is asked for it during
  // creation.
  parentLog().measuredHeight = 22;
  HWND lb = list(LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_EXTENDEDSEL);
  ASSERT_EQ(parentLog().measures.size(), 1u);
  EXPECT_EQ(parentLog().measures[0].CtlType, UINT(ODT_LISTBOX));
  EXPECT_EQ(parentLog().measures[0].CtlID, 100u);
  EXPECT_EQ(SendMessage(lb, LB_GETITEMHEIGHT, 0, 0), 22);
  add(lb, {"one", "two", "three"});
  SendMessage(lb, LB_SETSEL, TRUE, 1);
  SendMessage(lb, LB_SETITEMDATA, 2, 77);
  // Earlier drawing is dropped from the log, since those entries could still carry the state from
  // before the selection and item data were set.
  parentLog().draws.clear();
  UpdateWindow(parent);
  KxTestRunUntilIdle();
  ASSERT_GE(parentLog().draws.size(), 3u);
  for (const DRAWITEMSTRUCT& d : parentLog().draws) {
    EXPECT_EQ(d.CtlType, UINT(ODT_LISTBOX));
    EXPECT_EQ(d.hwndItem, lb);
    EXPECT_EQ(d.rcItem.bottom - d.rcItem.top, 22);
    EXPECT_EQ((d.itemState & ODS_SELECTED) != 0, d.itemID == 1) << d.itemID;
    if (d.itemID == 2) {
      EXPECT_EQ(d.itemData, 77u);
    }
  }
  EXPECT_EQ(text(lb, 2), "three") << "owner-drawn rows with strings keep their text";
}

TEST_F(ListBoxes, OwnerDrawnRowsMoveWithTheHorizontalScroll) {
  HWND lb = control("listbox", "", WS_BORDER | WS_HSCROLL | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, 100,
                    RECT{0, 0, 150, 100});
  add(lb, {"one", "two"});
  SendMessage(lb, LB_SETHORIZONTALEXTENT, 400, 0);
  RECT c;
  GetClientRect(lb, &c);
  // A row is as wide as the larger of the client area and the extent, so its right edge moves
  // along with its left edge.
  const int right = std::max<int>(c.right, 400);
  struct Case {
    WPARAM code;
    int position;
  };
  // One line is 8 pixels, and the positions build on each other: 0, 8, 16, then back to 8. The
  // right end is the extent less the visible width, 400 - c.right.
  const Case cases[] = {{SB_LINERIGHT, 8}, {SB_LINERIGHT, 16}, {SB_LINELEFT, 8}, {SB_RIGHT, 400 - c.right}, {SB_LEFT, 0}};
  for (const Case& k : cases) {
    parentLog().draws.clear();
    SendMessage(lb, WM_HSCROLL, k.code, 0);
    UpdateWindow(parent);
    KxTestRunUntilIdle();
    EXPECT_EQ(GetScrollPos(lb, SB_HORZ), k.position) << k.code;
    ASSERT_FALSE(parentLog().draws.empty()) << k.code;
    for (const DRAWITEMSTRUCT& d : parentLog().draws) {
      EXPECT_EQ(d.rcItem.left, -k.position) << k.code;
      EXPECT_EQ(d.rcItem.right, right - k.position) << k.code;
    }
  }
}

TEST_F(ListBoxes, ScrollingKeepsTheCaretInViewAndFollowsTheExtent) {
  HWND lb = control("listbox", "", WS_BORDER | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY, 100, RECT{0, 0, 150, 100});
  for (int i = 0; i < 100; ++i) add(lb, {("row " + std::to_string(i)).c_str()});
  int mn = 0, mx = 0;
  GetScrollRange(lb, SB_VERT, &mn, &mx);
  // The range ends at the highest possible top row, so the rest of the 100 rows is what fits in
  // view. A maximum of 94, for example, would mean six visible rows.
  int rows = 100 - mx;
  EXPECT_GT(rows, 1);
  EXPECT_LT(rows, 100);
  SendMessage(lb, LB_SETCURSEL, 60, 0);
  int top = int(SendMessage(lb, LB_GETTOPINDEX, 0, 0));
  EXPECT_LE(top, 60);
  // Row 60 is in view when top <= 60 < top + rows, which this line and the one before check
  // together.
  EXPECT_GT(top + rows, 60);
  EXPECT_EQ(GetScrollPos(lb, SB_VERT), top);
  SendMessage(lb, WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(SendMessage(lb, LB_GETTOPINDEX, 0, 0), mx);
  SendMessage(lb, WM_VSCROLL, SB_PAGEUP, 0);
  EXPECT_LT(SendMessage(lb, LB_GETTOPINDEX, 0, 0), mx);
  SendMessage(lb, LB_SETHORIZONTALEXTENT, 600, 0);
  GetScrollRange(lb, SB_HORZ, &mn, &mx);
  RECT c;
  GetClientRect(lb, &c);
  EXPECT_EQ(mx, 600 - c.right);
  SendMessage(lb, WM_HSCROLL, SB_RIGHT, 0);
  EXPECT_EQ(GetScrollPos(lb, SB_HORZ), mx);
}

}  // namespace

#include <strings.h>

#include <fstream>

#include "platform/dos.h"

namespace {

// Kept outside the test because OwnListProc is a plain callback and has no other way to reach the
// procedure it passes messages to.
WNDPROC systemListProc = nullptr;
int ownKeys = 0;
// Wraps the system list's procedure: it counts key presses and puts added strings in capitals,
// then hands every message on, so the rest behaves as before.
LRESULT CALLBACK OwnListProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_KEYDOWN) ++ownKeys;
  if (m == LB_ADDSTRING) {
    // The capitals are made in a copy, which leaves the caller's string untouched. The copy ends
    // with this call, so the list must have taken the text by the time CallWindowProc returns.
    std::string upper = reinterpret_cast<const char*>(l);
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    return CallWindowProc(systemListProc, h, m, w, reinterpret_cast<LPARAM>(upper.c_str()));
  }
  return CallWindowProc(systemListProc, h, m, w, l);
}

TEST_F(ListBoxes, AProgramClassCopiedFromTheListBoxKeepsItsBehaviourAndAddsWords) {
  WNDCLASS wc{};
  ASSERT_TRUE(GetClassInfo(0, "listbox", &wc));
  systemListProc = wc.lpfnWndProc;
  wc.lpfnWndProc = OwnListProc;
  // The system class keeps its own window bytes at the front, and the program's 20 are added after
  // them. Setting the field to 20 outright would take away the room the system procedure relies
  // on.
  wc.cbWndExtra += 20;
  wc.lpszClassName = "kxtestlistbox";
  WNDCLASS existing;
  if (!GetClassInfo(0, wc.lpszClassName, &existing)) {
    ASSERT_TRUE(RegisterClass(&wc));
  }
  HWND lb = control("kxtestlistbox", "", LBS_NOTIFY | WS_VSCROLL, 100);
  add(lb, {"readme.txt", "a.zip"});
  EXPECT_EQ(text(lb, 0), "README.TXT");
  // Taking the 20 added bytes off the total gives the offset where the program's own words begin.
  // The long at base + 12 fills bytes 12 to 15 and so stays inside them.
  int base = GetClassWord(lb, GCW_CBWNDEXTRA) - 20;
  SetWindowLong(lb, base + 4, 3);
  SetWindowLong(lb, base + 12, 640);
  EXPECT_EQ(GetWindowLong(lb, base + 4), 3);
  SendMessage(lb, LB_SETCURSEL, 0, 0);
  KxTestKeys(lb, {"Down"});
  KxTestRunUntilIdle();
  EXPECT_EQ(ownKeys, 1);
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 1) << "keys still reach the system procedure";
  EXPECT_EQ(SendMessage(lb, WM_KXQUERYKIND, 0, 0), KXKIND_LISTBOX);
}

TEST_F(ListBoxes, ClickingTheScrollBarArrowsScrollsTheRows) {
  HWND lb = control("listbox", "", WS_BORDER | WS_VSCROLL, 100, RECT{0, 0, 150, 100});
  for (int i = 0; i < 40; ++i) add(lb, {("row " + std::to_string(i)).c_str()});
  RECT wr, cr;
  GetWindowRect(lb, &wr);
  GetClientRect(lb, &cr);
  // The scroll bar lies outside the client area, so x goes 8 pixels past its right edge, and 6
  // pixels up from the bottom falls on the arrow. One click there moves the top row from 0 to 1.
  POINT bottomArrow{cr.right + 8, cr.bottom - 6};  // client coordinates, right of the client area
  KxTestMouse(lb, bottomArrow.x, bottomArrow.y, WM_LBUTTONDOWN);
  KxTestMouse(lb, bottomArrow.x, bottomArrow.y, WM_LBUTTONUP);
  KxTestRunUntilIdle();
  EXPECT_EQ(SendMessage(lb, LB_GETTOPINDEX, 0, 0), 1);
  POINT track{cr.right + 8, cr.bottom - 30};  // the track below the thumb pages down
  KxTestMouse(lb, track.x, track.y, WM_LBUTTONDOWN);
  KxTestMouse(lb, track.x, track.y, WM_LBUTTONUP);
  KxTestRunUntilIdle();
  EXPECT_GT(SendMessage(lb, LB_GETTOPINDEX, 0, 0), 2);
  EXPECT_EQ(GetScrollPos(lb, SB_VERT), SendMessage(lb, LB_GETTOPINDEX, 0, 0));
}

TEST_F(ListBoxes, DirectoryListingsFillListsAndDialogsReadThemBack) {
  for (const char* f : {"b.zip", "a.zip", "notes.txt"}) std::ofstream(dir.path() + "/" + f) << "x";
  std::filesystem::create_directory(dir.path() + "/Sub");
  std::string dos = HostPathToDos(dir.path());
  HWND lb = control("listbox", "", LBS_SORT | WS_VSCROLL, 100);
  // LB_DIR returns a negative value on failure. The pattern leaves out notes.txt and the Sub
  // directory, so two rows remain, in sorted order.
  EXPECT_GE(SendMessage(lb, LB_DIR, DDL_READWRITE, reinterpret_cast<LPARAM>((dos + "\\*.zip").c_str())), 0);
  ASSERT_EQ(SendMessage(lb, LB_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(strcasecmp(text(lb, 0).c_str(), "a.zip"), 0);
  SendMessage(lb, LB_RESETCONTENT, 0, 0);
  HWND label = control("static", "", SS_LEFT, 101, RECT{10, 200, 300, 220});
  char spec[260];
  // DlgDirList writes the bare pattern back into its argument, so the path has to be in a writable
  // buffer and not in a literal.
  std::snprintf(spec, sizeof spec, "%s\\*.*", dos.c_str());
  ASSERT_TRUE(DlgDirList(parent, spec, 100, 101, DDL_DIRECTORY));
  EXPECT_STREQ(spec, "*.*") << "the pattern is handed back";
  char shown[260];
  GetWindowText(label, shown, sizeof shown);
  EXPECT_EQ(strcasecmp(shown, dos.c_str()), 0) << "the static shows the directory";
  int sub = int(SendMessage(lb, LB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>("[Sub]")));
  ASSERT_GE(sub, 0);
  SendMessage(lb, LB_SETCURSEL, WPARAM(sub), 0);
  char picked[64];
  // Directories are listed in brackets. DlgDirSelect strips them, adds a backslash and returns
  // true, so "[Sub]" becomes "sub\", while a file name comes back as it is with false.
  EXPECT_TRUE(DlgDirSelect(parent, picked, 100)) << "a directory row";
  EXPECT_EQ(strcasecmp(picked, "sub\\"), 0);
  SendMessage(lb, LB_SETCURSEL, WPARAM(SendMessage(lb, LB_FINDSTRING, WPARAM(-1), reinterpret_cast<LPARAM>("notes"))), 0);
  EXPECT_FALSE(DlgDirSelect(parent, picked, 100));
  EXPECT_EQ(strcasecmp(picked, "notes.txt"), 0);
}

}  // namespace
