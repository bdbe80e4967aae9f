// The archive window: creation with its five children, layout, the resize bar, painting, activation,
// focus, list notifications, close and destroy.
#include "kx52/windows/archive_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "kx52/bars/bars.h"
#include "kx52/bars/status_bar.h"
#include "kx52/catalogue/archive_catalogue.h"
#include "kx52/catalogue/rows.h"
#include "kx52/core/busy.h"
#include "kx52/core/frame.h"
#include "kx52/core/letter_case.h"
#include "kx52/core/loaded_pictures.h"
#include "kx52/core/messages.h"
#include "kx52/core/paths.h"
#include "kx52/core/records.h"
#include "kx52/core/texts.h"
#include "kx52/core/window_words.h"
#include "kx52/windows/directory_pane.h"
#include "kx52/windows/list_classes.h"
#include "kx52/windows/drag_drop.h"
#include "kx52/windows/list_control.h"
#include "kx52/windows/row_activation.h"
#include "platform/dos.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/user.h"

namespace {

constexpr int kResizeBarWidth = 5;
// Drag limits for the resize bar, in pixels from the left edge of the archive window's client
// area.
constexpr int kSplitDragMinimum = 125;
constexpr int kSplitDragMaximum = 425;
constexpr int kResizeWords = 32;
// The longest file name the host holds.
constexpr size_t kHostNameMax = 255;

// The lists keep their row texts although the rows are drawn through WM_DRAWITEM.
// LBS_NOINTEGRALHEIGHT stops them from adjusting their own height, which LayoutArchiveWindow
// already rounds to whole rows.
constexpr LONG kListStyle = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_BORDER | WS_VSCROLL | WS_HSCROLL |
                            LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT |
                            LBS_EXTENDEDSEL;
constexpr LONG kStripStyle = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | SS_LEFTNOWORDWRAP;

// The new window's path, handed from the open call to WM_CREATE.
const char* pendingPath = "";
// Read by CreateArchiveWindow while OpenArchiveWindow is still waiting in its WM_MDICREATE send.
int pendingKind = KIND_ZIP;
// The member last selected in an archive list.
std::string currentName;

void Report(const std::string& text) {
  ShowMessage(activeChild ? activeChild : frameWindow, text.c_str(), kTextCaption, MB_OK | MB_ICONEXCLAMATION);
}

// Children start with no size; LayoutArchiveWindow places them when WM_SIZE arrives. For a child
// window the menu argument carries its control id.
HWND CreateChild(HWND parent, const char* className, LONG style, int id) {
  return CreateWindow(className, "", style, 0, 0, 0, 0, parent, static_cast<HMENU>(id), Frame.instance, nullptr);
}

void PublishDirectorySummary(const WindowSlot& slot) {
  ShowSelectionSummary(slot.directoryBytes, static_cast<int>(slot.directoryFileCount));
}

void PublishArchiveSummary(HWND window) {
  ShowArchiveSummary(static_cast<int>(ReadArchiveWord(window, WW_MEMBER_COUNT)), ArchiveCompression(window));
}

// A window without an archive path gets the untitled icon whatever its kind.
const char* IconName(HWND window, const WindowSlot& slot) {
  if (FieldText(slot.archivePath).empty()) return "NOARCHIVE";
  switch (ReadArchiveWord(window, WW_KIND)) {
    case KIND_ARJ: return "ARJ";
    case KIND_OTHER: return "OTHER";
    default: return "ZIP";
  }
}

// A window still being created is not counted, because OpenArchiveWindow sets inUse after
// creation.
int SlotsInUse() {
  return static_cast<int>(std::count_if(WindowTable.begin(), WindowTable.end(), [](const WindowSlot& s) { return s.inUse; }));
}

// Reads the archive into the archive pane; false when the reader failed.
bool LoadArchive(HWND window, WindowSlot& slot, int kind) {
  // An empty path or a file that does not exist counts as success, so a window can open for an
  // archive yet to be made. An unusable name or a negative reader result returns false, which
  // makes the window's creation fail.
  const std::string& path = slot.archiveFile;
  if (path.empty()) return true;
  // Without a backslash npos + 1 wraps to 0, and the whole path is taken as the name.
  std::string name = path.substr(path.find_last_of('\\') + 1);
  std::string host;
  if (name.size() > kHostNameMax || !DosPathToHost(path, host)) {
    Report(StringMessage(3064, ""));
    return false;
  }
  if (!IsExistingFile(path)) return true;
  std::string mask(FieldText(slot.archiveMask));
  return LoadArchiveCatalogue(window, kind, path, slot.archiveList, mask) >= 0;
}

LRESULT CreateArchiveWindow(HWND window, LPARAM lParam) {
  // OpenArchiveWindow has already put the masks into the free slot it found. As inUse is still
  // unset, this lookup has to arrive at the same slot; taking slots in between would part the
  // window from its masks. Returning -1 from WM_CREATE refuses the window.
  int index = FindFreeSlot();
  if (index < 0) return -1;
  WindowSlot& slot = WindowTable[index];
  slot.childWindow = window;
  WriteArchiveWord(window, WW_SLOT, index);
  auto* create = reinterpret_cast<CREATESTRUCT*>(lParam);
  auto* mdi = static_cast<MDICREATESTRUCT*>(create->lpCreateParams);
  // The split travels from OpenArchiveWindow in the lParam of the MDI create structure.
  SetSplit(slot, static_cast<WORD>(mdi ? mdi->lParam : 0));

  slot.archiveList = CreateChild(window, "kxlistbox", kListStyle, kArchiveListId + index);
  // Just the archive list is required; the font loop further down tests the other controls for
  // null.
  if (!slot.archiveList) {
    Report(kTextNoArchiveWindow);
    return -1;
  }
  // The directory list sorts itself, while archive rows stay in the order the reader adds them.
  // Adding the slot index to the id lets MDIWNDPROC recognise list notifications by range.
  slot.directoryList = CreateChild(window, "kxlistbox", kListStyle | LBS_SORT, kDirectoryListId + index);
  slot.archiveHeader = CreateChild(window, "kxstatic", kStripStyle, kArchiveHeaderId);
  slot.directoryTitle = CreateChild(window, "kxstatic", kStripStyle, kDirectoryTitleId);
  slot.splitterBar = CreateChild(window, kResizeClass, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_BORDER, kSplitterId);
  SetListKind(slot.archiveList, pendingKind);
  SetListKind(slot.directoryList, KIND_DIRECTORY);
  SetListKind(slot.archiveHeader, pendingKind);
  SetListKind(slot.directoryTitle, KIND_DIRECTORY);
  WriteArchiveWord(window, WW_KIND, pendingKind);

  std::string directory;
  CurrentPaneDirectory(directory);
  SetField(slot.directory, directory);
  RememberDriveDirectory(slot, directory);

  std::string path = pendingPath;
  // With the pane in "C:\WORK", "A.ZIP" becomes "C:\WORK\A.ZIP"; an empty path stays empty and
  // makes an untitled window.
  if (!path.empty() && path.find('\\') == std::string::npos) path = directory + "\\" + path;
  SetSlotArchivePath(slot, path);

  HGLOBAL block = NewArchiveInfo();
  if (!block) {
    Report(StringMessage(3063, ""));
    return -1;
  }
  if (auto* info = static_cast<ArchiveInfo*>(GlobalLock(block))) {
    SetField(info->archiveName, path);
    GlobalUnlock(block);
  }
  // DestroyArchiveWindow takes the block from this word to free it.
  WriteArchiveWord(window, WW_INFO, block);
  if (!LoadArchive(window, slot, pendingKind)) return -1;

  HWND controls[] = {slot.archiveList, slot.directoryList, slot.archiveHeader, slot.directoryTitle};
  for (HWND control : controls)
    if (control) SendMessage(control, WM_SETFONT, Frame.listFont, 0);
  // An untitled window or an empty archive has no row to place the column titles.
  WidenColumns(slot.archiveList, "");
  SetWindowText(slot.directoryTitle, directory.c_str());
  return 0;
}

void RecordPlacement(HWND window) {
  WindowSlot* slot = SlotOfWindow(window);
  // The rectangle of a minimised or maximised window is skipped, so the restore fields keep the
  // last normal placement.
  if (!slot || IsIconic(window) || IsZoomed(window)) return;
  RECT r;
  GetWindowRect(window, &r);
  POINT origin{r.left, r.top};
  // An MDI child is positioned relative to the MDI client, so the screen origin is converted
  // before it is stored.
  ScreenToClient(mdiClient, &origin);
  slot->restoreX = static_cast<WORD>(origin.x);
  slot->restoreY = static_cast<WORD>(origin.y);
  slot->restoreWidth = static_cast<WORD>(r.right - r.left);
  slot->restoreHeight = static_cast<WORD>(r.bottom - r.top);
}

void LayoutArchiveWindow(HWND window, int width, int height) {
  WindowSlot* slot = SlotOfWindow(window);
  // WM_SIZE may arrive before the children exist.
  if (!slot || !slot->archiveList) return;
  // The split follows the width in the normal state alone; a minimised or maximised window is laid
  // out with the split it had.
  if (!IsIconic(window) && !IsZoomed(window)) {
    slot->splitX = static_cast<WORD>(FollowSplit(*slot, width));
    RecordPlacement(window);
  }
  const int split = slot->splitX;
  const int line = Frame.lineHeight;
  const int item = ListItemHeight();
  const int listHeight = std::max(0, (height - line - 4) / item * item);
  // The archive pane begins 6 pixels after the split, the 5 of the bar and a gap of 1: width 600
  // with split 200 leaves 394.
  const int right = std::max(0, width - split - 6);
  MoveWindow(slot->directoryList, 0, line + 4, split, listHeight, TRUE);
  MoveWindow(slot->splitterBar, split, 0, kResizeBarWidth, height, TRUE);
  MoveWindow(slot->archiveList, split + 6, line + 4, right, listHeight, TRUE);
  MoveWindow(slot->directoryTitle, 0, 0, split, line, TRUE);
  MoveWindow(slot->archiveHeader, split + 6, 0, right, line, TRUE);
}

void PaintArchiveWindow(HWND window) {
  PAINTSTRUCT ps;
  // A minimised window is drawn by the platform, with the icon WM_QUERYDRAGICON names.
  BeginPaint(window, &ps);
  // The pair validates the update region although nothing is drawn between; without it WM_PAINT
  // would keep coming. It therefore runs before the early returns.
  EndPaint(window, &ps);
  WindowSlot* slot = SlotOfWindow(window);
  if (!slot || IsIconic(window)) return;
  InvalidateRect(slot->archiveHeader, nullptr, TRUE);
  SetWindowText(slot->directoryTitle, FieldText(slot->directory).data());
  // The status bar speaks for the active window only: another window repainting (after a tile,
  // say) must not put its figures there.
  if (window != activeChild) return;
  PublishArchiveSummary(window);
  PublishDirectorySummary(*slot);
}

void Activate(HWND window, bool active) {
  WindowSlot* slot = SlotOfWindow(window);
  // The selections show whether this window is the one the commands act on.
  if (slot) {
    InvalidateRect(slot->directoryList, nullptr, FALSE);
    InvalidateRect(slot->archiveList, nullptr, FALSE);
  }
  if (!active) {
    // Cleared just when it still names this window, so a late deactivation cannot wipe out a
    // window activated in the meantime.
    if (activeChild == window) activeChild = 0;
    return;
  }
  activeChild = window;
  if (!slot) return;
  std::string directory(FieldText(slot->directory));
  // The current directory follows the active window, from a copy because the call takes a writable
  // buffer.
  ChangeToDirectory(directory.data());
  // The drive bar marks this window's drive; its pane is not listed again.
  if (drivebarWindow && !directory.empty()) SendMessage(drivebarWindow, KXM_MARKDRIVE, static_cast<WPARAM>(directory[0]), 0);
  SetWindowText(slot->directoryTitle, FieldText(slot->directory).data());
  // Activation puts the focus back on the directory pane, whichever list had it before.
  // ListNotification compares against focusList, so it is set before the focus moves.
  slot->focusList = slot->directoryList;
  SetFocus(slot->directoryList);
  PublishDirectorySummary(*slot);
  PublishArchiveSummary(window);
}

void TakeFocus(HWND window, LPARAM lParam) {
  WindowSlot* slot = SlotOfWindow(window);
  if (!slot) return;
  // A remembered list that still exists wins. Otherwise a zero high word posts WM_SETFOCUS, whose
  // handler falls back to the directory list, and a nonzero one picks the archive list if it has
  // rows.
  if (slot->focusList && IsWindow(slot->focusList)) {
    SetFocus(slot->focusList);
  } else if (HIWORD(lParam) == 0) {
    PostMessage(window, WM_SETFOCUS, 0, 0);
  } else if (SendMessage(slot->archiveList, LB_GETCOUNT, 0, 0) > 0) {
    slot->focusList = slot->archiveList;
    SetFocus(slot->archiveList);
  }
}

void ListNotification(HWND window, LPARAM lParam) {
  WindowSlot* slot = SlotOfWindow(window);
  HWND list = static_cast<HWND>(LOWORD(lParam));
  // Notifications from a list other than the focused one are dropped, so they neither change
  // currentName nor activate a row.
  if (!slot || list != slot->focusList) return;
  if (HIWORD(lParam) == LBN_SELCHANGE && list == slot->archiveList) {
    // The list allows extended selection, so the caret row stands for the member last touched;
    // with no caret row the name becomes empty.
    LRESULT current = SendMessage(list, LB_GETCARETINDEX, 0, 0);
    currentName = current >= 0 ? std::string(RowStoredName(ListRowText(list, static_cast<int>(current)))) : std::string();
  }
  if (HIWORD(lParam) == LBN_DBLCLK) ActivateRow(window, list);
}

void DestroyArchiveWindow(HWND window) {
  FreeArchiveInfo(static_cast<HGLOBAL>(ReadArchiveWord(window, WW_INFO)));
  WriteArchiveWord(window, WW_INFO, 0);
  WindowSlot* slot = SlotOfWindow(window);
  // The slot is released just when it points back at this window, so one that belongs to another
  // window stays. The pointer difference from the start of the table is the slot's index.
  if (slot && slot->childWindow == window) ReleaseSlot(static_cast<int>(slot - WindowTable.data()));
  if (activeChild == window) activeChild = 0;
}

// The resize bar's drag: the band drawn so far, in the archive window's client coordinates.
struct ResizeDrag {
  // True from button down to button up, while the bar holds the mouse capture.
  bool tracking = false;
  // True while band is inverted on the screen and must be inverted once more to vanish.
  bool drawn = false;
  RECT band{};
  RECT client{};
} drag;

// Inverting the same rectangle twice restores the pixels, so one function both draws and erases
// the band.
void InvertBand(HWND archiveWindow, const RECT& band) {
  HDC dc = GetDC(archiveWindow);
  PatBlt(dc, band.left, band.top, band.right - band.left, band.bottom - band.top, DSTINVERT);
  ReleaseDC(archiveWindow, dc);
}

LRESULT ResizeMessage(HWND bar, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND window = GetParent(bar);
  switch (message) {
    case WM_LBUTTONDOWN:
      // With the capture, moves and the button release still reach the bar when the pointer leaves
      // its 5 pixels.
      SetCapture(bar);
      GetClientRect(window, &drag.client);
      drag.tracking = true;
      drag.drawn = false;
      return 0;
    case WM_MOUSEMOVE: {
      ShowStatusString(2000);
      if (!drag.tracking) return 0;
      // The casts keep the sign: left of the bar the word 0xFFF6 has to be read as -10, not 65526.
      POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      ClientToScreen(bar, &p);
      ScreenToClient(window, &p);
      // The client area's left edge is 0, so a pointer at 90 gives 125 and one at 500 gives 425.
      int x = std::clamp<int>(p.x, drag.client.left + kSplitDragMinimum, drag.client.left + kSplitDragMaximum);
      RECT band{x, drag.client.top, x + kResizeBarWidth, drag.client.bottom};
      if (drag.drawn) InvertBand(window, drag.band);
      InvertBand(window, band);
      drag.band = band;
      drag.drawn = true;
      return 0;
    }
    case WM_LBUTTONUP: {
      if (!drag.tracking) return 0;
      ReleaseCapture();
      drag.tracking = false;
      // A click without a move has drawn no band and leaves the split alone.
      if (!drag.drawn) return 0;
      // The band is erased before the layout changes, while the pixels under it are still those it
      // inverted.
      InvertBand(window, drag.band);
      drag.drawn = false;
      RECT client;
      GetClientRect(window, &client);
      WindowSlot* slot = SlotOfWindow(window);
      // In a window too low for the panes the drag is dropped and the old split stays: with a line
      // height of 16 the client area needs at least 50 pixels.
      if (slot && drag.band.left > 25 && client.bottom >= Frame.lineHeight + 34) {
        SetSplit(*slot, drag.band.left);
        RelayoutArchiveWindow(window);
        InvalidateRect(window, nullptr, TRUE);
      }
      return 0;
    }
    case WM_MOVE: InvalidateRect(bar, nullptr, TRUE); return 0;
    default: return DefWindowProc(bar, message, wParam, lParam);
  }
}

}  // namespace

const std::string& CurrentMemberName() { return currentName; }

// The taller of a text line and the FILE bitmap, plus 2: 16 and 12 give 18. A missing bitmap
// counts as 0. Layout and WM_MEASUREITEM both ask here, so the pane height and the row height
// agree.
int ListItemHeight() {
  int bitmapHeight = 0;
  BITMAP info{};
  if (HBITMAP file = CachedBitmap("FILE"); file && GetObject(file, sizeof info, &info)) bitmapHeight = info.bmHeight;
  return std::max(Frame.lineHeight, bitmapHeight) + 2;
}

// Replays WM_SIZE with the present client size, so a changed split goes through the same layout as
// a real resize.
void RelayoutArchiveWindow(HWND window) {
  RECT client;
  GetClientRect(window, &client);
  SendMessage(window, WM_SIZE, IsZoomed(window) ? SIZE_MAXIMIZED : SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
}

// Cases that break go on to DefMDIChildProc, and those that return end here. WM_SIZE, WM_MOVE and
// WM_SETFOCUS matter to the MDI default handling, so the first two are passed on after their own
// work.
LRESULT CALLBACK MDIWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: return CreateArchiveWindow(window, lParam);
    case WM_DESTROY: DestroyArchiveWindow(window); break;
    case WM_SIZE:
      LayoutArchiveWindow(window, LOWORD(lParam), HIWORD(lParam));
      break;
    case WM_MOVE: RecordPlacement(window); break;
    case WM_SETFOCUS: {
      WindowSlot* slot = SlotOfWindow(window);
      if (!slot) break;
      // The remembered list may be unset or gone; the directory list takes its place.
      if (!slot->focusList || !IsWindow(slot->focusList)) slot->focusList = slot->directoryList;
      SetFocus(slot->focusList);
      return 0;
    }
    case WM_PAINT: PaintArchiveWindow(window); return 0;
    case WM_ERASEBKGND:
      if (IsIconic(window)) return TRUE;
      break;
    case WM_MEASUREITEM:
      reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = ListItemHeight();
      return TRUE;
    case WM_DRAWITEM: DrawListRow(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam)); return TRUE;
    case WM_QUERYDRAGICON: {
      WindowSlot* slot = SlotOfWindow(window);
      return slot ? LoadIcon(Frame.instance, IconName(window, *slot)) : 0;
    }
    case WM_KEYDOWN:
      if (wParam == VK_F1) {
        ShowContextHelp(window);
        return 0;
      }
      break;
    case WM_SYSCOMMAND:
      // The low four bits of a system command are used by the platform and are masked off before
      // comparing. The last window in use refuses to close, also when the request does not come
      // through the menu item greyed at WM_INITMENU.
      if ((wParam & 0xFFF0) == SC_CLOSE && SlotsInUse() < 2) return 0;
      break;
    case WM_INITMENU:
      EnableMenuItem(GetSystemMenu(window, FALSE), SC_CLOSE, MF_BYCOMMAND | (SlotsInUse() < 2 ? MF_GRAYED : MF_ENABLED));
      break;
    case WM_MOUSEMOVE: ShowStatusString(2000); break;
    case WM_MDIACTIVATE: Activate(window, wParam != 0); break;
    case KXM_DROP: return DropOperation(static_cast<HWND>(LOWORD(lParam)), static_cast<HWND>(HIWORD(lParam)));
    case WM_COMMAND:
      if (wParam == CMD_TAKE_FOCUS) {
        TakeFocus(window, lParam);
        return 0;
      }
      // One range covers both lists of each slot, which relies on the archive list ids lying below
      // the directory list ids.
      if (wParam >= kArchiveListId && wParam < kDirectoryListId + kMaxWindows) {
        ListNotification(window, lParam);
        return 0;
      }
      break;
    default: break;
  }
  return DefMDIChildProc(window, message, wParam, lParam);
}

LRESULT CALLBACK RESIZEWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return ResizeMessage(window, message, wParam, lParam);
}

bool RegisterArchiveWindowClass(HINSTANCE instance) {
  WNDCLASS wc{};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = MDIWNDPROC;
  wc.cbWndExtra = kArchiveWindowBytes;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = kArchiveWindowClass;
  return RegisterClass(&wc) != 0;
}

bool RegisterResizeClass(HINSTANCE instance) {
  WNDCLASS wc{};
  wc.lpfnWndProc = RESIZEWNDPROC;
  wc.cbWndExtra = kResizeWords;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(instance, "resize");
  // Without the program's own cursor the standard left-right arrow serves.
  if (!wc.hCursor) wc.hCursor = LoadCursor(0, IDC_SIZEWE);
  wc.hbrBackground = static_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kResizeClass;
  return RegisterClass(&wc) != 0;
}

// The path must be a writable, non-null string; it is emptied on success and left as it was on
// failure. After BeginBusy each way out has to call EndBusy, or the busy state would stay on.
HWND OpenArchiveWindow(char* path, int kind, const char* directoryMask, const char* archiveMask, LONG style,
                       int x, int y, int width, int height, int split) {
  if (kind != KIND_ZIP && kind != KIND_ARJ && kind != KIND_OTHER) return kNoArchiveWindow;
  BeginBusy();
  int index = FindFreeSlot();
  if (index < 0) {
    Report(StringMessage(3001, std::to_string(kMaxWindows)));
    EndBusy();
    return kNoArchiveWindow;
  }
  WindowSlot& slot = WindowTable[index];
  // Set before the window is made, because LoadArchive reads the slot's archive mask during
  // WM_CREATE.
  SetField(slot.directoryMask, directoryMask);
  SetField(slot.archiveMask, archiveMask);
  // An archive already shown in another window is refused, by comparing the exact paths. An empty
  // path skips the comparison, so several untitled windows can be open together.
  const std::string exact = ExactDosPath(path);
  for (const WindowSlot& other : WindowTable)
    if (other.inUse && *path && other.archiveFile == exact) {
      Report(StringMessage(3003, ""));
      EndBusy();
      return kNoArchiveWindow;
    }
  const std::string title = LowerCase(path);
  MDICREATESTRUCT create{kArchiveWindowClass, *path ? title.c_str() : kTextUntitled, Frame.instance, x, y, width, height, style, split};
  pendingPath = path;
  pendingKind = kind;
  // The send returns after WM_CREATE has been handled, so the pending path, which points into the
  // caller's buffer, can be dropped right after it.
  HWND window = static_cast<HWND>(SendMessage(mdiClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&create)));
  pendingPath = "";
  if (!window) {
    EndBusy();
    return kNoArchiveWindow;
  }
  SetListKind(slot.archiveHeader, kind);
  slot.childWindow = window;
  // Marks the slot as taken now that the window exists; after a failed creation it stays free for
  // the next call.
  slot.inUse = 1;
  RefreshDirectoryPane(index);
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
  *path = '\0';
  EndBusy();
  SetFocus(slot.directoryList);
  return window;
}

HWND OpenArchiveWindowWithDefaults(char* path, int kind, const char* directoryMask, const char* archiveMask) {
  return OpenArchiveWindow(path, kind, directoryMask, archiveMask, 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, 0);
}

void DestroyArchiveWindows() {
  BeginBusy();
  // WM_MDIDESTROY does not pass through the WM_SYSCOMMAND test, so the last window goes too. Slots
  // are released during the loop, but the table itself keeps its place and size.
  for (WindowSlot& slot : WindowTable)
    if (slot.inUse && slot.childWindow) SendMessage(mdiClient, WM_MDIDESTROY, slot.childWindow, 0);
  EndBusy();
}
