// The dialog manager: templates, the keyboard of dialogs, default buttons, modal loops inside
// modal loops, and the helpers over dialog items.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/gdi.h"
#include "platform/user/dialog_template.h"
#include "tests/platform/controls_fixture.h"

using namespace kxtest;

namespace {

// The tests depend on this layout. Ids 1 and 2 are IDOK and IDCANCEL, and the tab stops come in
// the order 101, 201, 301, 401, 1, 2. WS_GROUP on 201 and on 301 bounds the radio group, so an
// arrow key from 201 stays within 201 and 202. The template test expects eight items, with the
// label at index 0 and the edit at index 1.
const char kOrder[] =
    "DIALOG 10 10 200 120\n"
    "STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU\n"
    "CAPTION \"Order\"\n"
    "FONT 8 \"MS Sans Serif\"\n"
    "CONTROL \"&Name:\" -1 static SS_LEFT 5 5 30 10\n"
    "CONTROL \"\" 101 edit ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP 40 5 100 12\n"
    "CONTROL \"&Small\" 201 button BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP 5 25 60 10\n"
    "CONTROL \"&Large\" 202 button BS_AUTORADIOBUTTON 5 37 60 10\n"
    "CONTROL \"&Verbose\" 301 button BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP 5 55 60 10\n"
    "CONTROL \"More...\" 401 button BS_PUSHBUTTON | WS_TABSTOP 100 55 40 14\n"
    "CONTROL \"OK\" 1 button BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP 100 80 40 14\n"
    "CONTROL \"Cancel\" 2 button BS_PUSHBUTTON | WS_TABSTOP 150 80 40 14\n";

// DialogBox hands back a single int, so the dialog procedures leave everything else here for the
// test. The field keys goes the other way: a test fills it before the call and OrderProc plays it.
struct Outcome {
  std::string name;
  UINT large = 0, verbose = 0;
  bool ownerDisabledInside = false;
  std::vector<std::string> keys;
  std::vector<int> order;  // what ended, innermost first
  int innerResult = 0;
  int focusAtInit = 0;
};
Outcome outcome;

// Answers its own opening with Enter, which presses the default button OK, so a run inside
// OrderProc ends with 70.
BOOL CALLBACK InnerProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_INITDIALOG) {
    KxTestKeys(dlg, {"Enter"});
    return TRUE;
  }
  if (msg == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) {
    // Asked before EndDialog, because ending the modal dialog enables its owner again.
    outcome.ownerDisabledInside = !IsWindowEnabled(GetParent(dlg));
    outcome.order.push_back(2);
    // 70 and 71 differ from IDOK and IDCANCEL, so the inner result cannot be mistaken for the
    // outer one.
    EndDialog(dlg, wParam == IDOK ? 70 : 71);
    return TRUE;
  }
  return FALSE;
}

// Plays the test's keys at the start and, on OK or Cancel, copies the controls into outcome before
// ending with the button's id.
BOOL CALLBACK OrderProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      // With WM_INITDIALOG, wParam is the control about to get the focus; returning TRUE below
      // accepts that choice.
      outcome.focusAtInit = GetDlgCtrlID(HWND(wParam));
      // The keys have to be given from inside the dialog, since DialogBox does not return to the
      // test until the dialog has ended.
      KxTestKeys(dlg, outcome.keys);
      return TRUE;
    case WM_COMMAND:
      if (wParam == 401) {
        // This call blocks inside the WM_COMMAND handler until InnerProc ends its dialog. Passing
        // dlg as the owner is what lets the inner side check through GetParent that the outer one
        // is disabled.
        outcome.innerResult = DialogBox(0, "order", dlg, InnerProc);
        // Sent after the inner dialog is gone, so that this Esc reaches the outer one and ends it
        // with IDCANCEL.
        KxTestKeys(dlg, {"Esc"});
        return TRUE;
      }
      if (wParam == IDOK || wParam == IDCANCEL) {
        char buf[64];
        // The controls are read while they still exist; once DialogBox has returned, the test has
        // no window left to ask.
        GetDlgItemText(dlg, 101, buf, sizeof buf);
        outcome.name = buf;
        outcome.large = IsDlgButtonChecked(dlg, 202);
        outcome.verbose = IsDlgButtonChecked(dlg, 301);
        outcome.order.push_back(1);
        EndDialog(dlg, int(wParam));
        return TRUE;
      }
      return FALSE;
    default: return FALSE;
  }
}

class Dialogs : public Controls {
 protected:
  void SetUp() override {
    Controls::SetUp();
    // The size leaves out the terminating zero. Tests ask for this file as "order" or "ORDER", so
    // the lookup takes the bare name without regard to case.
    static const KxResourceFile file{"dialogs/order.dlg", reinterpret_cast<const unsigned char*>(kOrder),
                                     sizeof kOrder - 1};
    KxRegisterResources(&file, 1);
    // Without a fresh Outcome, the order and keys of an earlier test in the same process would
    // leak into the next.
    outcome = Outcome{};
  }
};

TEST_F(Dialogs, KeysWorkTheDialogAndEnterPressesTheDefaultButton) {
  // The text goes into edit 101, Tab moves to 201, Down moves to 202 and checks it, Tab moves to
  // 301 and Space checks that. Enter then presses OK, because a check box does not take over the
  // role of default button.
  outcome.keys = {"abc", "Tab", "Down", "Tab", "Space", "Enter"};
  int r = DialogBox(0, "ORDER", parent, OrderProc);
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(outcome.name, "abc");
  EXPECT_EQ(outcome.large, 1u) << "an arrow moves through the group and checks the radio button";
  EXPECT_EQ(outcome.verbose, 1u) << "Space presses the focused check box";
  EXPECT_EQ(outcome.focusAtInit, 101) << "the first tab stop is offered the focus";
  EXPECT_TRUE(IsWindowEnabled(parent)) << "the owner is enabled again afterwards";
}

TEST_F(Dialogs, EscapeCancelsAndMnemonicsReachTheirControls) {
  // Alt+V toggles 301. Alt+N belongs to the static label, which cannot take the focus, so it
  // passes to edit 101 and the "x" lands there.
  outcome.keys = {"Alt+V", "Alt+N", "x", "Esc"};
  EXPECT_EQ(DialogBox(0, "order", parent, OrderProc), IDCANCEL);
  EXPECT_EQ(outcome.verbose, 1u) << "a check box's mnemonic clicks it";
  EXPECT_EQ(outcome.name, "x") << "a label's mnemonic focuses the control after it";
}

std::vector<int> filterCodes;
// For WH_MSGFILTER, lParam points to the message. A nonzero result takes the message away from the
// dialog, which happens here just for the Esc key going down.
LRESULT CALLBACK SwallowEscape(int code, WPARAM, LPARAM lParam) {
  const MSG* m = reinterpret_cast<const MSG*>(lParam);
  filterCodes.push_back(code);
  return m->message == WM_KEYDOWN && m->wParam == VK_ESCAPE;
}

TEST_F(Dialogs, AMessageFilterSeesTheModalLoopsMessagesAndMayTakeThem) {
  filterCodes.clear();
  HHOOK hook = SetWindowsHookEx(WH_MSGFILTER, SwallowEscape, 0, 0);
  ASSERT_NE(hook, 0u);
  outcome.keys = {"x", "Esc", "Enter"};
  EXPECT_EQ(DialogBox(0, "order", parent, OrderProc), IDOK) << "the hook took Esc, so Enter ended the dialog";
  EXPECT_EQ(outcome.name, "x");
  // Checked first, because the count below would also match on an empty list, as 0 equals 0.
  ASSERT_FALSE(filterCodes.empty());
  EXPECT_EQ(std::count(filterCodes.begin(), filterCodes.end(), MSGF_DIALOGBOX), long(filterCodes.size()));
  EXPECT_TRUE(UnhookWindowsHookEx(hook));
  EXPECT_FALSE(UnhookWindowsHookEx(hook)) << "a hook is removed once";
  outcome.keys = {"Esc"};
  EXPECT_EQ(DialogBox(0, "order", parent, OrderProc), IDCANCEL) << "without the hook Esc cancels";
}

TEST_F(Dialogs, AModalLoopRunsInsideAnotherAndEachEndsItsOwn) {
  // The two radio buttons make up one stop, since 202 has no WS_TABSTOP, so three Tabs lead from
  // 101 over 201 and 301 to 401.
  outcome.keys = {"Tab", "Tab", "Tab", "Space"};  // to More... and press it
  int r = DialogBox(0, "order", parent, OrderProc);
  EXPECT_EQ(r, IDCANCEL);
  EXPECT_EQ(outcome.innerResult, 70);
  EXPECT_TRUE(outcome.ownerDisabledInside) << "the outer dialog is disabled while the inner runs";
  // InnerProc adds 2 before its dialog ends and OrderProc adds 1 later, when Esc arrives.
  EXPECT_EQ(outcome.order, (std::vector<int>{2, 1}));
}

// A list in a modal dialog, clicked once or twice as soon as the dialog is up.
const char kPick[] =
    "DIALOG 10 10 120 90\n"
    "STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION\n"
    "CAPTION \"Pick\"\n"
    "CONTROL \"\" 501 listbox LBS_NOTIFY | WS_BORDER | WS_TABSTOP 5 5 100 60\n"
    "CONTROL \"OK\" 1 button BS_DEFPUSHBUTTON | WS_TABSTOP 5 70 40 14\n";

const char* pickHow = "";
int pickDoubles = 0;
// The dialog's result is the selected row's index, not a button id, so the test can tell which row
// the click hit.
BOOL CALLBACK PickProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    HWND list = GetDlgItem(dlg, 501);
    for (const char* row : {"one", "two", "three"}) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row));
    RECT r;
    // The middle of row 1, "two", is clicked, which is why the test expects DialogBox to return 1.
    SendMessage(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
    KxTestClick(list, 20, (r.top + r.bottom) / 2, pickHow);
    KxTestKeys(dlg, {"Esc"});
    return TRUE;
  }
  // A notification carries the control's id in wParam and its code in the high word of lParam.
  if (msg == WM_COMMAND && wParam == 501 && HIWORD(lParam) == LBN_DBLCLK) ++pickDoubles;
  if (msg == WM_COMMAND && wParam == IDCANCEL) EndDialog(dlg, int(SendDlgItemMessage(dlg, 501, LB_GETCURSEL, 0, 0)));
  return FALSE;
}

TEST_F(Dialogs, AClickInAModalDialogIsOneClickAndADoubleClickOneDouble) {
  static const KxResourceFile file{"dialogs/pick.dlg", reinterpret_cast<const unsigned char*>(kPick), sizeof kPick - 1};
  KxRegisterResources(&file, 1);
  struct Case {
    const char* how;
    int doubles;
  } cases[] = {{"", 0}, {"double", 1}};
  for (const Case& c : cases) {
    pickHow = c.how;
    pickDoubles = 0;
    // Moves the clock on, so that the second case's first press cannot pair with the click of the
    // case before.
    KxTestAdvanceClock(1000);
    EXPECT_EQ(DialogBox(0, "pick", parent, PickProc), 1) << "the clicked row is chosen: " << c.how;
    EXPECT_EQ(pickDoubles, c.doubles) << "the modal loop looks at a press before taking it: " << c.how;
  }
}

TEST_F(Dialogs, ModelessDialogsTakeTheirKeysThroughIsDialogMessage) {
  HWND dlg = track(CreateDialog(0, "order", parent, nullptr));
  ASSERT_TRUE(IsWindow(dlg));
  // The low word of the answer is the default button's id; the high word holds a flag.
  EXPECT_EQ(LOWORD(SendMessage(dlg, DM_GETDEFID, 0, 0)), IDOK);
  HWND edit = GetDlgItem(dlg, 101);
  SetFocus(edit);
  // A modeless dialog has no loop of its own, so the message is built by hand and offered to it as
  // a program's main loop would do.
  MSG m{edit, WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
  EXPECT_TRUE(IsDialogMessage(dlg, &m));
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 201));
  MSG other{parent, WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
  EXPECT_FALSE(IsDialogMessage(dlg, &other)) << "messages of other windows are left alone";
  // Four horizontal and eight vertical dialog units make one average character cell, so both sides
  // must come out above zero.
  RECT r{0, 0, 4, 8};
  MapDialogRect(dlg, &r);
  EXPECT_GT(r.right, 0);
  EXPECT_GT(r.bottom, 0);
}

TEST_F(Dialogs, DialogItemNumbersReadOnlyWhatTheyCan) {
  HWND dlg = track(CreateDialog(0, "order", parent, nullptr));
  // Blanks around a number are skipped, a minus counts only when isSigned is set, and 70000 is
  // refused, being above 65535.
  struct Case {
    const char* text;
    BOOL isSigned;
    bool ok;
    UINT value;
  } cases[] = {{"42", FALSE, true, 42},   {" 7 ", FALSE, true, 7}, {"-5", TRUE, true, UINT(-5)},
               {"-5", FALSE, false, 0},   {"x1", FALSE, false, 0}, {"70000", FALSE, false, 0},
               {"", FALSE, false, 0}};
  for (const Case& c : cases) {
    SetDlgItemText(dlg, 101, c.text);
    // Starts as TRUE, so a refused text passes only if the call really clears it.
    BOOL ok = TRUE;
    UINT v = GetDlgItemInt(dlg, 101, &ok, c.isSigned);
    EXPECT_EQ(ok != 0, c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  SetDlgItemInt(dlg, 101, UINT(-12), TRUE);
  char buf[16];
  GetDlgItemText(dlg, 101, buf, sizeof buf);
  EXPECT_STREQ(buf, "-12");
  // Checking one button clears the rest of the range 201 to 202, so the second call has to uncheck
  // 201.
  CheckRadioButton(dlg, 201, 202, 201);
  EXPECT_EQ(IsDlgButtonChecked(dlg, 201), 1u);
  CheckRadioButton(dlg, 201, 202, 202);
  EXPECT_EQ(IsDlgButtonChecked(dlg, 201), 0u);
  EXPECT_EQ(SendDlgItemMessage(dlg, 999, WM_GETTEXTLENGTH, 0, 0), 0);
}

TEST_F(Dialogs, TemplatesAreReadOrRefusedWithTheLineAtFault) {
  kx::DialogTemplate t;
  std::string error;
  ASSERT_TRUE(kx::parseDialogTemplate(kOrder, t, error)) << error;
  EXPECT_EQ(t.items.size(), 8u);
  EXPECT_EQ(t.caption, "Order");
  // Just the styles written in the template are expected; the parser adds none, such as WS_CHILD.
  EXPECT_EQ(t.items[1].style, DWORD(ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP));
  EXPECT_EQ(t.items[0].id, -1);
  struct Case {
    const char* text;
    const char* why;
  } cases[] = {
      {"CONTROL \"a\" 1 button 0 0 0 1 1\n", "line 1: the template must start with DIALOG"},
      {"DIALOG 1 2 3\n", "line 1: DIALOG needs"},
      {"# a comment\nDIALOG 0 0 10 10\nSTYLE WS_POPUP | WS_BOGUS\n", "line 3: unknown style"},
      {"DIALOG 0 0 10 10\nCONTROL \"a\" x button 0 0 0 1 1\n", "line 2: bad control id"},
      {"DIALOG 0 0 10 10\nWIDGET\n", "line 2: unknown statement"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(kx::parseDialogTemplate(c.text, t, error)) << c.text;
    EXPECT_EQ(error.rfind(c.why, 0), 0u) << error;
  }
  EXPECT_EQ(DialogBox(0, "no such dialog", parent, OrderProc), -1);
}

}  // namespace

#include "platform/user/msgbox.h"

namespace {

TEST_F(Dialogs, MessageBoxesShowTheirButtonsAndTheDefaultOne) {
  struct Case {
    UINT flags;
    std::vector<int> buttons;
    int defaultId;
  } cases[] = {{MB_OK, {IDOK}, IDOK},
               {MB_YESNOCANCEL | MB_DEFBUTTON2 | MB_ICONQUESTION, {IDYES, IDNO, IDCANCEL}, IDNO},
               {MB_ABORTRETRYIGNORE | MB_ICONHAND, {IDABORT, IDRETRY, IDIGNORE}, IDABORT},
               {MB_RETRYCANCEL | MB_DEFBUTTON3, {IDRETRY, IDCANCEL}, IDCANCEL}};
  for (const Case& c : cases) {
    HWND box = kx::createMessageBoxWindow(parent, "Text of the box", "Caption", c.flags);
    ASSERT_TRUE(IsWindow(box));
    char caption[32];
    GetWindowText(box, caption, sizeof caption);
    EXPECT_STREQ(caption, "Caption");
    // All seven ids are tried, so a button too many fails as surely as a missing one.
    for (int id : {IDOK, IDCANCEL, IDABORT, IDRETRY, IDIGNORE, IDYES, IDNO}) {
      bool want = std::find(c.buttons.begin(), c.buttons.end(), id) != c.buttons.end();
      EXPECT_EQ(GetDlgItem(box, id) != 0, want) << c.flags << " " << id;
    }
    EXPECT_EQ(LOWORD(SendMessage(box, DM_GETDEFID, 0, 0)), c.defaultId) << c.flags;
    RECT text, button;
    GetWindowRect(GetDlgItem(box, 0xFFFF), &text);
    GetWindowRect(GetDlgItem(box, c.buttons[0]), &button);
    EXPECT_LE(text.bottom, button.top) << "the buttons sit below the text";
    DestroyWindow(box);
  }
}

// A long path without blanks wraps inside the box, with a margin to its right edge.
TEST_F(Dialogs, AMessageBoxWrapsALongPathInsideItsMargin) {
  // Each step adds the current length: 10 characters give "/Folder10" first. The path stops below
  // 310 characters, so the whole text fits the 400-byte buffer further down.
  std::string path = "/home/user";
  while (path.size() < 300) path += "/Folder" + std::to_string(path.size());
  const std::string text = "Cannot open " + path + ".";
  HWND box = kx::createMessageBoxWindow(parent, text.c_str(), "Caption", MB_OK | MB_ICONEXCLAMATION);
  ASSERT_TRUE(IsWindow(box));
  HWND shown = 0;  // the icon shares the text's id
  // Looking up the id alone could give the icon, so the children are walked and the one that has
  // text is taken.
  for (HWND h = GetWindow(box, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
    if (GetDlgCtrlID(h) == 0xFFFF && GetWindowTextLength(h) > 0) shown = h;
  ASSERT_NE(shown, HWND(0));
  char got[400] = {};
  GetWindowText(shown, got, sizeof got);
  EXPECT_EQ(got, text) << "the text is kept whole";
  RECT client, t, screen;
  GetClientRect(box, &client);
  GetWindowRect(shown, &t);
  GetWindowRect(box, &screen);
  // GetWindowRect answers in screen coordinates; both corners are converted to the box's own so
  // that they compare with its client area.
  MapWindowPoints(HWND_DESKTOP, box, reinterpret_cast<POINT*>(&t), 2);
  EXPECT_LE(screen.right - screen.left, GetSystemMetrics(SM_CXSCREEN)) << "the box fits the screen";
  EXPECT_LE(t.right, client.right - 8) << "a margin to the right edge";
  // The static draws what it was laid out for: the wrapped lines fill its height.
  HDC dc = GetDC(shown);
  // The measurement must use the static's own font; a fresh DC starts with another one.
  SelectObject(dc, HFONT(SendMessage(shown, WM_GETFONT, 0, 0)));
  // The width is fixed and DT_CALCRECT grows the height without drawing. A word too wide for the
  // rectangle would widen it instead, which the check on need.right catches.
  RECT need{0, 0, t.right - t.left, 0};
  DrawText(dc, text.c_str(), -1, &need, DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS);
  ReleaseDC(shown, dc);
  EXPECT_LE(need.right, t.right - t.left);
  EXPECT_LE(need.bottom, t.bottom - t.top) << "every line is inside the text's place";
  // A measurement of nothing would pass the two checks above.
  EXPECT_GT(need.bottom, 0);
  DestroyWindow(box);
}

}  // namespace
