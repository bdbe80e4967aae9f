/*
 * Carries a drag of selected list rows from button press to drop, then runs the operation the drop
 * asks for. DragListMessage takes the list's mouse and key messages and keeps the gesture in one
 * shared state, Drag. On release, Release finds the window under the pointer and either sends
 * KXM_DROP to the source list's parent or gives another program file paths through WM_DROPFILES.
 * DropOperation handles a drop inside the program: it classifies the target, makes its checks,
 * asks for confirmation and lets RunDrop do the work. dragMode must be set before the drop, and a
 * completed DropOperation puts it back to DragCopy.
 */
#include "kx52/windows/drag_drop.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "kx52/bars/drive_bar.h"
#include "kx52/bars/status_bar.h"
#include "kx52/bars/toolbar.h"
#include "kx52/catalogue/rows.h"
#include "kx52/core/messages.h"
#include "kx52/core/records.h"
#include "kx52/core/texts.h"
#include "kx52/core/window_words.h"
#include "kx52/drivers/add_files.h"
#include "kx52/drivers/delete_members.h"
#include "kx52/drivers/extract.h"
#include "kx52/drivers/extraction_steps.h"
#include "kx52/drivers/other_commands.h"
#include "kx52/drivers/switch_settings.h"
#include "kx52/programs/new_archive.h"
#include "kx52/windows/archive_refresh.h"
#include "kx52/windows/archive_window.h"
#include "kx52/windows/confirm_delete.h"
#include "kx52/windows/directory_pane.h"
#include "kx52/windows/disk_commands.h"
#include "kx52/windows/disk_operations.h"
#include "kx52/windows/list_classes.h"
#include "kx52/windows/list_control.h"
#include "platform/dos.h"
#include "platform/shell.h"
#include "platform/user.h"

// A command drag sets this before the gesture begins; a mouse drag sets it from Shift at the
// moment of release.
int dragMode = DragCopy;

namespace {

constexpr int kStringAddRequest = 232, kStringMoveRequest = 233, kStringNoSpace = 3005;
constexpr int kStringNothingSelected = 3045, kStringNoDirectories = 3047, kStringNoMemory = 3050;
constexpr int kStringReady = 2000;
// A press at this x (0xFFF6) starts a drag at once: the command-started drag.
constexpr short kCommandDragX = -10;
// DraggedNames lists this many names before it ends the text with "...".
constexpr size_t kShownNames = 6;

// The drag in progress, one for the whole program.
struct DragState {
  // A press alone is no drag: the first mouse move while this is set starts one, so a plain click
  // still reaches the list.
  bool buttonDown = false;
  bool dragging = false;
  // Fixes the mode for the whole gesture: Release then leaves dragMode alone instead of reading
  // Shift.
  bool commandDrag = false;
  bool keyMove = false;  // Shift held: a mouse drag moves
  std::string image;     // the picture the arrow pointer carries now
  // A copy owned here and destroyed by EndDragging. ShowImage draws nothing while it is 0, because
  // the arrow could not be put back afterwards.
  HCURSOR savedArrow = 0;
};
DragState Drag;

// The numbers must agree with the KIND_ constants, since ClassifyTarget stores list and archive
// kinds in the same field.
enum TargetKind { kTargetNone = 0, kTargetDirectory = 1, kTargetZip = 2, kTargetArj = 3, kTargetTrash = 4 };

HCURSOR Arrow() { return LoadCursor(0, IDC_ARROW); }

// Empty for a null window or a failed lookup, so that a class comparison simply fails.
std::string ClassOf(HWND window) {
  char name[64] = {};
  return window && GetClassName(window, name, sizeof name) ? name : "";
}

bool IsClass(HWND window, const char* name) { return strcasecmp(ClassOf(window).c_str(), name) == 0; }
bool IsPaneList(HWND window) { return IsClass(window, "kxlistbox"); }
bool AcceptsFiles(HWND window) { return window && (GetWindowLong(window, GWL_EXSTYLE) & WS_EX_ACCEPTFILES); }

// A list box answers LB_ERR (-1) when it has no multiple selection; that counts as nothing
// selected.
int SelectionCount(HWND list) { return static_cast<int>(std::max<LRESULT>(SendMessage(list, LB_GETSELCOUNT, 0, 0), 0)); }

// The arrow pointer, and so every pointer of the program, shows `name` (a cursor resource).
void ShowImage(const char* name) {
  // Mouse moves come in floods; the cursor is touched only when the picture changes.
  if (Drag.image == name) return;
  HCURSOR image = LoadCursor(0, name);
  if (!image || !Drag.savedArrow) return;
  KxCopyCursorImage(Arrow(), image);
  SetCursor(Arrow());
  // Recorded only after success, so a picture that failed to load is tried again on the next move.
  Drag.image = name;
}

void StartDragging() {
  Drag.dragging = true;
  // The copy has to be taken before ShowImage first overwrites the arrow. A second start keeps the
  // first copy, which would otherwise be replaced by a drag picture.
  if (!Drag.savedArrow) Drag.savedArrow = CopyIcon(0, Arrow());
}

// Puts the arrow's own picture back before destroying the saved copy. Without a saved arrow it
// only resets the state.
void EndDragging() {
  if (Drag.savedArrow) {
    KxCopyCursorImage(Arrow(), Drag.savedArrow);
    DestroyCursor(Drag.savedArrow);
    SetCursor(Arrow());
  }
  // Clearing the image name matters too: a stale one would make ShowImage skip the next drag's
  // first picture.
  Drag = DragState{};
}

HWND WindowUnder(HWND list, LPARAM lParam) {
  // The captured mouse can be left of or above the list, so the halves are read as signed: 0xFFFB
  // is -5, not 65531.
  POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  ClientToScreen(list, &at);
  return WindowFromPoint(at);
}

void FollowPointer(HWND list, LPARAM lParam) {
  const int selected = SelectionCount(list);
  if (Drag.commandDrag) {
    // A command drag shows its mode's picture over every window, valid target or not.
    ShowImage(DragImageName(dragMode == DragMove, selected, true));
    return;
  }
  HWND under = WindowUnder(list, lParam);
  ShowImage(DragImageName(Drag.keyMove, selected, under && IsDropTarget(under)));
}

// The pointer's present place packed like a mouse message's lParam, for key messages, which carry
// no position.
LPARAM PointerInList(HWND list) {
  POINT at{};
  GetCursorPos(&at);
  ScreenToClient(list, &at);
  return MAKELPARAM(static_cast<WORD>(at.x), static_cast<WORD>(at.y));
}

void DropIntoProgram(HWND sourceList, HWND target, LPARAM lParam);

// The release of a drag: where it ends and what it hands the drop operation.
void Release(HWND list, LPARAM lParam) {
  // Must come before EndDragging, which clears commandDrag. GetKeyState is negative while the key
  // is down.
  if (!Drag.commandDrag) dragMode = GetKeyState(VK_SHIFT) < 0 ? DragMove : DragCopy;
  // The arrow is restored before the drop runs, so message boxes and dialogs opened by it have the
  // normal pointer.
  EndDragging();
  HWND target = WindowUnder(list, lParam);
  if (target == list || SelectionCount(list) == 0) return;
  HWND sourceWindow = GetParent(list);
  // A drop on the empty frame area first has a new archive made, then goes on as a drop on that
  // archive's list.
  if (target && target == mdiClient) {
    HWND opened = 0;
    if (NewArchive(frameWindow, 0, opened) != IDOK) return;
    WindowSlot* slot = SlotOfWindow(opened);
    target = slot ? slot->archiveList : 0;
  }
  // Tested again because the target may just have been replaced; the source window's own
  // background is no target either.
  if (!target || target == list || target == sourceWindow) return;
  if (IsPaneList(target) || DriveButtonLetter(target) || IsTrashCan(target)) {
    // The source list travels in the low word and the target in the high word, so both handles
    // must fit in 16 bits.
    SendMessage(sourceWindow, KXM_DROP, 0, MAKELPARAM(list, target));
  } else if (AcceptsFiles(target)) {
    DropIntoProgram(list, target, lParam);
  }
}

// ---- The drop operation -------------------------------------------------------------------------

struct DropTarget {
  int kind = kTargetNone;
  // Stays 0 for a drive button or the trash can, which have no pane to refresh.
  HWND list = 0;       // a pane list
  char drive = 0;      // a drive button's letter
  std::string path;    // the target directory, or the target archive
};

// Valid only for a slot that lies inside WindowTable, as the index is a pointer difference.
int SlotIndex(const WindowSlot* slot) { return static_cast<int>(slot - WindowTable.data()); }

// Fills `t` and returns false when the drop must end. It is not a pure test: a pane without an
// archive leads to NewArchive here. A null target counts as the trash can.
bool ClassifyTarget(HWND target, const WindowSlot& source, DropTarget& t) {
  if (!target || IsTrashCan(target)) {
    t.kind = kTargetTrash;
    t.path = source.directory;
    return true;
  }
  if (char letter = DriveButtonLetter(target)) {
    t.kind = kTargetDirectory;
    t.drive = letter;
    t.path = DriveDropDirectory(source, letter);
    // No directory for that drive means no drop.
    return !t.path.empty();
  }
  if (!IsPaneList(target)) return false;
  WindowSlot* slot = SlotOfWindow(GetParent(target));
  if (!slot) return false;
  t.list = target;
  t.kind = ListKind(target);
  if (t.kind == KIND_DIRECTORY) {
    t.path = slot->directory;
    return true;
  }
  if (RefuseReadOnlyKind(slot->childWindow, t.kind)) return false;
  if (slot->archivePath.empty()) {
    HWND opened = 0;
    if (NewArchive(frameWindow, target, opened) != IDOK) return false;
    // The kind is read afresh, because the one taken from the list dates from before the archive
    // was made.
    t.kind = static_cast<int>(ReadArchiveWord(slot->childWindow, WW_KIND));
  }
  t.path = slot->archiveFile.empty() ? slot->archivePath : slot->archiveFile;
  return t.kind == kTargetZip || t.kind == kTargetArj;
}

// The directory that holds a file path ("C:" for a file in a drive's root).
std::string DirectoryOf(const std::string& path) {
  size_t slash = path.find_last_of('\\');
  // The root keeps its backslash: in "C:\B.ZIP" the last one is at 2, giving "C:\", while
  // "C:\A\B.ZIP" has it at 4 and gives "C:\A".
  return slash == std::string::npos ? path : path.substr(0, slash == 2 ? 3 : slash);
}

// GetDriveType is given a drive number counted from A as 0, so "c:" asks about 2. A path without a
// drive letter is not removable.
bool IsRemovableDrive(const std::string& path) {
  return path.size() >= 2 && path[1] == ':' &&
         GetDriveType(std::toupper(static_cast<unsigned char>(path[0])) - 'A') == DRIVE_REMOVABLE;
}

// The temp directory and the target must each have room for the full amount; a free-space lookup
// that fails counts as no room.
bool EnoughSpace(const std::string& targetDirectory, uint64_t needed) {
  uint64_t tempFree = 0, targetFree = 0;
  return KxDirectoryFreeSpace(FieldText(Paths.tempDirectory), tempFree) && tempFree >= needed &&
         KxDirectoryFreeSpace(targetDirectory, targetFree) && targetFree >= needed;
}

// The selection's file rows (at most kMaxSelection are taken): their on-disk names, bytes, and
// whether a comment or a drive or directory row is among them.
struct DraggedRows {
  std::vector<std::string> names;
  uint64_t bytes = 0;
  bool comment = false, directory = false;
};

DraggedRows WalkSelection(HWND list) {
  DraggedRows rows;
  std::vector<int> selected = SelectedRows(list);
  if (selected.size() > static_cast<size_t>(kMaxSelection)) selected.resize(kMaxSelection);
  for (int index : selected) {
    std::string row = ListRowText(list, index);
    // Comment rows set the flag but add no name or bytes, so a selection of comments alone has
    // empty `names`.
    if (IsCommentRow(row)) {
      rows.comment = true;
      continue;
    }
    rows.directory = rows.directory || IsDirectoryRow(row);
    // The stored name wins over the displayed one. Directory rows are taken as well, since the
    // trash can and other programs accept them.
    rows.names.emplace_back(RowStoredName(row).empty() ? RowName(row) : RowStoredName(row));
    rows.bytes += static_cast<uint64_t>(std::max<int64_t>(RowSize(row), 0));
  }
  return rows;
}

// Whether two DOS directories are one directory of the disk, by whatever path.
bool SameDirectory(const std::string& a, const std::string& b) {
  // Compares device and inode after following links, so a linked path to the same directory is
  // recognised. A path that cannot be resolved counts as different.
  std::string hostA, hostB;
  struct stat sa, sb;
  return DosPathToHost(a, hostA) && DosPathToHost(b, hostB) && stat(hostA.c_str(), &sa) == 0 &&
         stat(hostB.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Directory to directory: the files copied or moved with progress, the target's pane shown anew.
void TransferFiles(WindowSlot& source, const DropTarget& t, const DraggedRows& rows) {
  if (SameDirectory(source.directory, t.path)) {
    ShowStringMessage(source.childWindow, 3025);
    return;
  }
  TransferWithProgress(frameWindow, source.directory, rows.names, t.path, dragMode == DragMove);
  if (t.list)
    if (WindowSlot* target = SlotOfWindow(GetParent(t.list))) RefreshDirectoryPane(SlotIndex(target));
}

// An empty result stands for an archive target, whose members go by way of the temp directory.
DragTarget ExtractionTarget(const DropTarget& t) {
  if (t.kind != kTargetDirectory) return {};
  return t.drive ? DragTarget{DragTarget::DriveButton, 0, t.drive} : DragTarget{DragTarget::DirectoryPane, t.list, 0};
}

// The archive's own kind picks the extractor, with ZIP as the default. Between archives RunDrop
// passes `move` as false even for a move, since it deletes the source members itself afterwards.
DragExtraction ExtractFrom(WindowSlot& source, const DropTarget& t, bool move) {
  DragTarget into = ExtractionTarget(t);
  int kind = static_cast<int>(ReadArchiveWord(source.childWindow, WW_KIND));
  return kind == KIND_ARJ ? ArjExtractByDrag(source.childWindow, into, move)
                          : ZipExtractByDrag(source.childWindow, into, move);
}

// The operation of the decision table; false when the trash can's delete failed.
bool RunDrop(WindowSlot& source, HWND sourceList, const DropTarget& t, const DraggedRows& rows) {
  const int sourceKind = ListKind(sourceList);
  const bool move = dragMode == DragMove;
  const AddMode addMode = move ? AddMode::Move : AddMode::Copy;
  if (t.kind == kTargetTrash)
    return sourceKind == KIND_DIRECTORY ? DeleteDirectorySelection(source.childWindow)
                                        : DeleteSelectedMembers(source.childWindow);
  if (t.kind == kTargetDirectory) {
    if (sourceKind == KIND_DIRECTORY) {
      TransferFiles(source, t, rows);
    } else {
      ExtractFrom(source, t, move);
      // Reloaded whatever the extraction returned.
      RefreshArchiveWindow(SlotIndex(&source));
      if (t.list)
        if (WindowSlot* target = SlotOfWindow(GetParent(t.list))) RefreshDirectoryPane(SlotIndex(target));
    }
    InvalidateRect(source.childWindow, nullptr, TRUE);
    return true;
  }
  // The target's kind chooses the driver; the source may be of another kind.
  auto add = t.kind == kTargetArj ? ArjAddOrMove : ZipAddOrMove;
  if (sourceKind == KIND_DIRECTORY) {
    add(sourceList, t.list, addMode);
    ShowSelectionSummary(source.directoryBytes, static_cast<int>(source.directoryFileCount));
    return true;
  }
  // Between archives the members pass through the temp directory; the source loses them only once
  // the target holds them.
  if (ExtractFrom(source, t, false) == DragExtraction::Complete && add(0, t.list, AddMode::Move) && move)
    DeleteSelectedMembers(source.childWindow);
  // Runs after a failed step too, so the pane shows what the source archive holds now.
  RefreshArchiveWindow(SlotIndex(&source));
  return true;
}

// ---- Dropping into another program --------------------------------------------------------------

// The host path of a DOS path with every link resolved; empty when it does not exist.
std::string RealHostPath(const std::string& dosPath) {
  std::string host;
  if (!DosPathToHost(dosPath, host)) return {};
  // With a null buffer realpath allocates the result, which is copied and freed here.
  char* real = realpath(host.c_str(), nullptr);
  if (!real) return {};
  std::string result(real);
  free(real);
  return result;
}

// Both paths must be resolved and `directory` not empty. The separator test keeps "/tmp/ab/x" out
// of "/tmp/a", while "/tmp/a/x" is inside; the directory itself is not.
bool Inside(const std::string& path, const std::string& directory) {
  return path.size() > directory.size() && path.compare(0, directory.size(), directory) == 0 &&
         (directory.back() == '/' || path[directory.size()] == '/');
}

void DropIntoProgram(HWND sourceList, HWND target, LPARAM lParam) {
  POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  ClientToScreen(sourceList, &at);
  // WM_NCHITTEST takes screen coordinates, so it is sent before `at` is turned into the target's
  // client coordinates for the drop.
  const BOOL nonClient = SendMessage(target, WM_NCHITTEST, 0, MAKELPARAM(at.x, at.y)) != HTCLIENT;
  if (SelectionCount(sourceList) == 0) return;
  WindowSlot* slot = SlotOfWindow(GetParent(sourceList));
  if (!slot) return;
  std::string extracted;
  // Another program can only be given paths on disk, so archive members are extracted first.
  // ExtractCommand receives just the window, hence the focus list is set to the pane dragged from.
  if (ListKind(sourceList) != KIND_DIRECTORY) {
    slot->focusList = sourceList;
    if (!ExtractCommand(slot->childWindow, &extracted)) return;
  }
  std::vector<std::string> paths = DroppedPaths(sourceList, extracted);
  if (paths.empty()) return;
  ScreenToClient(target, &at);
  HDROP drop = KxCreateDrop(paths, at, nonClient);
  if (!drop) {
    ShowStringMessage(slot->childWindow, kStringNoMemory);
    return;
  }
  // Posted, so this program does not wait for the other one; the receiver releases the handle with
  // DragFinish.
  PostMessage(target, WM_DROPFILES, static_cast<WPARAM>(drop), 0);
}

void StartCommandDrag(int mode, int request) {
  WindowSlot* slot = ActiveWindowSlot();
  if (!slot || !IsWindow(slot->focusList)) return;
  // Set before the press is sent, because the WM_LBUTTONDOWN case reads it to choose the picture.
  dragMode = mode;
  if (SelectionCount(slot->focusList) == 0) {
    ShowStringMessage(activeChild, kStringNothingSelected);
    return;
  }
  ShowStatusString(request);
  // Sent as an ordinary press with the special x, so that a command drag runs through the same
  // states as a mouse drag.
  SendMessage(slot->focusList, WM_LBUTTONDOWN, 0, MAKELPARAM(static_cast<WORD>(kCommandDragX), static_cast<WORD>(kCommandDragX)));
}

}  // namespace

const char* DragImageName(bool move, int selected, bool validTarget) {
  // An invalid target outranks mode and count.
  if (!validTarget) return "NODROP";
  if (move) return selected > 1 ? "MULTMOVE" : "FILEMOV";
  return selected > 1 ? "MULTCOPY" : "COPY";
}

const std::string& ShownDragImage() { return Drag.image; }

// Steers the pointer's picture in FollowPointer. The list being dragged from passes too, although
// Release does nothing there.
bool IsDropTarget(HWND window) {
  if (!window) return false;
  return IsTrashCan(window) || IsPaneList(window) || window == mdiClient || DriveButtonLetter(window) ||
         AcceptsFiles(window);
}

// True means the message is dealt with here; false leaves it to the list's usual handling.
bool DragListMessage(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN:
      // Without the capture, moves and the release outside the list would go to other windows.
      SetCapture(list);
      Drag.buttonDown = true;
      if (static_cast<short>(LOWORD(lParam)) == kCommandDragX) {
        StartDragging();
        // No button is really down now. The user moves to the destination, presses (swallowed
        // below) and releases, and that release performs the drop.
        Drag.commandDrag = true;
        Drag.keyMove = dragMode == DragMove;
        ShowImage(DragImageName(Drag.keyMove, SelectionCount(list), true));
        return true;
      }
      // A command drag waits for this press on its destination; the selection stays as it is.
      if (Drag.commandDrag) return true;
      Drag.keyMove = GetKeyState(VK_SHIFT) < 0;
      return false;
    case WM_MOUSEMOVE:
      // A command drag keeps its request in the status bar until the drop.
      if (!Drag.commandDrag) ShowStatusString(kStringReady);
      if (Drag.buttonDown && !Drag.dragging) StartDragging();
      if (Drag.dragging) FollowPointer(list, lParam);
      return true;
    case WM_KEYDOWN:
    case WM_KEYUP:
      if (!Drag.dragging) return false;
      if (message == WM_KEYDOWN && wParam == VK_ESCAPE) {
        ReleaseCapture();  // which ends the drag
        return true;
      }
      // Affects only the picture: a mouse drag's real mode is read from the keyboard in Release.
      if (message == WM_KEYDOWN) Drag.keyMove = wParam == VK_SHIFT;
      else if (wParam == VK_SHIFT) Drag.keyMove = false;
      // Changes the picture at once, without waiting for the mouse to move.
      SendMessage(list, WM_MOUSEMOVE, 0, PointerInList(list));
      return true;
    case WM_LBUTTONUP: {
      // Kept aside because the flag is cleared next, and it alone tells a drop from a click.
      const bool dragging = Drag.dragging;
      // Releasing the capture here is the drag's own end, not a lost capture.
      Drag.buttonDown = Drag.dragging = false;
      // This brings WM_CAPTURECHANGED straight back here. With both flags already false that case
      // leaves commandDrag and the saved arrow for Release to use.
      if (GetCapture() == list) ReleaseCapture();
      if (!dragging) return false;
      Release(list, lParam);
      return true;
    }
    case WM_CAPTURECHANGED:
      // Another window took the capture, or it went with Escape, a message box or the window's
      // deactivation: the drag ends where it is, with the arrow back and nothing dropped.
      if (Drag.buttonDown || Drag.dragging) {
        if (Drag.commandDrag) ShowStatusString(kStringReady);
        EndDragging();
        dragMode = DragCopy;
      }
      return false;
    default: return false;
  }
}

// Returns 1 only when the operation ran to its end; a refusal, a cancelled confirmation or a
// failed delete gives 0. The checks stand before RunDrop so that a refused drop transfers and
// deletes nothing.
LRESULT DropOperation(HWND sourceList, HWND target) {
  WindowSlot* source = IsWindow(sourceList) ? SlotOfWindow(GetParent(sourceList)) : nullptr;
  if (!activeChild || !source) return 0;
  DropTarget t;
  if (!ClassifyTarget(target, *source, t)) return 0;
  const int sourceKind = ListKind(sourceList);
  // A read-only archive can lose no member, so a move out of one is refused before anything is copied.
  if (sourceKind == KIND_OTHER && dragMode == DragMove && t.kind != kTargetTrash) {
    ShowMessage(source->childWindow, kTextReadOnlyNoMove, kTextCaption, MB_OK | MB_ICONEXCLAMATION);
    return 0;
  }
  DraggedRows rows = WalkSelection(sourceList);
  // Only pane-to-pane transfers refuse directories, as they work file by file; the trash can takes
  // whole trees.
  if (t.kind == kTargetDirectory && sourceKind == KIND_DIRECTORY && rows.directory) {
    ShowStringMessage(source->childWindow, kStringNoDirectories);
    return 0;
  }
  if (rows.names.empty()) return 0;
  uint64_t needed = rows.bytes;
  std::string targetDirectory = t.kind == kTargetZip || t.kind == kTargetArj ? DirectoryOf(t.path) : t.path;
  if (t.kind == kTargetZip || t.kind == kTargetArj) {
    WindowSlot* targetSlot = SlotOfWindow(GetParent(t.list));
    // Room for the dragged bytes plus twice the present archive: 100,000 bytes into an archive of
    // 400,000 need 900,000.
    needed += 2 * static_cast<uint64_t>(std::max<int64_t>(ReadArchiveWord(targetSlot->childWindow, WW_ARCHIVE_BYTES), 0));
  }
  if (t.kind != kTargetTrash) {
    // With multi-volume support on, an archive on a removable drive skips the space check
    // altogether.
    const bool exempt = t.kind != kTargetDirectory && Switches.multiVolumeSupport && IsRemovableDrive(t.path);
    if (!exempt && !EnoughSpace(targetDirectory, needed)) {
      ShowStringMessage(source->childWindow, kStringNoSpace);
      return 0;
    }
  }
  if (rows.comment && t.kind != kTargetDirectory) {
    ShowMessage(source->childWindow, t.kind == kTargetTrash ? kTextNoCommentDelete : kTextNoCommentDrag, kTextCaption,
                MB_ICONEXCLAMATION);
    return 0;
  }
  // The trash can is left out because its delete routines ask for themselves.
  if (t.kind != kTargetTrash && (ConfirmFlags & CONFIRM_DRAG_N_DROP)) {
    std::string shown = t.path.empty() ? std::string(kTextUntitledArchive) : t.path;
    if (!ConfirmDrag(frameWindow, sourceList, shown)) return 0;
  }
  if (t.kind == kTargetTrash && SelectionCount(source->focusList) == 0) return 0;
  if (!RunDrop(*source, sourceList, t, rows)) return 0;
  if (t.kind != kTargetTrash && t.kind != kTargetDirectory)
    if (WindowSlot* targetSlot = SlotOfWindow(GetParent(t.list))) InvalidateRect(targetSlot->childWindow, nullptr, TRUE);
  // The mode lasts for one operation, so the next drop starts as a copy.
  dragMode = DragCopy;
  if (WindowSlot* active = ActiveWindowSlot()) RefreshDirectoryPane(SlotIndex(active));
  return 1;
}

std::string DraggedNames(HWND sourceList) {
  std::vector<int> selected = SelectedRows(sourceList);
  std::string names;
  size_t shown = 0;
  for (int index : selected) {
    if (shown == kShownNames) break;
    std::string row = ListRowText(sourceList, index);
    if (IsCommentRow(row)) continue;
    names.append(RowName(row)).append(" ");
    ++shown;
  }
  // Eight selected files give six names followed by "...".
  if (selected.size() > kShownNames) names += "...";
  return names;
}

bool ConfirmDrag(HWND owner, HWND sourceList, const std::string& target) {
  if (AskMouseAction(owner, dragMode == DragMove, DraggedNames(sourceList), target) == AnswerYes) return true;
  // Tells code outside this call that the user backed out; any answer but Yes sets it.
  dialogCancelled = 1;
  return false;
}

// Directory rows become paths in the pane's directory; archive members become paths below
// `extracted`. Rows that cannot be handed over are left out, so the result may be empty.
std::vector<std::string> DroppedPaths(HWND sourceList, const std::string& extracted) {
  std::vector<std::string> paths;
  WindowSlot* slot = SlotOfWindow(GetParent(sourceList));
  if (!slot) return paths;
  if (ListKind(sourceList) == KIND_DIRECTORY) {
    for (const std::string& name : WalkSelection(sourceList).names) {
      std::string_view bare = name;
      if (bare.size() > 1 && bare.front() == '[') {
        if (bare[1] == '-' || bare == "[..]") continue;  // drives and the parent are no files
        // Takes off the brackets of a directory row: "[DOCS]" has six characters, and the middle
        // four remain.
        bare = bare.substr(1, bare.size() - 2);
      }
      paths.push_back(JoinDosPath(slot->directory, bare));
    }
    return paths;
  }
  const std::string root = RealHostPath(extracted);
  if (root.empty()) return paths;
  for (const std::string& member : SelectedMemberNames(sourceList)) {
    // restoreSubdirs is passed because it decides whether the copy lies in a subdirectory or
    // directly in `extracted`.
    std::string path;
    if (!MemberCopyPath(extracted, member, Switches.restoreSubdirs, path)) continue;
    std::string host = RealHostPath(path);
    // Only what the extraction wrote inside its directory, spelt as on disk; a name or a link that
    // leads out of it is not handed over.
    if (!host.empty() && Inside(host, root)) paths.push_back(HostPathToDos(host));
  }
  return paths;
}

// The window argument is ignored in both commands: the drag starts from the active window's focus
// list.
void AddByDragCommand(HWND) { StartCommandDrag(DragCopy, kStringAddRequest); }
void MoveByDragCommand(HWND) { StartCommandDrag(DragMove, kStringMoveRequest); }

void DeleteKeyCommand(HWND) { DeleteFocusedSelection(); }
