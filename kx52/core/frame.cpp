// The frame window's procedure: layout, forwarded command lines, dropped files, closing and
// destruction.
#include "kx52/core/frame.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <strings.h>
#include <string>
#include <vector>

#include "kx52/bars/bars.h"
#include "kx52/bars/status_bar.h"
#include "kx52/core/associations.h"
#include "kx52/core/busy.h"
#include "kx52/core/dispatch.h"
#include "kx52/core/file_mask.h"
#include "kx52/core/letter_case.h"
#include "kx52/core/loaded_pictures.h"
#include "kx52/core/messages.h"
#include "kx52/core/modal_dialog.h"
#include "kx52/core/paths.h"
#include "kx52/core/records.h"
#include "kx52/core/settings.h"
#include "kx52/core/texts.h"
#include "kx52/core/window_words.h"
#include "kx52/drivers/add_files.h"
#include "kx52/drivers/engine_invocation.h"
#include "kx52/drivers/other_archive.h"
#include "kx52/integration/mapi_library.h"
#include "kx52/integration/printer_settings.h"
#include "kx52/programs/new_archive.h"
#include "kx52/programs/open_file.h"
#include "kx52/windows/list_classes.h"
#include "kx52/windows/archive_window.h"
#include "platform/ctl3d.h"
#include "platform/dos.h"
#include "platform/gdi.h"
#include "platform/help.h"
#include "platform/kernel.h"
#include "platform/shell.h"
#include "platform/user.h"

FrameRecord Frame;

namespace {

// The result is 0, 1 or 2. LayoutFrame multiplies it by kBarHeight in both modes, so the client's
// place does not depend on managerMode.
int BarsShown() { return (Frame.toolbarOn ? 1 : 0) + (Frame.drivebarOn ? 1 : 0); }

// The name is noted in OpenArchiveName before the window opens. The local copy is needed because
// the opener takes a writable, terminated buffer, which a string_view does not give.
void OpenNamed(std::string_view name, int kind) {
  SetField(OpenArchiveName, name);
  std::string path(name);
  OpenArchiveWindowWithDefaults(path.data(), kind, "*.*", "*.*");
}

// Returns 0 for a file that is no archive, which DropFiles uses as its test between opening and
// adding. A ZIP program counts as a ZIP archive.
int ArchiveKindOf(std::string_view name) {
  switch (KindOfFile(name)) {
    case FileKind::ArjArchive: return KIND_ARJ;
    case FileKind::OtherArchive: return KIND_OTHER;
    case FileKind::ZipArchive:
    case FileKind::ZipProgram: return KIND_ZIP;
    default: return 0;
  }
}

// Dropped archives open in windows of their own; the other files are added to the archive of the
// archive pane they were dropped on.
void DropFiles(HWND frame, HDROP drop) {
  POINT at{};
  DragQueryPoint(drop, &at);
  // The drop point comes in client coordinates, while WindowFromPoint expects screen coordinates.
  ClientToScreen(frame, &at);
  // Looked up before the loop opens archive windows, since a new window could cover the point.
  HWND target = WindowFromPoint(at);
  SavedDirectory = CurrentDosDirectory();
  std::vector<std::string> others;
  // The index 0xFFFF asks for the number of files instead of a name.
  UINT count = DragQueryFile(drop, 0xFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    // The first call, without a buffer, gives the length without the terminator, hence the extra
    // character; the resize then trims the string to what was copied.
    std::string name(DragQueryFile(drop, i, nullptr, 0) + 1, '\0');
    name.resize(DragQueryFile(drop, i, name.data(), static_cast<UINT>(name.size())));
    if (int kind = ArchiveKindOf(name)) {
      EnterDirectoryOf(name, false);
      OpenNamed(name, kind);
    } else {
      others.push_back(std::move(name));
    }
  }
  // This frees the drop handle, so every name must have been copied by now.
  DragFinish(drop);
  char className[32] = "";
  // When only archives were dropped, the loop has done all the work and nothing is left to add.
  if (others.empty() || !target || !GetClassName(target, className, sizeof className)) return;
  HWND list = 0;
  if (strcasecmp(className, "mdiclient") == 0 || strcasecmp(className, kFrameClass) == 0) {
    // On the background the files go into a new archive, named first.
    HWND window = 0;
    if (NewArchive(frame, 0, window) != IDOK || !window) return;
    if (WindowSlot* slot = SlotOfWindow(window)) list = slot->archiveList;
  } else if (strcasecmp(className, "kxlistbox") == 0) {
    // An archive pane takes them; an untitled one is given a new archive first.
    WindowSlot* slot = SlotOfWindow(GetParent(target));
    // The class alone does not decide: a list box of the same class that is not its window's
    // archive pane takes no files.
    if (!slot || slot->archiveList != target) return;
    HWND window = 0;
    if (slot->archiveFile.empty() && NewArchive(frame, target, window) != IDOK) return;
    list = target;
  }
  if (!list || !WriteListFile(others)) return;
  EnterDirectoryOf(others.front(), false);
  AddDroppedFiles(ListKind(list), list);
  // Adding worked from the first file's directory, so the active window's own directory is made
  // current again.
  if (WindowSlot* active = activeChild ? SlotOfWindow(activeChild) : nullptr) {
    std::string directory = active->directory;
    ChangeToDirectory(directory.data());
  }
}

// The drive letter becomes a number from 0, so "c:\work" asks about drive 2. An empty path gives
// false, so an untitled archive does not keep its window from being saved.
bool RemovableDrive(std::string_view path) {
  if (path.empty()) return false;
  UINT type = GetDriveType(std::toupper(static_cast<unsigned char>(path[0])) - 'A');
  return type == 2 || type == 4 || type == 5 || type == 6;
}

// Writes one section for each open window, numbered from 1 without gaps: if the second of three
// windows is skipped for its drive, the third becomes section 2.
void SaveWindowSections() {
  // The reply carries the active child in its low word and its maximised state in the high word.
  LRESULT active = SendMessage(mdiClient, WM_MDIGETACTIVE, 0, 0);
  const bool activeMaximised = LOWORD(active) && HIWORD(active);
  // The old sections go first; otherwise those with higher numbers would survive when fewer
  // windows are open than last time.
  DeleteWindowSections();
  int n = 1;
  for (const WindowSlot& slot : WindowTable) {
    if (!slot.inUse) continue;
    std::string directory(FieldText(slot.directory)), archive(slot.archiveFile);
    if (RemovableDrive(directory) || RemovableDrive(archive)) continue;
    SavedWindow saved;
    saved.directory = directory;
    // An untitled window is saved under a placeholder name, which ReopenSavedWindows turns back
    // into an empty one.
    saved.archive = archive.empty() ? kEmptyArchiveName : archive;
    saved.minMax = IsIconic(slot.childWindow) ? "Iconic" : IsZoomed(slot.childWindow) ? "Zoomed" : "Restored";
    saved.x = slot.restoreX;
    saved.y = slot.restoreY;
    saved.width = slot.restoreWidth;
    saved.height = slot.restoreHeight;
    saved.split = slot.splitX;
    saved.dirMask = FieldText(slot.directoryMask);
    saved.archiveMask = FieldText(slot.archiveMask);
    if (slot.childWindow == LOWORD(active)) {
      saved.active = true;
      if (activeMaximised) saved.minMax = "Zoomed";
    }
    WriteWindowSection(n++, saved);
  }
}

void SaveFramePlacement(HWND frame) {
  FramePlacement placement{};
  placement.show = IsIconic(frame) ? FrameShow::Minimized : IsZoomed(frame) ? FrameShow::Maximized : FrameShow::Normal;
  // The state is read before this restore, and the rectangle after it: a minimised or maximised
  // frame would give its icon's or the full screen's rectangle instead of its normal one.
  if (placement.show != FrameShow::Normal) ShowWindow(frame, SW_RESTORE);
  RECT r;
  GetWindowRect(frame, &r);
  // The rectangle holds edges while the settings take sizes: left 100 and right 740 are saved as x
  // 100 and width 640.
  placement = {r.left, r.top, r.right - r.left, r.bottom - r.top, placement.show};
  WriteFramePlacement(placement);
}

// The message carries a pointer to a terminated string; 0 is read as an empty command line.
void ForwardedCommandLine(HWND frame, LPARAM lParam) {
  if (IsIconic(frame)) ShowWindow(frame, SW_RESTORE);
  else SetActiveWindow(frame);
  OpenCommandLine(lParam ? reinterpret_cast<const char*>(lParam) : "", true);
}

// Without an active archive window, or in Express mode, only the message pane is refreshed.
void RefreshPaneTexts() {
  if (statusMessagePane) SetWindowText(statusMessagePane, CurrentStatusText());
  if (managerMode && activeChild) {
    if (WindowSlot* slot = SlotOfWindow(activeChild))
      ShowSelectionSummary(slot->directoryBytes, static_cast<int>(slot->directoryFileCount));
    ShowArchiveSummary(static_cast<int>(ReadArchiveWord(activeChild, WW_MEMBER_COUNT)), ArchiveCompression(activeChild));
  }
}

void PaintFrame(HWND frame) {
  // No BeginPaint is called here, so the frame must be validated by hand or WM_PAINT would keep
  // coming. The drawing itself is left to the visible child windows.
  ValidateRect(frame, nullptr);
  for (HWND w : {toolbarWindow, drivebarWindow, mdiClient, activeChild, statusBar, statusMessagePane,
                 statusSelectionPane, statusModePane, statusArchivePane})
    if (w && IsWindowVisible(w)) InvalidateRect(w, nullptr, TRUE);
}

}  // namespace

void ReopenSavedWindows() {
  // Hidden so that the windows do not appear one after another; nothing in this function shows the
  // client again.
  ShowWindow(mdiClient, SW_HIDE);
  SavedDirectory = CurrentDosDirectory();
  HWND toActivate = 0;
  bool maximised = false;
  for (int n = 1; n <= kSavedWindowCount; ++n) {
    SavedWindow saved;
    if (!ReadWindowSection(n, saved)) continue;
    // Entered before the archive is looked up, so that a name without a path is found in its own
    // directory.
    ChangeToDirectory(saved.directory.data());
    std::string archive = saved.archive;  // as on disk
    // The lower-case copy serves only the searches below. They look anywhere in the name, not just
    // at its end, and the opener still gets the saved spelling.
    const std::string lower = LowerCase(archive);
    int kind = 0;
    // A read-only format first: DATA.ZIP.GZ is a gzip file.
    if (IsOtherArchiveName(archive)) kind = KIND_OTHER;
    else if (lower.find(".zip") != std::string::npos) kind = KIND_ZIP;
    else if (lower.find(".arj") != std::string::npos) kind = KIND_ARJ;
    else if (strcasecmp(saved.archive.c_str(), kEmptyArchiveName) == 0) {
      // An untitled window reopens as an empty ZIP window; with the name cleared, the file check
      // below is passed over.
      kind = KIND_ZIP;
      archive.clear();
    }
    if (!kind) continue;
    unsigned attributes = 0;
    // A nonzero result means that the archive cannot be reached, for instance because it was
    // deleted since; its section is skipped and the others still open.
    if (!archive.empty() && _dos_getfileattr(archive.c_str(), &attributes) != 0) continue;
    LONG style = 0;
    if (saved.minMax == "Iconic") style = WS_MINIMIZE;
    else if (saved.minMax == "Zoomed") {
      style = WS_MAXIMIZE;
      // One zoomed section is enough: the window activated at the end is then maximised, whichever
      // section it came from.
      maximised = true;
    }
    SetField(OpenArchiveName, archive);
    HWND window = OpenArchiveWindow(archive.data(), kind, saved.dirMask.c_str(), saved.archiveMask.c_str(),
                                    style, saved.x, saved.y, saved.width, saved.height, saved.split);
    // Failure is told by this special value and not by 0, so it must be tested before the handle
    // is used.
    if (window == kNoArchiveWindow) continue;
    if (saved.active) toActivate = window;
    if (WindowSlot* slot = SlotOfWindow(window)) {
      SetSplit(*slot, static_cast<WORD>(saved.split));
      RelayoutArchiveWindow(window);
    }
  }
  ChangeToDirectory(SavedDirectory.data());
  SendMessage(mdiClient, WM_MDIICONARRANGE, 0, 0);
  // Done when all the windows exist, so that a later opening cannot take the activation away.
  if (toActivate) SendMessage(mdiClient, maximised ? WM_MDIMAXIMIZE : WM_MDIACTIVATE, toActivate, 0);
}

// Stacks the toolbar, the drive bar, the MDI client and the status bar from top to bottom. WM_SIZE
// brings it here with the new client size.
void LayoutFrame(HWND frame, int width, int height) {
  UpdateWindow(frame);
  const int bars = BarsShown();
  // A line height of 16 gives a status bar 24 pixels high.
  const int statusHeight = Frame.lineHeight + 8;
  // A frame too low for its bars, such as a minimised one of height 0, keeps the layout it had.
  if (height < bars * kBarHeight + statusHeight) return;
  // The client is placed even while hidden (in Express mode), so that a window opened there (a
  // second start's archive) gets the default size of a client it will show in.
  if (mdiClient)
    MoveWindow(mdiClient, 0, bars * kBarHeight + 1, width, height - bars * kBarHeight - statusHeight - 1,
               IsWindowVisible(mdiClient));
  if (managerMode) {
    if (Frame.toolbarOn) MoveWindow(toolbarWindow, 0, 0, width, kBarHeight, TRUE);
    // The drive bar lies one pixel below the toolbar, or at the top when the toolbar is off.
    if (Frame.drivebarOn) MoveWindow(drivebarWindow, 0, Frame.toolbarOn ? kBarHeight + 1 : 0, width, kBarHeight, TRUE);
  }
  MoveWindow(statusBar, 0, height - statusHeight, width, statusHeight, TRUE);
  LayoutStatusPanes();
  RefreshPaneTexts();
  // Visibility is compared first, so ShowWindow is called only when the state really changes.
  const bool showToolbar = managerMode && Frame.toolbarOn;
  if (showToolbar != bool(IsWindowVisible(toolbarWindow))) ShowWindow(toolbarWindow, showToolbar ? SW_SHOW : SW_HIDE);
  if (managerMode && Frame.drivebarOn && !IsWindowVisible(drivebarWindow)) ShowWindow(drivebarWindow, SW_SHOW);
  if (!Frame.drivebarOn && IsWindowVisible(drivebarWindow)) ShowWindow(drivebarWindow, SW_HIDE);
  if (!managerMode && mdiClient && IsWindowVisible(mdiClient)) ShowWindow(mdiClient, SW_HIDE);
  ValidateRect(frame, nullptr);
}

// Opens the named archive and returns, if it has a known kind and exists. Otherwise a forwarded
// line ends silently, while at start-up the code goes on to a message for an unknown kind and to
// an untitled window.
void OpenCommandLine(std::string_view commandLine, bool forwarded) {
  SetField(CommandLineBuffer, commandLine);
  std::string name(FieldText(CommandLineBuffer));
  // A host path (the desktop and `make run` give them) is spelt as the DOS drive that holds it.
  if (!name.empty() && name[0] == '/') {
    // A path that no DOS drive holds gives an empty result and keeps its host spelling.
    std::string dos = HostPathToDos(name);
    if (!dos.empty()) name = dos;
  }
  if (!name.empty()) EnterDirectoryOf(name, forwarded);
  int kind = 0;
  // Programs are accepted only at start-up and "*.A0?" only when forwarded. A forwarded "X.A01" is
  // thus opened as ARJ, as is "X.A0", because '?' may match nothing at the end.
  if (MatchFileMask(name, "*.ZIP") || (!forwarded && MatchFileMask(name, "*.EXE"))) kind = KIND_ZIP;
  else if (MatchFileMask(name, "*.ARJ") || (forwarded && MatchFileMask(name, "*.A0?"))) kind = KIND_ARJ;
  else if (IsOtherArchiveName(name)) kind = KIND_OTHER;
  if (kind && ArchiveFileExists(frameWindow, name)) {
    OpenNamed(name, kind);
    return;
  }
  if (forwarded) return;
  if (!name.empty()) {
    if (!kind) ShowStringMessage(frameWindow, 3002);
    CommandLineBuffer.clear();
  }
  // Also after a refused name, so that the program never runs without a window.
  if (!activeChild) OpenNamed("", KIND_ZIP);
}

// The refusals come first, so a refused close has changed nothing. The order after them matters
// too: each step uses windows that a later one destroys.
bool CloseFrame(HWND frame) {
  HWND shell = FindWindow("tty", "Kestrix Command Shell");
  if (shell) {
    ShowStringMessage(frame, 3048);
    return false;
  }
  // The engine works in the temp directory, which closing removes.
  if (ArchiveOperationRunning()) {
    ShowMessage(frame, kTextCloseWhileRunning, kTextCaption, 0);
    return false;
  }
  // A mail session open at close ends first.
  if (MailSession) SendMessage(frame, WM_COMMAND, kMailLogOff, 0);
  // The sections are read from the window table and the live windows, so this must come before the
  // archive windows are destroyed.
  if (ConfirmFlags & SAVE_ARCHIVE_NAMES) SaveWindowSections();
  DestroyArchiveWindows();
  // The frame itself still exists here; the window procedure destroys it only after this function
  // returns true.
  SaveFramePlacement(frame);
  return true;
}

void DestroyFrame(HWND frame) {
  DragAcceptFiles(frame, FALSE);
  Ctl3dUnregister(Frame.instance);
  RemoveDialogHelpKey();
  std::string help = std::string(FieldText(Paths.programDirectory)) + "\\" + kTextHelpFile;
  WinHelp(frame, help.c_str(), HELP_QUIT, 0);
  // The system destroys only the menu attached to the window. The other mode's menu belongs to no
  // window and has to be destroyed by hand.
  HMENU detached = managerMode ? Frame.expressMenu : Frame.managerMenu;
  if (detached) DestroyMenu(detached);
  FreePrinterSettings();
  if (Frame.headerFont) DeleteObject(Frame.headerFont);
  if (Frame.listFont) DeleteObject(Frame.listFont);
  DeleteToolbarPictures();
  std::string temp(FieldText(Paths.tempDirectory));
  std::string host;
  // Both tests guard the removal below: it runs only for a temp directory that is set and has a
  // host path.
  if (!temp.empty() && DosPathToHost(temp, host)) {
    // The temp directory and all it holds (tmp41720 and the list files among them).
    std::error_code error;
    // With the error argument a failed removal does not throw, so the remaining clean-up still
    // runs.
    std::filesystem::remove_all(host, error);
  }
  RestoreArrowImage();
  DeleteListAndDrivePictures();
  // Ends the message loop, so it follows the release of everything the frame holds.
  PostQuitMessage(0);
}

// Cases that return 0 are finished here; those that break go on to DefFrameProc, which needs the
// client's handle for its MDI work.
LRESULT CALLBACK KX4MAINWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      CreateFrame(window, reinterpret_cast<CREATESTRUCT*>(lParam)->hInstance);
      return 0;
    case WM_CLOSE:
      if (CloseFrame(window)) DestroyWindow(window);
      return 0;
    case WM_DESTROY: DestroyFrame(window); return 0;
    case WM_COMMAND:
      // Commands not handled here must reach DefFrameProc, which activates the child windows
      // chosen from the window menu.
      if (DispatchFrameCommand(window, wParam, lParam)) return 0;
      break;
    case WM_MENUSELECT: SelectMenuItem(wParam, lParam); return 0;
    case KXM_OPENCOMMANDLINE: ForwardedCommandLine(window, lParam); return 0;
    case WM_DROPFILES: DropFiles(window, static_cast<HDROP>(wParam)); return 0;
    case WM_ACTIVATE:
      // When the frame becomes active again, the current directory is set back to that of the
      // active archive window.
      if (wParam && activeChild)
        if (WindowSlot* slot = SlotOfWindow(activeChild)) {
          std::string directory(FieldText(slot->directory));
          ChangeToDirectory(directory.data());
        }
      break;
    case WM_WININICHANGE:
      // lParam names the settings section that changed; only the one with the extensions makes the
      // table be rebuilt and both lists of each open window be redrawn.
      if (lParam && std::strcmp(reinterpret_cast<const char*>(lParam), kExtensionsSection) == 0) {
        BuildAssociationTable();
        for (const WindowSlot& slot : WindowTable)
          if (slot.inUse) {
            InvalidateRect(slot.archiveList, nullptr, TRUE);
            InvalidateRect(slot.directoryList, nullptr, TRUE);
          }
      }
      break;
    case WM_MOUSEMOVE: ShowStatusString(2000); return 0;
    case WM_KEYDOWN:
      if (wParam == VK_F1) {
        ShowContextHelp(window);
        return 0;
      }
      break;
    // This must not fall through: DefFrameProc would size the MDI client to the whole client area,
    // over the bars.
    case WM_SIZE: LayoutFrame(window, LOWORD(lParam), HIWORD(lParam)); return 0;
    case WM_MOVE: UpdateWindow(window); return 0;
    case WM_PAINT: PaintFrame(window); return 0;
    default: break;
  }
  return DefFrameProc(window, mdiClient, message, wParam, lParam);
}

bool RegisterFrameClass(HINSTANCE instance) {
  WNDCLASS wc{};
  wc.lpfnWndProc = KX4MAINWNDPROC;
  wc.hInstance = instance;
  wc.hIcon = LoadIcon(instance, "KX4");
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  // A system colour stands in for a brush handle when 1 is added to its index.
  wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszMenuName = "MANAGER";
  wc.lpszClassName = kFrameClass;
  return RegisterClass(&wc) != 0;
}
