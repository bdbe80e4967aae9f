/*
 * Builds the stretches of a command line that the archive-adding commands have in common, by
 * appending to an EngineCommand the caller has already started. Each function adds its part at the
 * end, so the caller's order of calls is the order of the switches. Functions that return bool
 * append an operand that can be refused, and after false the command must not run. RunAddCommand
 * comes last, because it wipes the text.
 */
#include "kx52/drivers/add_switches.h"

#include <string>

#include "kx52/core/records.h"
#include "kx52/drivers/password_dialog.h"
#include "kx52/drivers/switch_settings.h"

void AppendZipGroup(EngineCommand& command, std::span<const Setting> group) {
  // The route must be settled before this call: an old PKZIP on the DOS route gets neither the
  // group nor the cipher switch below.
  if (command.route == EngineRoute::Dos && Switches.oldPkzip) return;
  for (Setting s : group) AppendSwitch(command, SwitchText(s, SwitchColumn::ZipAdd));
  // The cipher of whatever the command encrypts; only our engines know it.
  AppendSwitch(command, SwitchText(Setting::AesEncryption, SwitchColumn::ZipAdd));
}

void AppendZipPathsAndDate(EngineCommand& command, bool storePaths) {
  AppendSwitch(command, SwitchText(Setting::IncAnyFileAttrib, SwitchColumn::ZipAdd));
  AppendSwitch(command, SwitchText(Setting::RecurseSubdirs, SwitchColumn::ZipAdd));
  if (storePaths) AppendSwitch(command, " -P");
  AppendDateRule(command, SwitchColumn::ZipAdd);
}

void AppendDateRule(EngineCommand& command, SwitchColumn column) {
  for (Setting s : {Setting::KeepOrigArcDate, Setting::SetToNewestDate}) AppendSwitch(command, SwitchText(s, column));
}

bool ZipStoresPaths() { return Switches.pathStorage != PathStorage::None; }

bool AppendZipTempArchive(EngineCommand& command) {
  // True here means nothing went wrong, not that " -b" was added.
  if (Switches.multiVolumeSupport) return true;
  return AppendOperand(command, " -b", std::string(FieldText(Paths.tempDirectory)) + "\\");
}

bool AppendArjAddSwitches(EngineCommand& command, std::string_view pathSwitch) {
  for (Setting s : {Setting::IncAnyFileAttrib, Setting::RecurseSubdirs})
    AppendSwitch(command, SwitchText(s, SwitchColumn::Arj));
  AppendSwitch(command, pathSwitch);
  AppendDateRule(command, SwitchColumn::Arj);
  for (Setting s : {Setting::MaximumCompression,
                    Setting::FasterCompression, Setting::FastestCompression, Setting::NoCompression,
                    Setting::KeepBackup, Setting::MultiVolumeSupport})
    AppendSwitch(command, SwitchText(s, SwitchColumn::Arj));
  return AppendOperand(command, " -w", std::string(FieldText(Paths.tempDirectory)) + "\\");
}

bool AppendAskedPassword(EngineCommand& command, bool passes, std::string_view lead) {
  if (!passes) return true;
  // The order matters: PasswordBuffer is read only after the dialog has returned true, and a
  // cancel leaves the command without `lead`.
  return PasswordDialog(activeChild ? activeChild : frameWindow) && AppendPassword(command, lead, PasswordBuffer);
}

EngineResult RunAddCommand(EngineCommand& command) {
  EngineResult result = RunEngine(command, "KXDLL1.DLL", "zip", {UsualBackgroundRule(), false, true});
  // Wiped after a failed run as well, so the same command cannot be run a second time.
  WipeText(command.text);
  return result;
}
