/*
 * Builds the drive selector and the picture buttons, places and paints them, and turns presses
 * into commands. TOOLBARPROC drives it all: WM_CREATE fills the Toolbar table with the child
 * windows, WM_SIZE places them, WM_DRAWITEM draws them, and WM_COMMAND finds the pressed id in
 * kButtons and follows its Action. Depending on that Action, a press goes to the frame as
 * WM_COMMAND or acts on the focused list, while a drive choice moves the active archive window's
 * directory pane. Table positions, not control ids, link a window to its help line. WM_DESTROY
 * frees the selector's font and clears the table.
 */
#include "kx52/bars/toolbar.h"

#include <strings.h>

#include <array>
#include <cctype>
#include <string>

#include "kx52/bars/bars.h"
#include "kx52/bars/status_bar.h"
#include "kx52/catalogue/totals.h"
#include "kx52/core/loaded_pictures.h"
#include "kx52/core/messages.h"
#include "kx52/core/pictures.h"
#include "kx52/core/records.h"
#include "kx52/core/window_words.h"
#include "kx52/integration/mapi_library.h"
#include "kx52/windows/archive_window.h"
#include "kx52/windows/directory_pane.h"
#include "kx52/windows/drag_drop.h"
#include "kx52/windows/list_control.h"
#include "platform/dos.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/user.h"

namespace {

// What a button does when pressed.
enum class Action {
  Frame,        // the frame command
  WithWindow,   // the frame command, when an archive window is active
  Delete,       // the focused list's selection to the trash can
  SelectAll,    // Select All on the focused list
  Mail,         // log on when needed, send, log off
};

struct ToolButton {
  const char* text;
  int id;
  int up, pressed, disabled;  // places in the toolbar picture table
  int statusText;
  Action action;
  WPARAM command;
};

constexpr int kMail3 = 32;
// The index of an entry is also its toolbar position, so Mail must stay at index 10, the control
// CreateToolbar disables when MAPI.DLL is not found. Each disabled picture repeats the up picture
// except Mail's, which has its own.
constexpr ToolButton kButtons[kToolButtonCount] = {
    {"New", 150, 0, 1, 0, 2001, Action::Frame, 900},
    {"Open", 163, 2, 3, 2, 2004, Action::Frame, 972},
    {"Extract", 154, 4, 5, 4, 2020, Action::Frame, 907},
    {"Compress", 164, 6, 7, 6, 2021, Action::Frame, 908},
    {"Delete", 165, 8, 9, 8, 2023, Action::Delete, 0},
    {"Select All", 166, 10, 11, 10, 2018, Action::SelectAll, 0},
    {"Print", 167, 14, 15, 14, 2011, Action::WithWindow, 974},
    {"Virus", 407, 26, 27, 26, 2048, Action::Frame, 1030},
    {"File Mask", 168, 12, 13, 12, 2055, Action::Frame, 998},
    {"Info", 408, 24, 25, 24, 2050, Action::Frame, 1031},
    {"Mail", 169, 16, 17, kMail3, 2081, Action::Mail, 0},
    {kTrashCanText, 170, 22, 23, 22, 2007, Action::Delete, 0},
    {"Clear", 171, 20, 21, 20, 2080, Action::WithWindow, 1052},
    {"Help", 161, 18, 19, 18, 2074, Action::Frame, 1012},
};
constexpr int kDriveComboStatusText = 2082;
constexpr int kNoSelection = 3045;
// The widest row the drive selector shows, measured for its width.
constexpr char kComboSample[] = " C:  [XXXXXXXXXXX]XX";
// The creation height of a drop-down list covers the opened list too, so this limits how far the
// rows reach.
constexpr int kComboDropHeight = 128;
constexpr int kButtonMargin = 5;

// The toolbar table: the windows of the buttons and the selector, and the selector's font.
struct ToolbarState {
  // One entry per button in kButtons order, then the selector at index 14; 0 marks a control that
  // does not exist.
  std::array<HWND, kToolButtonCount + 1> control{};
  HFONT comboFont = 0;
};
ToolbarState Toolbar;

HWND Combo() { return Toolbar.control[kDriveComboPosition]; }

const ToolButton* ButtonById(int id) {
  for (const ToolButton& b : kButtons)
    if (b.id == id) return &b;
  return nullptr;
}

SIZE BitmapSize(HBITMAP bitmap) {
  BITMAP info{};
  if (bitmap) GetObject(bitmap, sizeof info, &info);
  return {info.bmWidth, info.bmHeight};
}

// Builds the form CB_DIR gives a drive row, so that the row can be searched for: 'C' becomes
// [-c-].
std::string DriveRow(char letter) {
  return std::string("[-") + static_cast<char>(std::tolower(static_cast<unsigned char>(letter))) + "-]";
}

void SelectCurrentDriveRow() {
  // _getdrive counts from 1 for A, so drive 3 gives 'A' + 3 - 1 = 'C'.
  std::string row = DriveRow(static_cast<char>('A' + _getdrive() - 1));
  LRESULT index = SendMessage(Combo(), CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(row.c_str()));
  // CB_SETCURSEL sends no CBN_SELCHANGE, so selecting here does not run DriveChosen. When no row
  // matches, the old selection stays.
  if (index >= 0) SendMessage(Combo(), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void CreateCombo(HWND toolbar, HINSTANCE instance) {
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST |
                      CBS_OWNERDRAWVARIABLE | CBS_AUTOHSCROLL | CBS_SORT | CBS_HASSTRINGS;
  HWND combo = CreateWindow("kxcombobox", "Drives", style, 4, 1, 158, kComboDropHeight, toolbar,
                            static_cast<HMENU>(kDriveComboId), instance, nullptr);
  Toolbar.control[kDriveComboPosition] = combo;
  if (!combo) return;
  const int weight = GetSystemMetrics(SM_CXSCREEN) <= 800 ? 100 : 700;
  Toolbar.comboFont = CreateFont(8, 0, 0, 0, weight, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                 DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
  SendMessage(combo, WM_SETFONT, static_cast<WPARAM>(Toolbar.comboFont), FALSE);
  SendMessage(combo, CB_DIR, DDL_DRIVES | DDL_EXCLUSIVE, reinterpret_cast<LPARAM>("*.*"));
  HDC dc = GetDC(combo);
  HGDIOBJ old = SelectObject(dc, Toolbar.comboFont);
  TEXTMETRIC metrics{};
  GetTextMetrics(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(combo, dc);
  const int rowHeight = std::max<int>(metrics.tmHeight, BitmapSize(CachedBitmap("lbhd")).cy) + 2;
  // The variable owner-draw style keeps a height for each row, so this loop has to follow the
  // CB_DIR that adds the rows.
  for (LRESULT i = 0, n = SendMessage(combo, CB_GETCOUNT, 0, 0); i < n; ++i)
    SendMessage(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(i), rowHeight);
  // Index -1 means the closed selection field, not a row; it is made one pixel lower.
  LRESULT field = SendMessage(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
  SendMessage(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field - 1);
  SelectCurrentDriveRow();
}

void CreateToolbar(HWND toolbar) {
  Toolbar = ToolbarState{};
  HINSTANCE instance = static_cast<HINSTANCE>(GetWindowWord(toolbar, GWW_HINSTANCE));
  for (int i = 0; i < kToolButtonCount; ++i) {
    // Buttons start hidden and without a size; LayoutToolbar gives them their places on WM_SIZE.
    HWND button = CreateWindow(kToolButtonClass, kButtons[i].text, WS_CHILD | BS_OWNERDRAW, 0, 0, 0, 0, toolbar,
                               static_cast<HMENU>(kButtons[i].id), instance, nullptr);
    ShowWindow(button, SW_SHOW);
    Toolbar.control[static_cast<size_t>(i)] = button;
  }
  // An existence test: the library itself is loaded by the frame.
  OFSTRUCT found{};
  if (OpenFile("MAPI.DLL", &found, OF_EXIST | OF_SEARCH) == HFILE_ERROR) EnableWindow(ToolbarControl(10), FALSE);
  CreateCombo(toolbar, instance);
}

void LayoutToolbar(HWND toolbar) {
  HWND combo = Combo();
  int comboWidth = 0;
  if (combo) {
    HDC dc = GetDC(combo);
    HGDIOBJ old = Toolbar.comboFont ? SelectObject(dc, Toolbar.comboFont) : 0;
    SIZE text{};
    GetTextExtentPoint(dc, kComboSample, static_cast<int>(sizeof kComboSample - 1), &text);
    if (old) SelectObject(dc, old);
    ReleaseDC(combo, dc);
    comboWidth = text.cx + BitmapSize(CachedBitmap("lbhd")).cx;
    // The closed box keeps its field height; the list drops to the height it was made with.
    LRESULT field = SendMessage(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
    MoveWindow(combo, 4, 1, comboWidth, static_cast<int>(field), TRUE);
  }
  const SIZE button = BitmapSize(ToolbarBitmap(0));
  // The (i + 1) leaves one button width free after the selector: with a selector width of 150 and
  // buttons 30 wide, button 0 starts at 150 + 30 + 5 = 185 and button 1 at 215.
  for (int i = 0; i < kToolButtonCount; ++i)
    MoveWindow(ToolbarControl(i), comboWidth + (i + 1) * button.cx + kButtonMargin, 1, button.cx, button.cy, TRUE);
  InvalidateRect(toolbar, nullptr, TRUE);
  UpdateWindow(toolbar);
}

void PaintToolbar(HWND toolbar) {
  // BeginPaint is not called, so the area must be validated here or Windows would keep sending
  // WM_PAINT. UpdateWindow below then makes each child repaint at once.
  ValidateRect(toolbar, nullptr);
  for (HWND control : Toolbar.control) {
    if (!control) continue;
    InvalidateRect(control, nullptr, TRUE);
    UpdateWindow(control);
  }
  if (statusSelectionPane) {
    InvalidateRect(statusSelectionPane, nullptr, TRUE);
    UpdateWindow(statusSelectionPane);
  }
}

void DrawButton(const DRAWITEMSTRUCT& item) {
  const ToolButton* b = ButtonById(static_cast<int>(item.CtlID));
  if (!b) return;
  int picture = b->up;
  if (item.itemAction & ODA_DRAWENTIRE)
    picture = (item.itemState & ODS_DISABLED) ? b->disabled : b->up;
  else if (item.itemAction & ODA_SELECT)
    picture = (item.itemState & ODS_SELECTED) ? b->pressed : b->up;
  else
    return;  // a focus change draws nothing
  if (HBITMAP bitmap = ToolbarBitmap(picture)) DrawBitmapStretched(item.hDC, bitmap, item.rcItem);
}

// SendMessage returns only after the frame has handled the command, so MailSession can be tested
// right after the log-on. A session that was already open is used and left open; one opened here
// is closed after sending.
void MailCommand() {
  if (!MapiLoaded()) return;
  if (MailSession) {
    SendMessage(frameWindow, WM_COMMAND, kMailSend, 0);
    return;
  }
  SendMessage(frameWindow, WM_COMMAND, kMailLogOn, 0);
  if (!MailSession) return;  // the log-on failed or was cancelled: nothing to send or log off
  SendMessage(frameWindow, WM_COMMAND, kMailSend, 0);
  SendMessage(frameWindow, WM_COMMAND, kMailLogOff, 0);
}

void ButtonCommand(const ToolButton& b) {
  switch (b.action) {
    case Action::Frame: SendMessage(frameWindow, WM_COMMAND, b.command, 0); break;
    case Action::WithWindow:
      if (activeChild) SendMessage(frameWindow, WM_COMMAND, b.command, 0);
      break;
    case Action::Delete: DeleteFocusedSelection(); break;
    case Action::SelectAll: SelectAllCommand(b.id); break;
    case Action::Mail: MailCommand(); break;
  }
}

// A drive chosen in the selector: the active archive window (an untitled one when there is none)
// moves its directory pane there; a drive that is not ready leaves everything as it was.
void DriveChosen() {
  const LRESULT index = SendMessage(Combo(), CB_GETCURSEL, 0, 0);
  if (index < 0) return;
  const std::string row = ListRowText(Combo(), static_cast<int>(index), true);
  if (!activeChild) {
    char untitled[] = "";
    // Opening may fail or leave no active window; both end the choice here, because everything
    // below works on activeChild.
    if (OpenArchiveWindowWithDefaults(untitled, KIND_ARJ, "*.*", "*.*") == kNoArchiveWindow || !activeChild) return;
  }
  WindowSlot* slot = SlotOfWindow(activeChild);
  if (!slot || row.compare(0, 2, "[-") != 0) return;
  // Keeps the system's own drive-not-ready box from appearing while the pane tries the drive; the
  // previous mode is put back whatever the result.
  UINT errorMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  const bool moved = ChangePaneDirectory(activeChild, row) != FALSE;
  SetErrorMode(errorMode);
  // The selector already shows the refused drive, so its selection is set back to the current one.
  if (!moved) {
    SelectCurrentDriveRow();
    return;
  }
  // The letter to mark is taken from the slot's directory, not from the chosen row, so this has to
  // come after the directory change.
  if (drivebarWindow) SendMessage(drivebarWindow, KXM_MARKDRIVE, static_cast<WPARAM>(FieldText(slot->directory)[0]), 0);
  InvalidateRect(activeChild, nullptr, TRUE);
  SetFocus(slot->directoryList);
}

LRESULT ToolbarCommand(WPARAM id, LPARAM lParam) {
  if (id == CMD_TAKE_FOCUS) {
    if (Combo()) SetFocus(Combo());
  } else if (static_cast<int>(id) == kDriveComboId) {
    if (HIWORD(lParam) == CBN_SELCHANGE) DriveChosen();
  } else if (const ToolButton* b = ButtonById(static_cast<int>(id))) {
    ButtonCommand(*b);
  }
  return 0;
}

}  // namespace

// Starts as DefWindowProc so that KXTOOLBUTTONPROC has a valid procedure to call even before the
// button class's own one is stored here.
WNDPROC systemButtonProc = DefWindowProc;

HWND ToolbarControl(int position) {
  return position >= 0 && position <= kToolButtonCount ? Toolbar.control[static_cast<size_t>(position)] : 0;
}

int ToolbarStatusText(int position) {
  // Tested first because kButtons ends at index 13 and has no entry for the selector.
  if (position == kDriveComboPosition) return kDriveComboStatusText;
  return position >= 0 && position < kToolButtonCount ? kButtons[position].statusText : 0;
}

// The class test keeps out other windows with the same caption; the Delete button shares the
// class, but its text differs.
bool IsTrashCan(HWND window) {
  char name[32] = {}, text[32] = {};
  if (!window || !GetClassName(window, name, sizeof name) || strcasecmp(name, kToolButtonClass) != 0) return false;
  GetWindowText(window, text, sizeof text);
  return strcasecmp(text, kTrashCanText) == 0;
}

void DeleteFocusedSelection() {
  WindowSlot* slot = activeChild ? SlotOfWindow(activeChild) : nullptr;
  if (!slot || !slot->focusList || !IsWindow(slot->focusList)) return;
  dragMode = DragDelete;
  // LB_GETSELCOUNT gives LB_ERR, which is -1, for a single-selection list, so that case is
  // reported as nothing selected too.
  if (SendMessage(slot->focusList, LB_GETSELCOUNT, 0, 0) <= 0) {
    ShowStringMessage(activeChild, kNoSelection);
    return;
  }
  // The low word carries the source list and the high word the target, where 0 stands for none.
  SendMessage(activeChild, KXM_DROP, 0, MAKELPARAM(slot->focusList, 0));
}

// Adds the help line on pointer moves and then passes every message on, so the button keeps its
// normal press behaviour.
LRESULT CALLBACK KXTOOLBUTTONPROC(HWND button, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MOUSEMOVE)
    for (int i = 0; i <= kToolButtonCount; ++i)
      if (Toolbar.control[static_cast<size_t>(i)] == button && IsWindowVisible(button))
        ShowStatusString(ToolbarStatusText(i));
  return CallWindowProc(systemButtonProc, button, message, wParam, lParam);
}

LRESULT CALLBACK TOOLBARPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: CreateToolbar(window); return 0;
    case WM_SIZE: LayoutToolbar(window); return 0;
    case WM_PAINT: PaintToolbar(window); return 0;
    case WM_DRAWITEM: {
      const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (item.CtlType == ODT_COMBOBOX)
        DrawListRow(item);
      else
        DrawButton(item);
      return TRUE;
    }
    case WM_COMMAND: return ToolbarCommand(wParam, lParam);
    // Reached over the toolbar's bare surface, since pointer moves over a child window go to that
    // child.
    case WM_MOUSEMOVE: ShowStatusString(2000); return 0;
    case WM_DESTROY:
      if (Toolbar.comboFont) DeleteObject(Toolbar.comboFont);
      Toolbar = ToolbarState{};
      return 0;
    default: return DefWindowProc(window, message, wParam, lParam);
  }
}
