// kxgallery: every standard control, a menu, a dialog, a message box and an MDI frame with
// children, drawn by the platform. `kxgallery --shots DIR` saves two pictures of the screen and
// ends; without arguments it runs until the frame is closed.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/ctl3d.h"
#include "platform/gdi.h"
#include "platform/user.h"
#include "platform/user/msgbox.h"
#include "tools/kxgallery/screen.h"

namespace {

// Shows the platform's controls, menus, dialogs and MDI windows side by side, for looking at or
// for saving as pictures. main registers two window classes, builds the frame, its MDI client,
// three children, a modeless dialog and a message box window, then either takes two pictures or
// runs the message loop. Each child gets its contents from ChildProc during creation, chosen by
// the number in its MDICREATESTRUCT. The handles and the font are shared through globals, so the
// font has to be made before the first child and client has to be set before menu commands arrive.
const int kFirstChild = 5100;
// The ids stay below kFirstChild, so DefFrameProc can tell a command from a pick in the list of
// child windows, which is numbered from 5100 up.
const UINT CMD_TILE = 200, CMD_CASCADE = 201, CMD_ARRANGE = 202, CMD_EXIT = 100, CMD_MESSAGE = 101;

// client is still 0 while the frame is being created, and FrameProc already passes it on then.
// options goes back to 0 when the dialog closes, which is what the message loop tests.
HWND frame = 0, client = 0, options = 0;
HFONT dialogFont = 0;

// Template as text, one control to a line: text, id, class, styles, then position and size in
// dialog units. WS_GROUP on 201 opens the radio group and WS_GROUP on 301 ends it, so 201 to 204
// switch each other off. Labels that are never looked up share the id -1.
const char kOptions[] =
    "DIALOG 0 0 186 132\n"
    "STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU\n"
    "CAPTION \"Zip Options\"\n"
    "FONT 8 \"MS Sans Serif\"\n"
    "CONTROL \"Compression\" -1 button BS_GROUPBOX 6 4 84 62\n"
    "CONTROL \"&Maximum\" 201 button BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP 12 16 70 10\n"
    "CONTROL \"&Normal\" 202 button BS_AUTORADIOBUTTON 12 28 70 10\n"
    "CONTROL \"&Fast\" 203 button BS_AUTORADIOBUTTON 12 40 70 10\n"
    "CONTROL \"&Store only\" 204 button BS_AUTORADIOBUTTON 12 52 70 10\n"
    "CONTROL \"&Recurse folders\" 301 button BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP 98 10 84 10\n"
    "CONTROL \"Store &paths\" 302 button BS_AUTOCHECKBOX | WS_TABSTOP 98 24 84 10\n"
    "CONTROL \"&Encrypt\" 303 button BS_AUTOCHECKBOX | WS_TABSTOP 98 38 84 10\n"
    "CONTROL \"Pass&word:\" -1 static SS_LEFT 6 74 40 8\n"
    "CONTROL \"\" 401 edit ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP 50 72 76 12\n"
    "CONTROL \"&Drive:\" -1 static SS_LEFT 6 92 40 8\n"
    "CONTROL \"\" 402 combobox CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP 50 90 76 60\n"
    "CONTROL \"OK\" 1 button BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP 136 70 44 14\n"
    "CONTROL \"Cancel\" 2 button BS_PUSHBUTTON | WS_TABSTOP 136 88 44 14\n"
    "CONTROL \"&Help\" 3 button BS_PUSHBUTTON | WS_TABSTOP 136 106 44 14\n"
    "CONTROL \"Applies to the archives made from now on.\" -1 static SS_LEFT 6 110 120 18\n";

// The dialog is modeless, so it is closed with DestroyWindow and not EndDialog. The whole of
// wParam is compared with the button ids, which relies on it carrying the id alone.
BOOL CALLBACK OptionsProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_INITDIALOG) {
    CheckRadioButton(dlg, 201, 204, 202);
    CheckDlgButton(dlg, 301, 1);
    CheckDlgButton(dlg, 303, 1);
    SetDlgItemText(dlg, 401, "secret");
    for (const char* d : {"[-a-]", "[-c-]", "[-d-]"}) SendDlgItemMessage(dlg, 402, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(d));
    // The list is unsorted, so index 1 is the second string added, "[-c-]".
    SendDlgItemMessage(dlg, 402, CB_SETCURSEL, 1, 0);
    // TRUE leaves it to the dialog manager to put the focus on the first control that takes it.
    return TRUE;
  }
  if (msg == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) {
    DestroyWindow(dlg);
    // Without this the message loop would go on offering messages to a destroyed window.
    options = 0;
    return TRUE;
  }
  return FALSE;
}

// Makes a visible child control and gives it dialogFont, which must exist by then. For a child
// window the menu argument of CreateWindow carries the control id, hence the HMENU cast.
HWND make(HWND parent, const char* cls, const char* text, DWORD style, int x, int y, int w, int h, int id = -1) {
  HWND c = CreateWindow(cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent, HMENU(id), 0, nullptr);
  SendMessage(c, WM_SETFONT, dialogFont, FALSE);
  return c;
}

void fillControls(HWND w) {
  make(w, "button", "Buttons", BS_GROUPBOX, 8, 4, 196, 152);
  make(w, "button", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 18, 24, 80, 24, 1);
  make(w, "button", "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 110, 24, 80, 24, 2);
  HWND c1 = make(w, "button", "&Check box", BS_AUTOCHECKBOX | WS_TABSTOP, 18, 58, 170, 18, 10);
  SendMessage(c1, BM_SETCHECK, 1, 0);
  HWND c2 = make(w, "button", "&Three states", BS_AUTO3STATE | WS_TABSTOP, 18, 78, 170, 18, 11);
  // State 2 is the third, greyed state that only three-state boxes have.
  SendMessage(c2, BM_SETCHECK, 2, 0);
  // WS_GROUP starts a new radio group here; the next radio button lacks it and so belongs to the
  // same group.
  HWND r1 = make(w, "button", "&Radio button", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 18, 98, 170, 18, 12);
  SendMessage(r1, BM_SETCHECK, 1, 0);
  make(w, "button", "Another &one", BS_AUTORADIOBUTTON, 18, 118, 110, 18, 13);
  HWND off = make(w, "button", "Off", BS_PUSHBUTTON, 132, 116, 58, 24, 14);
  EnableWindow(off, FALSE);
  make(w, "static", "&Name:", SS_LEFT, 216, 8, 60, 16);
  make(w, "edit", "Kestrix archive", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 216, 24, 180, 24, 20);
  make(w, "static", "Read-only:", SS_LEFT, 216, 54, 80, 16);
  make(w, "edit", "C:\\KESTRIX\\KX52.EXE", ES_AUTOHSCROLL | ES_READONLY | WS_BORDER, 216, 70, 180, 24, 21);
  make(w, "edit", "Several lines of text\r\nin a multi-line edit\r\nwith a scroll bar\r\nand a fourth line",
       ES_MULTILINE | WS_BORDER | WS_VSCROLL | WS_TABSTOP, 216, 100, 180, 56, 22);
  HWND list = make(w, "listbox", "", LBS_EXTENDEDSEL | LBS_USETABSTOPS | WS_BORDER | WS_VSCROLL | WS_TABSTOP, 8, 164, 196, 112, 30);
  const char* rows[] = {"[..]", "[DOCS]", "README.TXT", "KX52.EXE", "SETUP.INF", "ARCHIVE.ZIP", "BACKUP.ARJ", "NOTES.TXT", "ORDER.DOC"};
  for (const char* r : rows) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(r));
  // Selects rows 2 to 3, both included: README.TXT and KX52.EXE. The list has no sort style, so
  // rows keep the order in which they were added.
  SendMessage(list, LB_SELITEMRANGE, TRUE, MAKELPARAM(2, 3));
  SendMessage(list, LB_SETCARETINDEX, 3, 0);
  HWND combo = make(w, "combobox", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 216, 164, 180, 120, 31);
  for (const char* d : {"[-a-]", "[-c-]  [SYSTEM]", "[-d-]  CD-ROM"}) SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(d));
  SendMessage(combo, CB_SETCURSEL, 1, 0);
  HWND drop = make(w, "combobox", "", CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP, 216, 196, 180, 120, 32);
  for (const char* m : {"*.*", "*.ZIP", "*.ARJ"}) SendMessage(drop, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(m));
  SendMessage(drop, CB_SETCURSEL, 1, 0);
  HWND bar = make(w, "scrollbar", "", SBS_HORZ, 216, 230, 180, 17, 33);
  // The range goes first because a position is held within the current range. It skips the redraw,
  // which SetScrollPos then does once for both.
  SetScrollRange(bar, SB_CTL, 0, 100, FALSE);
  SetScrollPos(bar, SB_CTL, 40, TRUE);
  HWND icon = make(w, "static", "", SS_ICON, 216, 252, 32, 32, 34);
  SendMessage(icon, STM_SETICON, LoadIcon(0, IDI_ASTERISK), 0);
  make(w, "static", "", SS_BLACKFRAME, 256, 254, 40, 24);
  make(w, "static", "", SS_GRAYRECT, 304, 254, 40, 24);
  make(w, "static", "Centred", SS_CENTER, 348, 258, 52, 16);
}

// Fills the whole client area with one list, under the id 40 by which ChildProc finds it again on
// WM_SIZE.
void fillArchive(HWND w) {
  RECT c;
  GetClientRect(w, &c);
  HWND list = make(w, "listbox", "", LBS_USETABSTOPS | LBS_NOTIFY | WS_VSCROLL | WS_HSCROLL, 0, 0, c.right, c.bottom, 40);
  // Four stops for the four tabs in each row, in dialog units and not pixels.
  int tabs[] = {80, 120, 150, 180};
  SendMessage(list, LB_SETTABSTOPS, 4, reinterpret_cast<LPARAM>(tabs));
  const char* rows[] = {"README.TXT\t4,211\t1,870\t56%\t12-22-26", "KX52.EXE\t412,006\t198,301\t52%\t12-20-26",
                        "HELP\\KX52.HLP\t88,402\t30,112\t66%\t12-19-26", "SAMPLES\\A.ZIP\t9,034\t9,034\t0%\t11-02-26",
                        "LICENSE.TXT\t1,077\t612\t43%\t10-01-26", "SETUP.INF\t2,048\t801\t61%\t10-01-26",
                        "ORDER.FRM\t3,300\t1,500\t55%\t09-12-26", "FILE_ID.DIZ\t240\t190\t21%\t09-12-26",
                        "WHATSNEW.TXT\t7,100\t2,900\t59%\t09-10-26", "VENDOR.DOC\t5,000\t2,400\t52%\t09-10-26"};
  for (const char* r : rows) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(r));
  SendMessage(list, LB_SETCURSEL, 1, 0);
  // A list box does not measure its rows for horizontal scrolling; it can scroll sideways only
  // while it is narrower than this width of 420 pixels.
  SendMessage(list, LB_SETHORIZONTALEXTENT, 420, 0);
}

LRESULT CALLBACK ChildProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_CREATE: {
      // For an MDI child, lpCreateParams points to the MDICREATESTRUCT sent with WM_MDICREATE, and
      // its lParam is the kind from main's specs. Kind 0 matches neither test, so that child stays
      // empty.
      auto* mcs = static_cast<MDICREATESTRUCT*>(reinterpret_cast<CREATESTRUCT*>(l)->lpCreateParams);
      if (mcs && mcs->lParam == 1) fillControls(h);
      if (mcs && mcs->lParam == 2) fillArchive(h);
      return 0;
    }
    case WM_SIZE: {
      // Only the archive child has a control 40; in the others the lookup gives 0. The message
      // must still reach DefMDIChildProc, which needs WM_SIZE to handle maximized children.
      if (HWND list = GetDlgItem(h, 40)) MoveWindow(list, 0, 0, LOWORD(l), HIWORD(l), TRUE);
      break;
    }
    case WM_CTLCOLOR: return LRESULT(Ctl3dCtlColorEx(m, w, l));
    default: break;
  }
  return DefMDIChildProc(h, m, w, l);
}

// Commands not handled here fall through to DefFrameProc, which activates the child picked in the
// window list. Destroying the frame posts the quit message that ends the loop in main.
LRESULT CALLBACK FrameProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_COMMAND:
      switch (w) {
        case CMD_TILE: SendMessage(client, WM_MDITILE, MDITILE_VERTICAL, 0); return 0;
        case CMD_CASCADE: SendMessage(client, WM_MDICASCADE, 0, 0); return 0;
        case CMD_ARRANGE: SendMessage(client, WM_MDIICONARRANGE, 0, 0); return 0;
        case CMD_MESSAGE: MessageBox(h, "Replace the file README.TXT?", "Kestrix", MB_YESNOCANCEL | MB_ICONQUESTION); return 0;
        case CMD_EXIT: DestroyWindow(h); return 0;
        default: break;
      }
      break;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: break;
  }
  return DefFrameProc(h, client, m, w, l);
}

// Returns the menu bar and hands the Window popup back through windowMenu, because the MDI client
// needs that popup to list its children in.
HMENU buildMenu(HMENU* windowMenu) {
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  AppendMenu(file, MF_STRING, 102, "&New...\tCtrl+N");
  AppendMenu(file, MF_STRING, 103, "&Open...\tCtrl+O");
  AppendMenu(file, MF_STRING | MF_GRAYED, 104, "&Close");
  AppendMenu(file, MF_SEPARATOR, 0, nullptr);
  AppendMenu(file, MF_STRING | MF_CHECKED, 105, "Archive &Progress");
  AppendMenu(file, MF_STRING, CMD_MESSAGE, "&Message Box...");
  AppendMenu(file, MF_SEPARATOR, 0, nullptr);
  AppendMenu(file, MF_STRING, CMD_EXIT, "E&xit");
  HMENU edit = CreatePopupMenu();
  AppendMenu(edit, MF_STRING, 110, "Select &All");
  HMENU win = CreatePopupMenu();
  AppendMenu(win, MF_STRING, CMD_CASCADE, "&Cascade\tShift+F5");
  AppendMenu(win, MF_STRING, CMD_TILE, "&Tile\tShift+F4");
  AppendMenu(win, MF_STRING, CMD_ARRANGE, "&Arrange Icons");
  HMENU help = CreatePopupMenu();
  AppendMenu(help, MF_STRING, 120, "&Contents");
  AppendMenu(bar, MF_POPUP, file, "&File");
  AppendMenu(bar, MF_POPUP, edit, "&Edit");
  AppendMenu(bar, MF_POPUP, CreatePopupMenu(), "&Options");
  AppendMenu(bar, MF_POPUP, win, "&Window");
  AppendMenu(bar, MF_POPUP, help, "&Help");
  *windowMenu = win;
  return bar;
}

// Handles what is waiting and returns when the queue is empty, so that painting is done before a
// picture is taken. The count keeps a window that goes on producing messages from holding it here
// for ever.
void pump() {
  MSG m;
  for (int i = 0; i < 100000 && PeekMessage(&m, 0, 0, 0, PM_REMOVE); ++i) {
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
}

// A timer callback takes no argument of its own, so main leaves the directory here.
std::string shotDir;
// Runs from the message loop inside TrackPopupMenu, while the menu is open. The timer is stopped
// first, or pump could dispatch it again and re-enter this function. The Escape posted at the end
// closes the menu, which lets TrackPopupMenu return to main.
void CALLBACK ShootOpenMenu(HWND h, UINT, UINT id, DWORD) {
  KillTimer(h, id);
  pump();
  saveScreen((shotDir + "/gallery-menu.png").c_str());
  PostMessage(h, WM_KEYDOWN, VK_ESCAPE, 0);
}

}  // namespace

int main(int argc, char** argv) {
  bool shots = argc == 3 && std::strcmp(argv[1], "--shots") == 0;
  if (shots) shotDir = argv[2];
  Ctl3dRegister(0);
  Ctl3dAutoSubclass(0);
  // A negative height asks for the height of the characters, without the internal leading.
  dialogFont = CreateFont(-11, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
  // The size leaves out the terminating NUL of the string.
  static const KxResourceFile file{"dialogs/options.dlg", reinterpret_cast<const unsigned char*>(kOptions), sizeof kOptions - 1};
  KxRegisterResources(&file, 1);

  WNDCLASS wc{};
  wc.lpfnWndProc = FrameProc;
  // The added 1 is the convention for system colours as class brushes; it keeps colour 0 apart
  // from no brush.
  wc.hbrBackground = HBRUSH(COLOR_APPWORKSPACE + 1);
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.lpszClassName = "KxGallery";
  RegisterClass(&wc);
  // The structure is reused, so the child class keeps the cursor set for the frame.
  wc.lpfnWndProc = ChildProc;
  wc.hbrBackground = HBRUSH(COLOR_BTNFACE + 1);
  wc.hIcon = LoadIcon(0, IDI_APPLICATION);
  wc.lpszClassName = "KxGalleryChild";
  RegisterClass(&wc);

  HMENU windowMenu = 0;
  HMENU bar = buildMenu(&windowMenu);
  frame = CreateWindow("KxGallery", "Kestrix Gallery", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 8, 28, 600, 470, 0, bar, 0, nullptr);
  // The client appends the titles of its children to windowMenu and numbers the children from
  // kFirstChild.
  CLIENTCREATESTRUCT ccs{windowMenu, kFirstChild};
  RECT fc;
  GetClientRect(frame, &fc);
  client = CreateWindow("mdiclient", "", WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, 0, 0,
                        fc.right, fc.bottom, frame, HMENU(188), 0, &ccs);
  ShowScrollBar(client, SB_BOTH, FALSE);
  ShowWindow(frame, SW_SHOWNORMAL);
  struct ChildSpec {
    const char* title;
    int x, y, w, h;
    LPARAM kind;
  } specs[] = {{"Notes", 0, 0, 200, 120, 0}, {"C:\\KESTRIX\\SAMPLE.ZIP", 200, 150, 380, 220, 2}, {"Controls", 4, 4, 420, 318, 1}};
  HWND made[3] = {};
  for (int i = 0; i < 3; ++i) {
    const ChildSpec& s = specs[i];
    MDICREATESTRUCT mcs{"KxGalleryChild", s.title, 0, s.x, s.y, s.w, s.h, 0, s.kind};
    // WM_MDICREATE returns after the child has handled WM_CREATE, so mcs may live on the stack of
    // this loop.
    made[i] = HWND(SendMessage(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
  }
  // Notes is minimized first so that the arranging has an icon to place; activating Controls last
  // leaves it on top.
  ShowWindow(made[0], SW_MINIMIZE);
  SendMessage(client, WM_MDIICONARRANGE, 0, 0);
  SendMessage(client, WM_MDIACTIVATE, made[2], 0);
  options = CreateDialog(0, "options", frame, OptionsProc);
  // The template has no WS_VISIBLE, so the dialog appears only here. The frame ends at 8 + 600 =
  // 608, which puts the dialog at 628 just to its right.
  if (options) SetWindowPos(options, 0, 628, 52, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  // Only the window is made, with no modal loop, so main carries on while the box is shown.
  HWND box = kx::createMessageBoxWindow(frame, "The archive C:\\KESTRIX\\SAMPLE.ZIP has changed.\nSave the changes before closing?",
                                        "Kestrix", MB_YESNOCANCEL | MB_ICONQUESTION);
  if (box) SetWindowPos(box, HWND_TOP, 560, 400, 0, 0, SWP_NOSIZE);

  if (shots) {
    pump();
    bool ok = saveScreen((shotDir + "/gallery-desktop.png").c_str());
    // The box would otherwise cover part of the second picture.
    if (box) DestroyWindow(box);
    SendMessage(client, WM_MDIMAXIMIZE, made[1], 0);
    pump();
    RECT wr;
    GetWindowRect(frame, &wr);
    // The timer must be set before the menu opens, because TrackPopupMenu does not return until
    // the menu is closed.
    SetTimer(frame, 1, 50, ShootOpenMenu);
    // A maximized child puts its system menu at position 0 of the bar, which moves File to 1.
    HMENU fileMenu = GetSubMenu(GetMenu(frame), 1);
    TrackPopupMenu(fileMenu, 0, wr.left + 26, wr.top + GetSystemMetrics(SM_CYMENU), 0, frame, nullptr);
    pump();
    std::printf("%s/gallery-desktop.png\n%s/gallery-menu.png\n", shotDir.c_str(), shotDir.c_str());
    return ok ? 0 : 1;
  }
  MSG m;
  while (GetMessage(&m, 0, 0, 0)) {
    // The order matters: MDI keys such as Ctrl+F4 come first, then the dialog's Tab and mnemonic
    // keys, and only what neither takes is translated and dispatched.
    if (TranslateMDISysAccel(client, &m)) continue;
    if (options && IsDialogMessage(options, &m)) continue;
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  return 0;
}
