#include "kx52/options/menu_entry_runner.h"

#include <cctype>
#include <string>

#include "kx52/core/command_table.h"
#include "kx52/core/paths.h"
#include "kx52/core/records.h"
#include "kx52/core/settings.h"
#include "kx52/core/window_words.h"
#include "kx52/programs/launch.h"
#include "platform/kernel.h"
#include "platform/user.h"

namespace {

// The active archive window's directory: the one it last showed on the drive of its directory,
// else its directory. A directory that is gone gives way to the next; when none can be entered,
// or without an archive window, the program starts in the current directory.
void EnterActiveDirectory() {
  WindowSlot* slot = activeChild ? SlotOfWindow(activeChild) : nullptr;
  if (!slot) return;
  const std::string current = CurrentDosDirectory();
  std::string remembered;
  if (!slot->directory.empty() && std::isalpha(static_cast<unsigned char>(slot->directory[0])))
    remembered = DriveDirectory(*slot, slot->directory[0]);
  for (const std::string& directory : {remembered, slot->directory})
    if (!directory.empty() && ChangeToDirectory(directory.c_str()) == 0) return;
  // A failed change may have left another drive current.
  if (!current.empty()) ChangeToDirectory(current.c_str());
}

}  // namespace

bool RunMenuEntryCommand(WPARAM command) {
  const MenuEntryKeys* keys = nullptr;
  if (command >= kFirstApplicationCommand && command <= kLastApplicationCommand) keys = &kApplicationEntries;
  else if (command >= kFirstMacroCommand && command <= kLastMacroCommand) keys = &kMacroEntries;
  if (!keys) return false;
  MenuEntry entry = ReadMenuEntry(*keys, static_cast<int>(command) - keys->firstCommand + 1);
  // A free entry has nothing to run.
  if (entry.program.empty()) return true;
  EnterActiveDirectory();
  // The platform splits the line into words as WinExec does; no shell sees it. A program that
  // cannot start is reported rather than left unnoticed.
  std::string commandLine = entry.program + " " + entry.parameters;
  LaunchCommand(activeChild ? activeChild : frameWindow, commandLine,
                entry.runMinimized.empty() ? SW_SHOWNORMAL : SW_SHOWMINIMIZED);
  return true;
}
