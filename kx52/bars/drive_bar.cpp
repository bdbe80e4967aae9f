/*
 * Runs a row of child buttons, one for a drive, and turns clicks and keys on them into a change of
 * the current drive and of the active window's directory. Creating the bar fills the shared button
 * list and then marks the current drive, so that order matters. A button keeps its letter,
 * picture, pressed and marked state in its window words, while the bar's own word holds the marked
 * button's handle. A button reports to its parent with WM_COMMAND, the letter coded in the
 * command, and the bar then changes the drive and moves the mark. Questions to the system about
 * drives run with its critical-error boxes switched off.
 */
#include "kx52/bars/drive_bar.h"

#include <algorithm>
#include <array>
#include <strings.h>

#include <cctype>

#include "kx52/bars/bars.h"
#include "kx52/bars/status_bar.h"
#include "kx52/core/frame.h"
#include "kx52/core/loaded_pictures.h"
#include "kx52/core/paths.h"
#include "kx52/core/pictures.h"
#include "kx52/core/records.h"
#include "kx52/core/window_words.h"
#include "kx52/windows/archive_window.h"
#include "kx52/windows/directory_pane.h"
#include "platform/dos.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/user.h"

namespace {

// Button words.
constexpr int kWordPicture = 4;
constexpr int kWordLetter = 8;
constexpr int kWordPressed = 12;
constexpr int kWordMarked = 16;
// The last word starts at byte 16 and takes 4 bytes, so the class must reserve 20. A further word
// means raising this too.
constexpr int kButtonWords = 20;
// Drive bar word: the marked button.
constexpr int kWordMarkedButton = 0;

constexpr int kMaxDrives = 26;
// Button painting: the gap between picture and letter, and the right-hand columns kept for the
// focus rectangle and the mark frame.
constexpr int kLetterGap = 4;
constexpr int kEdgeColumns = 3;

// The buttons in creation order; they live as long as the bar.
struct DriveButtons {
  // Entries below count are live handles without gaps; the rest stay 0.
  std::array<HWND, kMaxDrives> button{};
  int count = 0;
};
// One list for the process, so it serves a single bar at a time. WM_CREATE starts it afresh and
// WM_DESTROY empties it.
DriveButtons Buttons;

// The cast matters because toupper is undefined for negative values other than EOF, which a plain
// char above 127 can be.
char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

char LetterOf(HWND button) { return static_cast<char>(GetWindowLong(button, kWordLetter)); }

// Keeps the system's critical-error boxes away while a drive is asked.
class QuietErrors {
 public:
  // SetErrorMode returns the previous mode, which the destructor puts back. Nested objects
  // therefore unwind correctly, as when CreateButtons reaches DriveClass.
  QuietErrors() : saved_(SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX)) {}
  ~QuietErrors() { SetErrorMode(saved_); }
  // A copy would restore the saved mode a second time, possibly after someone else had changed it.
  QuietErrors(const QuietErrors&) = delete;
  QuietErrors& operator=(const QuietErrors&) = delete;

 private:
  UINT saved_;
};

// The drive counts from 1 here. Dots go first because a label can be split like an 8.3 name:
// "MS-RAMDR.IVE" becomes "MS-RAMDRIVE" and matches.
bool LabelNamesRamDrive(unsigned drive) {
  std::string label = KxVolumeLabel(drive);
  label.erase(std::remove(label.begin(), label.end(), '.'), label.end());
  std::transform(label.begin(), label.end(), label.begin(), Upper);
  return label.find("RAMDRIVE") != std::string::npos || label.find("RAMDISK") != std::string::npos;
}

void CreateButtons(HWND bar) {
  QuietErrors quiet;
  Buttons = DriveButtons{};
  HINSTANCE instance = static_cast<HINSTANCE>(GetWindowWord(bar, GWW_HINSTANCE));
  for (const KxDrive& drive : KxDrives()) {
    if (Buttons.count == kMaxDrives) break;
    const int k = Buttons.count;
    const char text[2] = {drive.letter, 0};
    // The third button (k = 2) gets x = 90 and id 102, leaving 5 pixels between neighbours. The
    // height lasts only until LayoutButtons fits it to the bar.
    HWND button = CreateWindow(kDriveButtonClass, text, WS_CHILD | WS_VISIBLE, kDriveButtonPitch * k, 2,
                               kDriveButtonWidth, kDriveButtonHeight, bar,
                               static_cast<HMENU>(kFirstDriveButtonId + k), instance, nullptr);
    // A failed button does not raise the count, so the next drive takes its place and id and the
    // row has no hole.
    if (!button) continue;
    SetWindowLong(button, kWordLetter, drive.letter);
    // The kind is worked out once, here, because asking a network drive can be slow; painting just
    // reads the word.
    SetWindowLong(button, kWordPicture, DrivePictureKind(drive.letter));
    Buttons.button[static_cast<size_t>(Buttons.count++)] = button;
  }
}

void Mark(HWND bar, char letter) {
  HWND button = DriveButtonOf(bar, letter);
  // A letter without a button leaves the present mark as it was.
  if (!button) return;
  HWND old = static_cast<HWND>(GetWindowLong(bar, kWordMarkedButton));
  // The old button is told to drop its frame before the new one is recorded. IsWindow guards
  // against a stored handle whose window is gone.
  if (old && old != button && IsWindow(old)) SendMessage(old, KXM_MARKDRIVE, 0, 0);
  SetWindowLong(bar, kWordMarkedButton, static_cast<LONG>(button));
  SendMessage(button, KXM_MARKDRIVE, 1, 0);
}

// _getdrive counts from 1, so 3 gives 'C'.
char CurrentDriveLetter() { return static_cast<char>('A' + _getdrive() - 1); }

// The command of a drive: the drive becomes current and the active window's pane moves there
// (listed again when a button asked). A drive that cannot be read leaves the window's drive
// current and marked.
void DriveCommand(HWND bar, char letter, bool fromButton) {
  // BarCommand lets 126 through, which is 91 or '[' after the offset; this test stops it.
  if (letter < 'A' || letter > 'Z') return;
  QuietErrors quiet;
  WindowSlot* slot = activeChild ? SlotOfWindow(activeChild) : nullptr;
  if (slot && fromButton) {
    // The drive is passed in the form a list box shows it, for example "[-c-]" for C.
    const char row[] = {'[', '-', static_cast<char>(std::tolower(static_cast<unsigned char>(letter))), '-', ']', 0};
    ChangePaneDirectory(activeChild, row);
    // The mark follows the directory the pane holds afterwards, not the letter asked for, so a
    // refused drive does not get marked.
    std::string_view now = FieldText(slot->directory);
    if (!now.empty()) Mark(bar, Upper(now[0]));
    InvalidateRect(activeChild, nullptr, TRUE);
    return;
  }
  // _chdrive also counts from 1 and returns nonzero on failure; leaving here keeps the old mark.
  if (_chdrive(letter - 'A' + 1) != 0) return;
  if (slot) {
    // Without a button behind the command the pane is not moved: only the process's current
    // directory follows what the window remembers for this drive.
    std::string remembered(DriveDirectory(*slot, letter));
    if (!remembered.empty()) _chdir(remembered.c_str());
  }
  Mark(bar, letter);
}

void MoveFocus(HWND bar, char letter, WPARAM key) {
  HWND button = DriveButtonOf(bar, letter);
  auto at = std::find(Buttons.button.begin(), Buttons.button.begin() + Buttons.count, button);
  if (!button || at == Buttons.button.begin() + Buttons.count) return;
  // The arrows stop at the ends of the bar.
  if (key == VK_RIGHT && at + 1 < Buttons.button.begin() + Buttons.count) SetFocus(*(at + 1));
  if (key == VK_LEFT && at > Buttons.button.begin()) SetFocus(*(at - 1));
}

void TakeFocus(HWND bar) {
  if (Buttons.count == 0) return;
  // With no active window, or no button for the current drive, the first button takes the focus.
  HWND button = activeChild ? DriveButtonOf(bar, CurrentDriveLetter()) : 0;
  SetFocus(button ? button : Buttons.button[0]);
}

void LayoutButtons(HWND bar) {
  RECT client;
  GetClientRect(bar, &client);
  for (int k = 0; k < Buttons.count; ++k) {
    HWND button = Buttons.button[static_cast<size_t>(k)];
    RECT place;
    GetWindowRect(button, &place);
    // GetWindowRect gives screen coordinates but MoveWindow wants the parent's, hence the
    // conversion. Only x is kept from it; the height follows the bar, so a client height of 24
    // gives buttons 18 high.
    POINT origin{place.left, place.top};
    ScreenToClient(bar, &origin);
    MoveWindow(button, origin.x, 2, place.right - place.left, client.bottom - 6, TRUE);
  }
}

void PaintBar(HWND bar) {
  PAINTSTRUCT ps;
  // The empty paint pair validates the bar; without it Windows would keep sending WM_PAINT.
  BeginPaint(bar, &ps);
  EndPaint(bar, &ps);
  for (int k = 0; k < Buttons.count; ++k) {
    HWND button = Buttons.button[static_cast<size_t>(k)];
    InvalidateRect(button, nullptr, FALSE);
    UpdateWindow(button);
  }
}

LRESULT BarCommand(HWND bar, WPARAM command, LPARAM lParam) {
  if (command >= CMD_FIRST_DRIVE && command <= CMD_LAST_DRIVE) {
    // Drive C arrives as 67 + 35 = 102. A nonzero lParam is the sending button's handle and
    // selects the path that moves the pane.
    DriveCommand(bar, static_cast<char>(command - kDriveCommandOffset), lParam != 0);
  } else if (command == CMD_TAKE_FOCUS) {
    TakeFocus(bar);
  } else if (command == CMD_NEXT_DRIVE) {
    MoveFocus(bar, static_cast<char>(LOWORD(lParam)), HIWORD(lParam));
  }
  return 0;
}

// ---- The buttons ----------------------------------------------------------------------------------

void DrawMarkFrame(HWND button, HDC dc) {
  // PaintButton fills the face first, so a repaint with no active window shows no frame.
  if (!activeChild) return;
  RECT client;
  GetClientRect(button, &client);
  RECT edge{1, 1, client.right - 1, client.bottom - 1};
  // Drawing in the face colour wipes out an earlier highlight, which lets a mark be removed
  // without repainting the button.
  HBRUSH brush = GetSysColorBrush(GetWindowLong(button, kWordMarked) ? COLOR_HIGHLIGHT : COLOR_BTNFACE);
  FrameRect(dc, &edge, brush);
}

void PaintButton(HWND button) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(button, &ps);
  RECT client;
  GetClientRect(button, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  HFONT font = Frame.listFont;
  HGDIOBJ oldFont = font ? SelectObject(dc, font) : 0;
  // Room for the widest letter ("m" or "w"), 4 pixels right of the picture and clear of the
  // focus rectangle and the mark frame (the button's last three columns).
  int letterRoom = 0;
  for (const char* wide : {"m", "w"}) {
    SIZE extent{};
    GetTextExtentPoint(dc, wide, 1, &extent);
    letterRoom = std::max(letterRoom, static_cast<int>(extent.cx));
  }
  // In a client 40 wide with a widest letter of 9, the picture ends at 40 - 4 - 9 - 3 = 24. The
  // letter then starts at 28 and has until 37.
  RECT picture{3, 3, client.right - kLetterGap - letterRoom - kEdgeColumns, client.bottom - 3};
  if (HBITMAP bitmap = CachedBitmap(DrivePictureName(static_cast<int>(GetWindowLong(button, kWordPicture)))))
    DrawBitmapStretched(dc, bitmap, picture);
  const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(LetterOf(button))));
  SIZE size{};
  GetTextExtentPoint(dc, &letter, 1, &size);
  TextOut(dc, picture.right + kLetterGap, (client.bottom - size.cy) / 2, &letter, 1);
  DrawMarkFrame(button, dc);
  // The focus rectangle is drawn by XOR, so it needs the freshly filled surface beneath it;
  // drawing it twice would erase it.
  if (GetFocus() == button) {
    RECT focus{2, 2, client.right - 2, client.bottom - 2};
    DrawFocusRect(dc, &focus);
  }
  if (oldFont) SelectObject(dc, oldFont);
  EndPaint(button, &ps);
}

void SendDriveCommand(HWND button) {
  // Sent rather than posted, so the drive has been handled when this returns. The handle in lParam
  // tells the bar that a button asked.
  SendMessage(GetParent(button), WM_COMMAND, static_cast<WPARAM>(LetterOf(button) + kDriveCommandOffset),
              static_cast<LPARAM>(button));
}

// Enter: a new untitled archive window on the drive, in the directory the active window
// remembers for it; then the drive's command, as a click.
void OpenWindowOnDrive(HWND button) {
  const char letter = LetterOf(button);
  {
    // The inner block restores the error mode before any window is opened.
    QuietErrors quiet;
    if (_chdrive(letter - 'A' + 1) != 0) return;
  }
  if (WindowSlot* slot = activeChild ? SlotOfWindow(activeChild) : nullptr) {
    std::string remembered(DriveDirectory(*slot, letter));
    if (!remembered.empty()) _chdir(remembered.c_str());
  }
  char untitled[] = "";
  // When no window could be opened the drive command is left out, though the current drive has
  // already changed.
  if (OpenArchiveWindowWithDefaults(untitled, KIND_ZIP, "*.*", "*.*") == kNoArchiveWindow) return;
  SendDriveCommand(button);
}

void ButtonKey(HWND button, WPARAM key) {
  switch (key) {
    case VK_TAB:
      // Shift+Tab goes back to the toolbar if that is visible. Otherwise it acts like Tab and goes
      // to the active window.
      if (GetKeyState(VK_SHIFT) < 0 && toolbarWindow && IsWindowVisible(toolbarWindow))
        PostMessage(toolbarWindow, WM_COMMAND, CMD_TAKE_FOCUS, 0);
      else if (activeChild)
        PostMessage(activeChild, WM_COMMAND, CMD_TAKE_FOCUS, 0);
      break;
    case VK_SPACE: SendDriveCommand(button); break;
    case VK_RETURN: OpenWindowOnDrive(button); break;
    case VK_LEFT:
    case VK_RIGHT:
      // The letter travels in the low word and the key in the high word, as BarCommand unpacks
      // them for MoveFocus.
      SendMessage(GetParent(button), WM_COMMAND, CMD_NEXT_DRIVE, MAKELPARAM(LetterOf(button), key));
      break;
    default: break;
  }
}

bool Inside(HWND button, LPARAM lParam) {
  RECT client;
  GetClientRect(button, &client);
  // Under capture the mouse can be left of or above the button. The casts keep the sign: 65535
  // becomes -1, which is outside.
  POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  return PtInRect(&client, p) != 0;
}

}  // namespace

int DriveClass(int drive) {
  // The -1 matches no case in DrivePictureKind, which then falls back to the hard disk.
  if (drive > 25) return -1;
  QuietErrors quiet;
  return static_cast<int>(GetDriveType(drive));
}

DrivePicture DrivePictureKind(char letter) {
  const int drive = Upper(letter) - 'A';
  switch (DriveClass(drive)) {
    // Only A and B count as floppies; a removable drive from C up gets the hard disk picture.
    case DRIVE_REMOVABLE: return drive < 2 ? kPictureFloppy : kPictureHardDisk;
    case DRIVE_REMOTE: {
      std::string remote;
      return DriveConnection(letter, remote) == WN_NET_ERROR ? kPictureNetworkDown : kPictureNetwork;
    }
    case DRIVE_CDROM: return kPictureCdRom;
    case DRIVE_RAMDISK:
      // KxVolumeLabel is given drive + 1, as A is 0 here but 1 there.
      return LabelNamesRamDrive(static_cast<unsigned>(drive + 1)) ? kPictureRamDrive : kPictureHardDisk;
    default: return kPictureHardDisk;
  }
}

const char* DrivePictureName(int kind) {
  switch (kind) {
    case kPictureFloppy: return "FLOPPY";
    case kPictureNetwork: return "NETDRV";
    case kPictureCdRom: return "CDROM";
    case kPictureRamDrive: return "RAMDRIVE";
    case kPictureNetworkDown: return "NETDISABLED";
    default: return "HARDDRIVE";
  }
}

HWND DriveButtonOf(HWND drivebar, char letter) {
  if (!drivebar) return 0;
  for (int k = 0; k < Buttons.count; ++k) {
    HWND button = Buttons.button[static_cast<size_t>(k)];
    // Letters are compared with the stored word in upper case, and a button under another parent
    // is passed over.
    if (GetParent(button) == drivebar && LetterOf(button) == Upper(letter)) return button;
  }
  return 0;
}

char DriveButtonLetter(HWND window) {
  char name[32] = {};
  // The class is checked before the letter word is read, since another class need not have extra
  // bytes at that offset.
  if (!window || !GetClassName(window, name, sizeof name) || strcasecmp(name, kDriveButtonClass) != 0) return 0;
  return LetterOf(window);
}

std::string DriveDropDirectory(const WindowSlot& source, char letter) {
  std::string remembered(DriveDirectory(source, Upper(letter)));
  if (!remembered.empty()) return remembered;
  QuietErrors quiet;
  return CurrentDosDirectory(letter);
}

LRESULT CALLBACK DRIVEBARWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      CreateButtons(window);
      // Needs the buttons just created, as Mark looks the letter up among them.
      Mark(window, CurrentDriveLetter());
      return 0;
    case WM_DESTROY: Buttons = DriveButtons{}; return 0;
    case WM_SIZE: LayoutButtons(window); return 0;
    case WM_PAINT: PaintBar(window); return 0;
    case WM_MOVE: InvalidateRect(window, nullptr, FALSE); return 0;
    case WM_MOUSEMOVE: ShowStatusString(2000); return 0;
    case WM_COMMAND: return BarCommand(window, wParam, lParam);
    case KXM_MARKDRIVE: Mark(window, static_cast<char>(wParam)); return 0;
    default: return DefWindowProc(window, message, wParam, lParam);
  }
}

LRESULT CALLBACK KXBUTTONWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: PaintButton(window); return 0;
    // Reports the background as erased, because PaintButton fills the whole client area itself;
    // this avoids flicker.
    case WM_ERASEBKGND: return 1;
    case KXM_MARKDRIVE: {
      // The word is set before drawing because DrawMarkFrame picks its colour from it.
      SetWindowLong(window, kWordMarked, wParam ? 1 : 0);
      HDC dc = GetDC(window);
      DrawMarkFrame(window, dc);
      ReleaseDC(window, dc);
      return 0;
    }
    case KXM_DROP:
      // A drop on the button is the source window's drop with this button as the target.
      return activeChild ? SendMessage(activeChild, KXM_DROP, wParam, lParam) : 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: InvalidateRect(window, nullptr, FALSE); return 0;
    case WM_LBUTTONDOWN:
      // Capture brings later moves and the release here even when the mouse has left the button.
      SetCapture(window);
      SetWindowLong(window, kWordPressed, 1);
      return 0;
    case WM_MOUSEMOVE:
      // Leaving the button cancels the press for good: coming back does not set the word again, so
      // the release is no click.
      if (!Inside(window, lParam)) SetWindowLong(window, kWordPressed, 0);
      if (GetWindowLong(window, kWordPressed)) ShowStatusString(2000);
      return 0;
    case WM_LBUTTONUP: {
      // Worked out before ReleaseCapture, since it depends on who holds the capture. The pressed
      // word is also cleared before the command runs.
      const bool click = GetCapture() == window && GetWindowLong(window, kWordPressed) && Inside(window, lParam);
      if (GetCapture() == window) ReleaseCapture();
      SetWindowLong(window, kWordPressed, 0);
      if (click) SendDriveCommand(window);
      return 0;
    }
    // Asks a dialog manager to leave Tab, Enter and the arrows to the button, which ButtonKey
    // relies on.
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS;
    case WM_KEYUP: ButtonKey(window, wParam); return 0;
    default: return DefWindowProc(window, message, wParam, lParam);
  }
}

bool RegisterDriveButtonClass(HINSTANCE instance) {
  WNDCLASS wc{};
  wc.lpfnWndProc = KXBUTTONWNDPROC;
  wc.cbWndExtra = kButtonWords;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.lpszClassName = kDriveButtonClass;
  return RegisterClass(&wc) != 0;
}
