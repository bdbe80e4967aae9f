// The frame's command table: every command number with the status text shown while its menu item
// is highlighted and the help context it sets. Dispatch of the numbers lives with the frame.
#pragma once

#include <span>

#include "platform/windef.h"

using CommandHandler = void (*)(HWND frame);

struct CommandInfo {
  int id;
  int statusString;  // string table number, 0 when the item shows "Ready"
  int helpContext;   // 0 when the item leaves the help context as it was
  CommandHandler handler = nullptr;  // the command's work; dispatched by the frame
};

// The rows in ascending command order.
std::span<const CommandInfo> CommandTable();

// The row of a command number, or nullptr for a number the table does not hold.
const CommandInfo* FindCommand(int id);

// The Manager command an Express number stands for (4008 Freshen is 911), else the number itself.
int ManagerCommandOf(int id);
// The work of a command number, through its Manager command for an Express alias; nullptr when the
// number has none yet.
CommandHandler HandlerOf(int id);

// What a highlighted menu item shows: its status string and help context, or "Ready" (2000) and no
// change of context for an item that has none (submenus, applications, macros, mail commands).
struct MenuSelection {
  int statusString;
  int helpContext;  // 0: keep the current context
};
MenuSelection MenuSelectionFor(int id);

// Applications and macros of the Applications and Macros menus.
constexpr int kFirstApplicationCommand = 6000;
constexpr int kLastApplicationCommand = 6015;
constexpr int kFirstMacroCommand = 6100;
constexpr int kLastMacroCommand = 6135;
