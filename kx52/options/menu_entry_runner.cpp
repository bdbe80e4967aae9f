#include "kx52/options/menu_entry_runner.h"

#include <cctype>
#include <string>

#include "kx52/core/command_table.h"
#include "kx52/core/paths.h"
#include "kx52/core/records.h"
#include "kx52/core/settings.h"
#include "kx52/core/window_words.h"
#include "platform/kernel.h"
#include "platform/user.h"

namespace {

// The active archive window's directory: the one it last showed on the drive of its directory,
// else its directory. Without an archive window the current directory stays.
void EnterActiveDirectory() {
  WindowSlot* slot = activeChild ? SlotOfWindow(activeChild) : nullptr;
  if (!slot) return;
  std::string directory = slot->directory;
  if (!directory.empty() && std::isalpha(static_cast<unsigned char>(directory[0]))) {
    std::string_view remembered = DriveDirectory(*slot, directory[0]);
    if (!remembered.empty()) directory = remembered;
  }
  if (!directory.empty()) ChangeToDirectory(directory.c_str());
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
  // The platform splits the line into words as WinExec does; no shell sees it.
  std::string commandLine = entry.program + " " + entry.parameters;
  WinExec(commandLine.c_str(), entry.runMinimized.empty() ? SW_SHOWNORMAL : SW_SHOWMINIMIZED);
  return true;
}
