// The switches shared by the commands that put files into an archive (add, move, freshen,
// update), in the orders their templates fix.
#pragma once

#include <span>
#include <string_view>

#include "kx52/core/settings.h"
#include "kx52/drivers/engine_invocation.h"
#include "kx52/drivers/switch_settings.h"

// The ZIP add's 2.x group, in one operation's order; left out of the old PKZIP's DOS command.
void AppendZipGroup(EngineCommand& command, std::span<const Setting> group);
// The date rule: " -k" or " -o" for ZIP, " -s1" or " -s" for ARJ, as the settings ask.
void AppendDateRule(EngineCommand& command, SwitchColumn column);
// " -w", " -rp", " -P" when `storePaths`, then the date switch " -k" or " -o".
void AppendZipPathsAndDate(EngineCommand& command, bool storePaths);
// Whether the ZIP add stores the paths its list names: path storage Full or Relative.
bool ZipStoresPaths();
// " -b" and the temp directory, unless multi_volume_support. False when it cannot be passed.
bool AppendZipTempArchive(EngineCommand& command);
// The ARJ add switches: " -a", " -r", `pathSwitch` (" -e", " -e1" or none), " -s1" or " -s", the
// compression, " -k", " -va", " -w" and the temp directory. False when it cannot be passed.
bool AppendArjAddSwitches(EngineCommand& command, std::string_view pathSwitch);
// When `passes`, asks for the password (owned by the active window) and appends `lead` (" -s",
// " -g") and it. False when the dialog was cancelled or the password cannot be passed: nothing
// may run. The caller holds a PasswordUse, so that the password is wiped however it ends.
bool AppendAskedPassword(EngineCommand& command, bool passes, std::string_view lead);
// Runs the command on its route (the internal zip engine, or DOS in the background unless the
// progress is to be seen or disks change), then wipes its text, which may hold a password.
EngineResult RunAddCommand(EngineCommand& command);
