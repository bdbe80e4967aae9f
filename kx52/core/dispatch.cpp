// WM_COMMAND and WM_MENUSELECT of the frame, and the switch between Manager and Express mode.
#include "kx52/core/dispatch.h"

#include <cstdio>
#include <string>

#include "kx52/bars/bars.h"
#include "kx52/bars/status_bar.h"
#include "kx52/catalogue/file_statistics.h"
#include "kx52/catalogue/totals.h"
#include "kx52/core/command_table.h"
#include "kx52/core/frame.h"
#include "kx52/core/messages.h"
#include "kx52/core/records.h"
#include "kx52/core/settings.h"
#include "kx52/core/texts.h"
#include "kx52/core/window_words.h"
#include "kx52/drivers/switch_settings.h"
#include "kx52/options/menu_entry_runner.h"
#include "kx52/programs/open_dialog.h"
#include "kx52/windows/archive_refresh.h"
#include "kx52/windows/archive_window.h"
#include "kx52/windows/directory_pane.h"
#include "platform/help.h"
#include "platform/user.h"

namespace {

// Positions of the Manager menu's submenus, one more while an archive window is maximised.
constexpr int kMacrosPosition = 4;
constexpr int kApplicationsPosition = 7;
// The submenu handed to the MDI client as its window menu, where the client lists the open
// children.
constexpr int kManagerWindowPosition = 8;
// One setting has a number in each mode's menu, so Toggle has to keep both check marks in step.
constexpr UINT kArchiveProgressManager = 1019;
constexpr UINT kArchiveProgressExpress = 4040;

// Apart from CMD_TILE, a number needs a row in the command table to get as far as the switch in
// DispatchFrameCommand, and that row must yield no handler.
enum Command : WPARAM {
  CMD_EXIT = 906,
  CMD_CASCADE = 954,
  CMD_TILE = 955,
  CMD_ARRANGE = 956,
  CMD_TOOLBAR = 970,
  CMD_DRIVEBAR = 1005,
  CMD_NEW_WINDOW = 1008,
  CMD_TILE_VERTICALLY = 1009,
  CMD_TILE_HORIZONTALLY = 1010,
  CMD_REFRESH = 1011,
  CMD_HELP_CONTENTS = 1012,
  CMD_HELP_SEARCH = 1013,
  CMD_HELP_ON_HELP = 1014,
  CMD_MODE_EXPRESS = 1000,
  CMD_MODE_MANAGER = 4032,
  CMD_CLOSE_ALL = 1028,
  CMD_OPEN = 972,
  CMD_FILE_STATISTICS = 1031,
  CMD_EXPRESS_EXIT = 4004,
};
constexpr LPARAM kContentsContext = 7081;

// 1 while a maximised child's system menu sits first in the bar, which moves the pop-ups along.
int MergedItems(HMENU bar) { return (GetMenuState(bar, 0, MF_BYPOSITION) & MF_BITMAP) ? 1 : 0; }

std::string HelpFilePath() { return std::string(FieldText(Paths.programDirectory)) + "\\" + kTextHelpFile; }

void Help(HWND frame, UINT command, LPARAM data) { WinHelp(frame, HelpFilePath().c_str(), command, data); }

// Flips a bar or the progress view: check mark, flag, key, and a new layout.
void Toggle(HWND frame, WPARAM command) {
  HMENU menu = GetMenu(frame);
  bool on = false;
  if (command == CMD_TOOLBAR) {
    on = Frame.toolbarOn = !Frame.toolbarOn;
    WriteSettingFlag(Setting::Toolbar, on);
  } else if (command == CMD_DRIVEBAR) {
    on = Frame.drivebarOn = !Frame.drivebarOn;
    WriteSettingFlag(Setting::Drivebar, on);
  } else {
    // Both menus are marked here because only one of them is attached to the frame; the other must
    // be right when SwitchMode brings it in.
    on = !Switches.viewArchiveProgress;
    SetSwitch(Setting::ViewArchiveProgress, on);
    CheckMenuItem(Frame.managerMenu, kArchiveProgressManager, on ? MF_CHECKED : MF_UNCHECKED);
    CheckMenuItem(Frame.expressMenu, kArchiveProgressExpress, on ? MF_CHECKED : MF_UNCHECKED);
  }
  CheckMenuItem(menu, static_cast<UINT>(command), on ? MF_CHECKED : MF_UNCHECKED);
  RECT client;
  GetClientRect(frame, &client);
  // The size is unchanged; the message only asks for a new layout. Being posted, it is handled
  // after this command has returned.
  PostMessage(frame, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
}

void WindowCommand(WPARAM command) {
  // SwitchMode hides the MDI client in Express mode, so there is nothing to arrange.
  if (!managerMode) return;
  switch (command) {
    case CMD_CASCADE: SendMessage(mdiClient, WM_MDICASCADE, 0, 0); break;
    case CMD_TILE:
    case CMD_TILE_VERTICALLY: SendMessage(mdiClient, WM_MDITILE, MDITILE_VERTICAL, 0); break;
    case CMD_TILE_HORIZONTALLY: SendMessage(mdiClient, WM_MDITILE, MDITILE_HORIZONTAL, 0); break;
    // DispatchFrameCommand passes five numbers here, which leaves CMD_ARRANGE for this case.
    default: SendMessage(mdiClient, WM_MDIICONARRANGE, 0, 0); break;
  }
}

// Deletes at position 0 because the remaining items move up after each deletion. A count of -1,
// the answer for an invalid menu, also ends the loop.
void EmptySubmenu(HMENU submenu) {
  while (GetMenuItemCount(submenu) > 0) DeleteMenu(submenu, 0, MF_BYPOSITION);
}

// The command number follows the entry's number, not its place in the menu. With a first command
// of 6000, entry 3 gets 6002 even when entry 2 is empty and skipped.
void FillEntries(HMENU submenu, const MenuEntryKeys& keys) {
  for (int n = 1; n <= keys.count; ++n) {
    MenuEntry entry = ReadMenuEntry(keys, n);
    if (!entry.text.empty()) AppendMenu(submenu, MF_STRING, keys.firstCommand + n - 1, entry.text.c_str());
  }
}

}  // namespace

// With a maximised child the applications are looked up at 8 instead of 7. A null menu gives 0.
HMENU UserSubmenu(HMENU menu, bool applications) {
  return menu ? GetSubMenu(menu, (applications ? kApplicationsPosition : kMacrosPosition) + MergedItems(menu)) : 0;
}

// The caller supplies `shift`, 0 or 1 as MergedItems counts it. Each submenu is emptied before it
// is filled, so repeated calls do not double the entries, and a position without a submenu is
// skipped.
void FillUserMenus(HMENU menu, int shift) {
  if (!menu) return;
  if (HMENU applications = GetSubMenu(menu, kApplicationsPosition + shift)) {
    EmptySubmenu(applications);
    FillEntries(applications, kApplicationEntries);
  }
  if (HMENU macros = GetSubMenu(menu, kMacrosPosition + shift)) {
    EmptySubmenu(macros);
    FillEntries(macros, kMacroEntries);
  }
}

int SwitchMode(HWND window, const char* mode) {
  HWND frame = window;
  // Climbs one level at most: a child is replaced by its parent, and if that is a child too the
  // switch is refused.
  if (GetWindowLong(frame, GWL_STYLE) & WS_CHILD) frame = GetParent(frame);
  if (!frame || (GetWindowLong(frame, GWL_STYLE) & WS_CHILD)) return 0;
  // WS_CAPTION is made of two style bits, so the whole mask is compared; a window with only a
  // border would pass a plain non-zero test.
  if ((GetWindowLong(frame, GWL_STYLE) & WS_CAPTION) != WS_CAPTION) return 0;
  // The comparison is exact and case-sensitive; any other text selects Express.
  const bool manager = std::string(mode) == "Manager";
  managerMode = manager ? 1 : 0;
  HMENU menu = manager ? Frame.managerMenu : Frame.expressMenu;
  if (!menu || !SetMenu(frame, menu)) return 0;
  // Counted on the menu just set, so the position is 8, or 9 with a maximised child's system menu
  // in front. Express has no window menu and passes 0.
  HMENU windowMenu = manager ? GetSubMenu(menu, kManagerWindowPosition + MergedItems(menu)) : 0;
  SendMessage(mdiClient, WM_MDISETMENU, 0, MAKELPARAM(menu, windowMenu));
  const bool progress = Switches.viewArchiveProgress;
  if (manager) {
    Frame.currentAccelerators = Frame.managerAccelerators;
    CheckMenuItem(menu, kArchiveProgressManager, progress ? MF_CHECKED : MF_UNCHECKED);
    // The windows are shown only when coming from the hidden state, and a bar the user has
    // switched off stays hidden.
    if (mdiClient && !IsWindowVisible(mdiClient)) {
      if (Frame.toolbarOn) ShowWindow(toolbarWindow, SW_SHOW);
      if (Frame.drivebarOn) ShowWindow(drivebarWindow, SW_SHOW);
      ShowWindow(mdiClient, SW_SHOW);
    }
    FillUserMenus(menu, MergedItems(menu));
    if (statusModePane) SetWindowText(statusModePane, kTextManagerMode);
  } else {
    Frame.currentAccelerators = Frame.expressAccelerators;
    CheckMenuItem(menu, kArchiveProgressExpress, progress ? MF_CHECKED : MF_UNCHECKED);
    // The toolbarOn and drivebarOn flags are left alone, so the return to Manager mode knows which
    // bars to show again.
    if (mdiClient && IsWindowVisible(mdiClient)) {
      ShowWindow(toolbarWindow, SW_HIDE);
      ShowWindow(drivebarWindow, SW_HIDE);
      ShowWindow(mdiClient, SW_HIDE);
    }
    if (statusModePane) SetWindowText(statusModePane, kTextExpressMode);
    for (HWND pane : {statusMessagePane, statusSelectionPane, statusArchivePane})
      if (pane) SetWindowText(pane, "");
  }
  WriteModeSetting(manager);
  char caption[64];
  std::snprintf(caption, sizeof caption, manager ? "%s - Manager Mode" : "%s - Express Mode", kTextProgramName);
  SetWindowText(frame, caption);
  DrawMenuBar(frame);
  RECT client;
  GetClientRect(frame, &client);
  // The frame's real state goes with the message, so a maximised frame is not reported as
  // restored. The message is sent, not posted, so it has been handled before the function returns.
  WPARAM state = IsZoomed(frame) ? SIZE_MAXIMIZED : IsIconic(frame) ? SIZE_MINIMIZED : SIZE_RESTORED;
  SendMessage(frame, WM_SIZE, state, MAKELPARAM(client.right, client.bottom));
  return 1;
}

void SelectMenuItem(WPARAM item, LPARAM flagsAndMenu) {
  // Flags of 0xFFFF mean the menu has closed. They are ruled out first because the MF_POPUP bit is
  // set in that value too. A real pop-up is looked up as 0, which has no row.
  const bool popup = LOWORD(flagsAndMenu) != 0xFFFF && (LOWORD(flagsAndMenu) & MF_POPUP);
  MenuSelection selection = MenuSelectionFor(popup ? 0 : static_cast<int>(LOWORD(item)));
  ShowStatusString(selection.statusString);
  // A context of 0 leaves the previous one in place for ShowContextHelp.
  if (selection.helpContext) Frame.helpContext = static_cast<WORD>(selection.helpContext);
}

bool DispatchFrameCommand(HWND frame, WPARAM command, LPARAM) {
  // The user's menu entries are tried first, as the table has no rows for the 6000 and 6100
  // ranges. Numbers still unknown after that return false, which leaves them to the default frame
  // procedure.
  if (RunMenuEntryCommand(command)) return true;
  const CommandInfo* info = FindCommand(static_cast<int>(command));
  if (command != CMD_TILE && !info) return false;
  // A command with a handler never reaches the switch below. Aliases are already resolved here,
  // while the switch compares the number as it came.
  if (CommandHandler handler = HandlerOf(static_cast<int>(command))) {
    handler(frame);
    return true;
  }
  switch (command) {
    case CMD_EXIT:
    case CMD_EXPRESS_EXIT: SendMessage(frame, WM_CLOSE, 0, 0); break;
    case CMD_CASCADE:
    case CMD_TILE:
    case CMD_ARRANGE:
    case CMD_TILE_VERTICALLY:
    case CMD_TILE_HORIZONTALLY: WindowCommand(command); break;
    case CMD_TOOLBAR:
    case CMD_DRIVEBAR:
    case kArchiveProgressManager:
    case kArchiveProgressExpress: Toggle(frame, command); break;
    case CMD_NEW_WINDOW: {
      char untitled[] = "";
      OpenArchiveWindowWithDefaults(untitled, KIND_ZIP, "*.*", "*.*");
      break;
    }
    case CMD_CLOSE_ALL: {
      // The old windows go before the new one with an empty name is opened; in the other order it
      // would be destroyed with them.
      DestroyArchiveWindows();
      char untitled[] = "";
      OpenArchiveWindowWithDefaults(untitled, KIND_ZIP, "*.*", "*.*");
      break;
    }
    case CMD_REFRESH:
      // The slot's distance from the start of the table is its index, and both refreshes take that
      // same index. Without an active child nothing is done.
      if (WindowSlot* slot = activeChild ? SlotOfWindow(activeChild) : nullptr) {
        const int index = static_cast<int>(slot - WindowTable.data());
        RefreshDirectoryPane(index);
        RefreshArchiveWindow(index);
      }
      break;
    case CMD_CLEAR_ARCHIVE_WINDOW:
      if (activeChild) ClearArchiveWindow(activeChild);
      break;
    case CMD_OPEN: OpenCommand(frame); break;
    case CMD_FILE_STATISTICS: ShowFileStatistics(frame); break;
    case kSelectAllFiles:
    case kSelectAllMembers: SelectAllCommand(static_cast<int>(command)); break;
    case CMD_MODE_MANAGER: SwitchMode(frame, "Manager"); break;
    case CMD_MODE_EXPRESS: SwitchMode(frame, "Express"); break;
    case CMD_HELP_CONTENTS: Help(frame, HELP_CONTEXT, kContentsContext); break;
    case CMD_HELP_SEARCH: Help(frame, HELP_PARTIALKEY, reinterpret_cast<LPARAM>("")); break;
    case CMD_HELP_ON_HELP: Help(frame, HELP_HELPONHELP, 0); break;
    default: break;  // commands whose work is not built yet
  }
  // Any number with a table row counts as handled, even when no work was done for it.
  return true;
}

// The window passed in is ignored: the help belongs to the frame and opens at the context last
// stored, for instance by SelectMenuItem.
void ShowContextHelp(HWND) {
  if (frameWindow) Help(frameWindow, HELP_CONTEXT, Frame.helpContext);
}
