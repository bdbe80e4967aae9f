// Buttons, edits and combo boxes: their states, notifications and keys.
#include <algorithm>
#include <cstring>

#include "platform/gdi.h"
#include "tests/platform/controls_fixture.h"

using namespace kxtest;

namespace {

// Exercises the button, edit and combo box classes through clicks, keys and messages, then checks
// their state and what they told their parent. Input is followed by a run until idle, because its
// effects and notifications have to be in place before they are read. Tests with several steps
// clear the parent's log in between, so that a check sees the codes of its own step. Painting is
// checked through logged owner-draw requests or by comparing window pixels.
class Buttons : public Controls {};

TEST_F(Buttons, ClicksCheckAutomaticButtonsAndNotifyInTheWin16Layout) {
  HWND check = control("button", "&Check", BS_AUTOCHECKBOX | WS_TABSTOP, 10, RECT{10, 10, 110, 30});
  HWND tri = control("button", "Three", BS_AUTO3STATE, 11, RECT{10, 40, 110, 60});
  HWND manual = control("button", "Manual", BS_CHECKBOX, 12, RECT{10, 70, 110, 90});
  // The states wanted after successive clicks: the automatic box goes 1, 0, 1, the three-state one
  // 1, 2, 0, and the manual one stays at 0.
  struct Case {
    HWND button;
    std::vector<UINT> states;  // after each click
  } cases[] = {{check, {1, 0, 1}}, {tri, {1, 2, 0}}, {manual, {0, 0}}};
  for (const Case& c : cases) {
    for (UINT want : c.states) {
      KxTestClick(c.button, 5, 5);
      KxTestRunUntilIdle();
      EXPECT_EQ(SendMessage(c.button, BM_GETCHECK, 0, 0), LRESULT(want)) << GetDlgCtrlID(c.button);
    }
  }
  std::vector<UINT> codes = parentLog().codesFrom(check);
  EXPECT_EQ(codes, (std::vector<UINT>{BN_CLICKED, BN_CLICKED, BN_CLICKED}));
  // The first click of the loop went to the check box with id 10.
  EXPECT_EQ(parentLog().commands.front().id, 10);
  EXPECT_EQ(parentLog().codesFrom(manual).size(), 2u) << "a manual check box reports and leaves its state";
  SendMessage(manual, BM_SETCHECK, BST_INDETERMINATE, 0);
  EXPECT_EQ(SendMessage(manual, BM_GETCHECK, 0, 0), BST_CHECKED) << "only three-state boxes take the third state";
}

// WS_GROUP starts a group, so A, B and C form one and D begins the next.
TEST_F(Buttons, AutomaticRadioButtonsClearTheRestOfTheirGroup) {
  HWND a = control("button", "A", BS_AUTORADIOBUTTON | WS_GROUP, 1, RECT{10, 10, 90, 30});
  HWND b = control("button", "B", BS_AUTORADIOBUTTON, 2, RECT{10, 40, 90, 60});
  HWND c = control("button", "C", BS_AUTORADIOBUTTON, 3, RECT{10, 70, 90, 90});
  HWND other = control("button", "D", BS_AUTORADIOBUTTON | WS_GROUP, 4, RECT{10, 100, 90, 120});
  // Checked beforehand, so that clearing which ran past the end of the group would show.
  SendMessage(other, BM_SETCHECK, 1, 0);
  // The order tries both directions: C has to clear B before it, and A has to clear C after it.
  for (HWND pick : {b, c, a}) {
    KxTestClick(pick, 5, 5);
    KxTestRunUntilIdle();
    for (HWND h : {a, b, c}) EXPECT_EQ(SendMessage(h, BM_GETCHECK, 0, 0), h == pick ? 1 : 0);
  }
  EXPECT_EQ(SendMessage(other, BM_GETCHECK, 0, 0), 1) << "another group is left alone";
}

TEST_F(Buttons, PushButtonsPressWithSpaceAndOwnerDrawnOnesAskTheirParent) {
  HWND push = control("button", "Push", BS_PUSHBUTTON, 5, RECT{10, 10, 90, 35});
  // A press and release of the space bar together make a single BN_CLICKED.
  KxTestKeys(push, {"Space"});
  KxTestRunUntilIdle();
  EXPECT_EQ(parentLog().codesFrom(push), (std::vector<UINT>{BN_CLICKED}));
  EXPECT_EQ(SendMessage(push, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON, DLGC_UNDEFPUSHBUTTON);
  // The dialog code follows the style, which is how a dialog can tell which button is the default
  // at the moment.
  SendMessage(push, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  EXPECT_EQ(SendMessage(push, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON, DLGC_DEFPUSHBUTTON);
  HWND drawn = control("button", "", BS_OWNERDRAW, 6, RECT{100, 10, 180, 35});
  parentLog().draws.clear();
  // Paints the new button now, so the request to draw it whole comes first in the log, ahead of
  // the one caused by BM_SETSTATE.
  UpdateWindow(parent);
  SendMessage(drawn, BM_SETSTATE, TRUE, 0);
  // Other requests may fall in between, so only the first and the last are examined.
  ASSERT_GE(parentLog().draws.size(), 2u);
  EXPECT_EQ(parentLog().draws[0].CtlType, UINT(ODT_BUTTON));
  EXPECT_EQ(parentLog().draws[0].itemAction, UINT(ODA_DRAWENTIRE));
  EXPECT_EQ(parentLog().draws.back().itemAction, UINT(ODA_SELECT));
  EXPECT_EQ(parentLog().draws.back().itemState & ODS_SELECTED, UINT(ODS_SELECTED));
}

// A message box's buttons: the system font in a 75 x 23 button. The focus rectangle may frame
// the label but never run through it.
TEST_F(Buttons, TheFocusRectangleOfAPushButtonNeverCrossesItsLabel) {
  for (DWORD kind : {DWORD(BS_PUSHBUTTON), DWORD(BS_DEFPUSHBUTTON)}) {
    // The edges 10 to 85 and 10 to 33 give the 75 by 23 size.
    HWND push = control("button", "OK", kind | WS_TABSTOP, 7, RECT{10, 10, 85, 33});
    SendMessage(push, WM_SETFONT, WPARAM(GetStockObject(SYSTEM_FONT)), TRUE);
    KxTestRunUntilIdle();
    int w = 0, h = 0;
    // Taken before the button gets the focus, so that any pixel differing in the second picture
    // comes from the focus change.
    std::vector<DWORD> plain = KxTestWindowPixels(push, &w, &h);
    SetFocus(push);
    KxTestRunUntilIdle();
    std::vector<DWORD> focused = KxTestWindowPixels(push, &w, &h);
    ASSERT_EQ(plain.size(), focused.size());
    COLORREF ink = GetSysColor(COLOR_BTNTEXT);
    // A COLORREF keeps red in its lowest byte while the pixels keep blue there, so the bytes are
    // swapped: 0x00112233 becomes 0x00332211.
    DWORD inkPixel = (DWORD(GetRValue(ink)) << 16) | (DWORD(GetGValue(ink)) << 8) | GetBValue(ink);
    // The label's ink, away from the button's frame.
    int top = h, bottom = -1, left = w, right = -1;
    // The box starts inside out, with top at h and bottom at -1, and grows around ink pixels. If
    // none is found bottom stays below top and the assertion after the loop stops the test. For a
    // 75 by 23 button the margins leave rows 4 to 18 and columns 8 to 66.
    for (int y = 4; y < h - 4; ++y)
      for (int x = 8; x < w - 8; ++x)
        if (plain[size_t(y * w + x)] == inkPixel)
          top = std::min(top, y), bottom = std::max(bottom, y), left = std::min(left, x), right = std::max(right, x);
    ASSERT_GE(bottom, top) << "the label is drawn";
    int changed = 0, inside = 0;
    // Covers the whole window, frame included: changes anywhere prove that the focus is shown,
    // while those within the label's box must be none.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (plain[size_t(y * w + x)] != focused[size_t(y * w + x)]) {
          ++changed;
          if (y >= top && y <= bottom && x >= left && x <= right) ++inside;
        }
    EXPECT_GT(changed, 0) << "the focus is drawn";
    EXPECT_EQ(inside, 0) << "focus dots inside the label " << left << "," << top << " - " << right << "," << bottom;
    // The next kind is created at the same place with the same id, so this one has to go first.
    DestroyWindow(push);
  }
}

class Edits : public Controls {
 protected:
  // Hides the list helper of the same name in Controls. It reads at most 255 characters, enough
  // for the texts used here.
  std::string text(HWND e) {
    char buf[256];
    GetWindowText(e, buf, sizeof buf);
    return buf;
  }
};

TEST_F(Edits, TypingEditsTheSelectionWithinTheLimit) {
  HWND e = control("edit", "", ES_AUTOHSCROLL | WS_BORDER, 20, RECT{10, 10, 200, 34});
  type(e, {"hello world"});
  EXPECT_EQ(text(e), "hello world");
  // Start and end are packed into lParam, here 0 and 5, which selects hello for the next typing to
  // replace.
  SendMessage(e, EM_SETSEL, 0, MAKELPARAM(0, 5));
  type(e, {"HI"});
  EXPECT_EQ(text(e), "HI world");
  // Two backspaces leave HI wor; Shift+Right from the start then selects the H, and Del removes
  // it.
  type(e, {"End", "Backspace", "Backspace", "Home", "Shift+Right", "Del"});
  EXPECT_EQ(text(e), "I wor");
  SendMessage(e, EM_LIMITTEXT, 7, 0);
  parentLog().clear();
  // Five characters are there and the limit is 7, so a and b fit and the rest are refused with
  // EN_MAXTEXT.
  type(e, {"End", "abcdef"});
  EXPECT_EQ(text(e), "I worab");
  std::vector<UINT> codes = parentLog().codesFrom(e);
  EXPECT_NE(std::find(codes.begin(), codes.end(), UINT(EN_MAXTEXT)), codes.end());
  EXPECT_NE(std::find(codes.begin(), codes.end(), UINT(EN_CHANGE)), codes.end());
  EXPECT_TRUE(SendMessage(e, EM_GETMODIFY, 0, 0));
  EXPECT_TRUE(SendMessage(e, EM_CANUNDO, 0, 0));
  // Takes back one typed character, the b, not the whole run.
  SendMessage(e, EM_UNDO, 0, 0);
  EXPECT_EQ(text(e), "I wora");
}

// The limit holds the user back, never the program: text set is kept whole, typing into it is
// refused, and deleting from it works.
TEST_F(Edits, TextSetByTheProgramPassesTheLimit) {
  HWND e = control("edit", "", ES_AUTOHSCROLL | WS_BORDER, 25, RECT{10, 10, 200, 34});
  // The text set next has 16 characters, well above this limit of 5.
  SendMessage(e, EM_LIMITTEXT, 5, 0);
  SetWindowText(e, "longer than five");
  EXPECT_EQ(text(e), "longer than five");
  EXPECT_EQ(GetWindowTextLength(e), 16);
  parentLog().clear();
  type(e, {"End", "x"});
  EXPECT_EQ(text(e), "longer than five");
  std::vector<UINT> codes = parentLog().codesFrom(e);
  EXPECT_NE(std::find(codes.begin(), codes.end(), UINT(EN_MAXTEXT)), codes.end()) << "the refusal is told";
  type(e, {"Backspace"});
  EXPECT_EQ(text(e), "longer than fiv");
  // An end of 0xFFFF lies beyond the text, so the selection covers all of it.
  SendMessage(e, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
  // The selected text goes first, which leaves room for five characters: a to e are taken and f to
  // h refused.
  type(e, {"abcdefgh"});
  EXPECT_EQ(text(e), "abcde") << "typing over it is held to the limit again";
}

TEST_F(Edits, ClipboardKeysCutCopyAndPaste) {
  HWND e = control("edit", "alpha beta", ES_AUTOHSCROLL | WS_BORDER, 21, RECT{10, 10, 200, 34});
  SendMessage(e, EM_SETSEL, 0, MAKELPARAM(0, 5));
  type(e, {"Ctrl+X"});
  EXPECT_EQ(text(e), " beta");
  // Tries both paste keys: Ctrl+V at the end gives " betaalpha", then Shift+Ins at the start puts
  // alpha in front.
  type(e, {"End", "Ctrl+V", "Home", "Shift+Ins"});
  EXPECT_EQ(text(e), "alpha betaalpha");
  SendMessage(e, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
  SendMessage(e, WM_COPY, 0, 0);
  // A second field proves that the text travels through the clipboard and not through some state
  // of the first.
  HWND other = control("edit", "", ES_AUTOHSCROLL, 22, RECT{10, 40, 200, 64});
  SendMessage(other, WM_PASTE, 0, 0);
  EXPECT_EQ(text(other), "alpha betaalpha");
}

TEST_F(Edits, PasswordsReadOnlyFieldsAndLines) {
  HWND pw = control("edit", "", ES_PASSWORD | ES_AUTOHSCROLL, 23, RECT{10, 10, 200, 34});
  type(pw, {"s3cret"});
  EXPECT_EQ(text(pw), "s3cret") << "the program reads the real text";
  SendMessage(pw, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
  SendMessage(pw, WM_COPY, 0, 0);
  HWND plain = control("edit", "", ES_AUTOHSCROLL, 24, RECT{10, 40, 200, 64});
  SendMessage(plain, WM_PASTE, 0, 0);
  // Only the absence of the password is checked, so whatever else the clipboard may hold does not
  // matter.
  EXPECT_NE(text(plain), "s3cret") << "a password never reaches the clipboard";
  HWND ro = control("edit", "fixed", ES_READONLY, 25, RECT{10, 70, 200, 94});
  type(ro, {"End", "zz", "Backspace"});
  EXPECT_EQ(text(ro), "fixed");
  // A line break counts as two characters, so the lines start at 0, 5 and 10.
  HWND multi = control("edit", "one\r\ntwo\r\nthree", ES_MULTILINE | WS_VSCROLL, 26, RECT{10, 100, 200, 160});
  EXPECT_EQ(SendMessage(multi, EM_GETLINECOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessage(multi, EM_LINEINDEX, 2, 0), 10);
  // Takes a character position, not a line number: 10 lies in the third line, whose length is 5.
  EXPECT_EQ(SendMessage(multi, EM_LINELENGTH, 10, 0), 5);
  EXPECT_EQ(SendMessage(multi, EM_LINEFROMCHAR, 6, 0), 1);
  char line[16];
  // EM_GETLINE reads the room available from the first word of the buffer. The copied line gets no
  // nul, so the returned count sets the length of the string.
  WORD size = sizeof line;
  std::memcpy(line, &size, sizeof size);
  LRESULT n = SendMessage(multi, EM_GETLINE, 1, reinterpret_cast<LPARAM>(line));
  EXPECT_EQ(std::string(line, size_t(n)), "two");
}

TEST_F(Edits, MultiLineFieldsWithoutHorizontalScrollingWrapAtBlanks) {
  const char* words = "alpha beta gamma delta epsilon zeta eta theta";
  HWND wide = control("edit", words, ES_MULTILINE | ES_AUTOHSCROLL | ES_READONLY, 27, RECT{10, 10, 90, 90});
  EXPECT_EQ(SendMessage(wide, EM_GETLINECOUNT, 0, 0), 1) << "a field that scrolls sideways keeps its line";
  // As wide as the field above at 80 pixels; the missing ES_AUTOHSCROLL is what makes it wrap.
  HWND narrow = control("edit", words, ES_MULTILINE | ES_READONLY, 28, RECT{10, 100, 90, 220});
  LRESULT lines = SendMessage(narrow, EM_GETLINECOUNT, 0, 0);
  // The exact count depends on the width of the font, so only a lower bound is checked.
  EXPECT_GT(lines, 2);
  std::string all = words;
  for (LRESULT i = 1; i < lines; ++i) {
    // The index counts characters of the whole text. The blank at a break stays at the end of the
    // upper line, so it sits just before this position.
    LRESULT at = SendMessage(narrow, EM_LINEINDEX, WPARAM(i), 0);
    ASSERT_GT(at, 0);
    EXPECT_EQ(all[size_t(at) - 1], ' ') << "line " << i << " starts after a blank";
  }
  EXPECT_EQ(text(narrow), all) << "wrapping adds nothing to the text";
}

class Combos : public Controls {};

TEST_F(Combos, ADropDownListChoosesWithKeysAndReportsTheChange) {
  // For a combo box that drops down, the height of 140 includes the list, so the window itself
  // comes out shorter.
  HWND cb = control("combobox", "", CBS_DROPDOWNLIST | WS_VSCROLL, 30, RECT{10, 10, 160, 150});
  for (const char* s : {"[-a-]", "[-c-]", "[-d-]"}) SendMessage(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  RECT r;
  GetWindowRect(cb, &r);
  EXPECT_LT(r.bottom - r.top, 140) << "the field is one row; the list drops below it";
  EXPECT_EQ(SendMessage(cb, CB_SETCURSEL, 0, 0), 0);
  parentLog().clear();
  // With the list closed, Down moves the choice straight from row 0 to row 1 and reports it once.
  type(cb, {"Down"});
  EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 1);
  std::vector<UINT> first = parentLog().codesFrom(cb);
  EXPECT_EQ(std::count(first.begin(), first.end(), UINT(CBN_SELCHANGE)), 1);
  type(cb, {"F4"});
  EXPECT_TRUE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
  // Down moves on to row 2, and Enter accepts it and closes the list.
  type(cb, {"Down", "Enter"});
  EXPECT_FALSE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 2);
  std::vector<UINT> codes = parentLog().codesFrom(cb);
  for (UINT want : {UINT(CBN_DROPDOWN), UINT(CBN_SELENDOK), UINT(CBN_CLOSEUP)})
    EXPECT_NE(std::find(codes.begin(), codes.end(), want), codes.end()) << want;
  char buf[16];
  GetWindowText(cb, buf, sizeof buf);
  EXPECT_STREQ(buf, "[-d-]");
  // Up moves the highlight to row 1, but Esc drops that move and row 2 stays chosen.
  type(cb, {"F4", "Up", "Esc"});
  EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 2) << "Escape keeps the choice made before dropping";
}

TEST_F(Combos, ADropDownEditsAndFindsItsRows) {
  HWND cb = control("combobox", "", CBS_DROPDOWN | CBS_SORT, 31, RECT{10, 10, 160, 150});
  for (const char* s : {"*.ZIP", "*.ARJ", "*.*"}) SendMessage(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  // CBS_SORT puts the asterisk before letters, so the rows are *.*, *.ARJ and *.ZIP whatever the
  // order of adding.
  EXPECT_EQ(Controls::text(cb, 0, CB_GETLBTEXTLEN, CB_GETLBTEXT), "*.*");
  // A start of -1 searches from the first row. The match is on the whole string but ignores case,
  // so *.zip finds row 2.
  EXPECT_EQ(SendMessage(cb, CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>("*.zip")), 2);
  // Matches on the beginning of a row: *.A finds *.ARJ, and choosing it also fills the edit field.
  EXPECT_EQ(SendMessage(cb, CB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>("*.A")), 1);
  char buf[16];
  GetWindowText(cb, buf, sizeof buf);
  EXPECT_STREQ(buf, "*.ARJ");
  parentLog().clear();
  // The typing has to go to the edit inside the combo box. The loop below walks the children until
  // one answers that it is an edit.
  HWND edit = GetWindow(cb, GW_CHILD);
  while (edit && SendMessage(edit, WM_KXQUERYKIND, 0, 0) != KXKIND_EDIT) edit = GetWindow(edit, GW_HWNDNEXT);
  ASSERT_TRUE(edit);
  type(edit, {"End", "x"});
  GetWindowText(cb, buf, sizeof buf);
  EXPECT_STREQ(buf, "*.ARJx");
  // The change is looked up under the combo box, which reports to the parent for its inner edit.
  std::vector<UINT> codes = parentLog().codesFrom(cb);
  EXPECT_NE(std::find(codes.begin(), codes.end(), UINT(CBN_EDITCHANGE)), codes.end());
  SendMessage(cb, CB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessage(cb, CB_GETCOUNT, 0, 0), 0);
}

}  // namespace

namespace {

TEST_F(Combos, OwnerDrawnDropListsDrawTheirFieldAndRowsThroughTheParent) {
  // Has to be set before the control is created, because the heights are asked for during
  // creation.
  parentLog().measuredHeight = 18;
  HWND cb = control("combobox", "", CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, 33, RECT{10, 10, 160, 150});
  ASSERT_EQ(parentLog().measures.size(), 2u);
  for (const MEASUREITEMSTRUCT& m : parentLog().measures) {
    EXPECT_EQ(m.CtlType, UINT(ODT_COMBOBOX));
    EXPECT_EQ(m.CtlID, 33u);
  }
  EXPECT_EQ(parentLog().measures[1].itemID, UINT(-1)) << "the rows, then the selection field";
  for (const char* s : {"[-a-]", "[-c-]"}) SendMessage(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  SendMessage(cb, CB_SETCURSEL, 1, 0);
  // Drops the requests made so far, so the field's drawing is found among those of the next paint.
  parentLog().draws.clear();
  UpdateWindow(parent);
  ASSERT_FALSE(parentLog().draws.empty());
  // Refers into the log itself, so it must not be read after the clear that follows.
  const DRAWITEMSTRUCT& field = parentLog().draws.back();
  EXPECT_EQ(field.CtlType, UINT(ODT_COMBOBOX));
  // The request names the combo box itself as the sender, not a window inside it, and the next
  // check gives the chosen row, 1.
  EXPECT_EQ(field.hwndItem, cb);
  EXPECT_EQ(field.itemID, 1u);
  parentLog().draws.clear();
  type(cb, {"F4"});
  ASSERT_TRUE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
  KxTestRunUntilIdle();
  bool rows = false;
  // The dropped rows are recognised by the height of 18 that the parent answered when measured.
  for (const DRAWITEMSTRUCT& d : parentLog().draws)
    if (d.hwndItem == cb && d.rcItem.bottom - d.rcItem.top == 18) rows = true;
  EXPECT_TRUE(rows) << "the dropped rows are drawn by the parent, at the measured height";
  type(cb, {"Esc"});
  EXPECT_FALSE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
}

}  // namespace
