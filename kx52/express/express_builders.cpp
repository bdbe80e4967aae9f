#include "kx52/express/express_builders.h"

#include "kx52/catalogue/zip_reader.h"
#include "kx52/core/file_mask.h"
#include "kx52/core/messages.h"
#include "kx52/core/paths.h"
#include "kx52/core/records.h"
#include "kx52/core/texts.h"
#include "kx52/drivers/add_switches.h"
#include "kx52/drivers/engine_invocation.h"
#include "kx52/drivers/extraction_steps.h"
#include "kx52/drivers/other_archive.h"
#include "kx52/drivers/other_commands.h"
#include "kx52/drivers/password_dialog.h"
#include "kx52/drivers/switch_settings.h"
#include "kx52/express/express_paths.h"
#include "platform/user.h"

namespace {

constexpr int kStringBadArchive = 3039;

// The 2.x groups of the add and the delete, in Express's order; left out of the old PKZIP's
// DOS command.
constexpr Setting kAddGroup[] = {
    Setting::MaximumCompression, Setting::FasterCompression, Setting::FastestCompression, Setting::NoCompression,
    Setting::MultiVolumeSupport, Setting::ZipDpmi,           Setting::ZipCompatibilityMode, Setting::NetDetect,
    Setting::Use32BitIns,        Setting::EmsUsage,          Setting::XmsUsage,           Setting::SlowMemCopy,
};
constexpr Setting kDeleteGroup[] = {
    Setting::MaximumCompression, Setting::FasterCompression, Setting::FastestCompression, Setting::NoCompression,
    Setting::ZipDpmi,            Setting::ZipCompatibilityMode, Setting::NetDetect,       Setting::Use32BitIns,
    Setting::EmsUsage,           Setting::XmsUsage,          Setting::SlowMemCopy,
};

enum class Change { Add, Delete };

// The last name of a path, which the masks match.
std::string_view FileNameOf(std::string_view path) {
  size_t slash = path.find_last_of("\\:");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string TempDirectoryOperand() { return Paths.tempDirectory + "\\"; }

// A directory as the engines take a target: with its final backslash.
std::string TargetOperand(const std::string& directory) {
  return !directory.empty() && directory.back() == '\\' ? directory : directory + "\\";
}

// The password switch and the password when `password` is on, asked for with the dialog as owner.
bool AskedPassword(HWND dialog, EngineCommand& command, std::string_view lead) {
  return !Switches.password || AppendAskedPassword(dialog, command, lead);
}

// The ZIP switches of the add and the delete after the command word, up to the temp directory.
bool AppendZipChangeSwitches(EngineCommand& command, Change change) {
  if (change == Change::Add) AppendZipGroup(command, std::span<const Setting>(kAddGroup));
  else AppendZipGroup(command, std::span<const Setting>(kDeleteGroup));
  AppendSwitch(command, SwitchText(Setting::IncAnyFileAttrib, SwitchColumn::ZipAdd));
  AppendSwitch(command, SwitchText(Setting::RecurseSubdirs, SwitchColumn::ZipAdd));
  if (Switches.pathStorage == PathStorage::Full) AppendSwitch(command, " -P");
  if (change == Change::Add) {
    if (Switches.keepOrigArcDate) AppendSwitch(command, " -k");
  } else {
    AppendSwitch(command, SwitchText(Setting::KeepOrigArcDate, SwitchColumn::ZipAdd));
    AppendSwitch(command, SwitchText(Setting::SetToNewestDate, SwitchColumn::ZipAdd));
  }
  AppendSwitch(command, SwitchText(Setting::StoreVolumeLabel, SwitchColumn::ZipAdd));
  if (change == Change::Add && Switches.multiVolumeSupport) return true;
  return AppendOperand(command, " -b", TempDirectoryOperand());
}

// pkzip -a|-m switches archive [-sPASSWORD] @list; the internal engine gets the archive first.
bool ComposeZipAdd(HWND dialog, const std::string& archive, int which, EngineCommand& command) {
  command = StartEngineCommand(ChooseZipEngine(Switches.password), "pkzip");
  const bool internal = command.route == EngineRoute::Internal;
  if (internal && !AppendOperand(command, " ", archive)) return false;
  AppendSwitch(command, which == kExpressMove ? " -m" : " -a");
  if (!AppendZipChangeSwitches(command, Change::Add)) return false;
  if (!internal && !AppendOperand(command, " ", archive)) return false;
  if (!AskedPassword(dialog, command, " -s") || !AppendOperand(command, " @", ListFilePath()))
    return false;
  if (internal && UsualQuietRule()) AppendSwitch(command, " -q");
  return true;
}

// ARJ A|M archive !list switches [-gPASSWORD].
bool ComposeArjAdd(HWND dialog, const std::string& archive, int which, EngineCommand& command) {
  command = StartEngineCommand(EngineRoute::Dos, "ARJ");
  AppendSwitch(command, which == kExpressMove ? " M" : " A");
  if (!AppendOperand(command, " ", archive) || !AppendOperand(command, " !", ListFilePath())) return false;
  if (!AppendArjAddSwitches(command, Switches.pathStorage == PathStorage::None ? " -e" : "")) return false;
  return AskedPassword(dialog, command, " -g");
}

// The ZIP extract switches in Express's order; the password dialog comes after -o and -d.
bool AppendZipExtractSwitches(HWND dialog, EngineCommand& command, bool password) {
  AppendSwitch(command, SwitchText(Setting::OverwriteExistingFiles, SwitchColumn::ZipExtract));
  AppendSwitch(command, SwitchText(Setting::RestoreSubdirs, SwitchColumn::ZipExtract));
  if (password && PasswordBuffer.empty() && !PasswordDialog(dialog)) return false;
  AppendOrderSwitch(command);
  AppendZipGroup(command, {Setting::ExtractInReverseOrder, Setting::ZipDpmi, Setting::Use32BitIns, Setting::EmsUsage,
                           Setting::XmsUsage});
  AppendSwitch(command, SwitchText(Setting::ExtractOnlyNewerFiles, SwitchColumn::ZipExtract));
  AppendSwitch(command, SwitchText(Setting::ExtractVolumeLabel, SwitchColumn::ZipExtract));
  return true;
}

// pkunzip switches archive target\ @list [-sPASSWORD].
bool ComposeZipExtract(HWND dialog, const std::string& archive, const std::string& target, EngineCommand& command) {
  const bool password = Switches.extractWithPassword;
  command = StartEngineCommand(ChooseZipEngine(password), "pkunzip");
  if (!AppendZipExtractSwitches(dialog, command, password)) return false;
  if (!AppendOperand(command, " ", archive) || !AppendOperand(command, " ", TargetOperand(target)) ||
      !AppendOperand(command, " @", ListFilePath()))
    return false;
  if (password && !AppendPassword(command, " -s", PasswordBuffer)) return false;
  AppendQuiet(command);
  return true;
}

// ARJ X|E archive target\ [!list] switches [-gPASSWORD]. The target stands before the names, where
// the archiver looks for it; the whole archive is asked for by naming no files, because the
// archiver's "*.*" skips every name without a dot.
bool ComposeArjExtract(HWND dialog, const std::string& archive, bool whole, const std::string& target,
                       EngineCommand& command) {
  command = StartEngineCommand(EngineRoute::Dos, "ARJ");
  AppendSwitch(command, Switches.restoreSubdirs ? " X" : " E");
  if (!AppendOperand(command, " ", archive) || !AppendOperand(command, " ", TargetOperand(target))) return false;
  if (!whole && !AppendOperand(command, " !", ListFilePath())) return false;
  for (Setting s : {Setting::OverwriteExistingFiles, Setting::ExtractOnlyNewerFiles, Setting::ExtractVolumeLabel,
                    Setting::MultiVolumeSupport})
    AppendSwitch(command, SwitchText(s, SwitchColumn::Arj));
  // Chosen members are matched by their whole stored names, so that a name in one directory
  // does not bring along the same name from another.
  if (!whole) AppendSwitch(command, " -p");
  if (!AppendOperand(command, " -w", TempDirectoryOperand())) return false;
  return !Switches.extractWithPassword || AppendAskedPassword(dialog, command, " -g");
}

// pkzip -d archive switches [-sPASSWORD] @list; the internal engine's text of the same.
bool ComposeZipDelete(HWND dialog, const std::string& archive, EngineCommand& command) {
  command = StartEngineCommand(ChooseZipEngine(Switches.password), "pkzip");
  AppendSwitch(command, " -d");
  if (!AppendOperand(command, " ", archive) || !AppendZipChangeSwitches(command, Change::Delete)) return false;
  if (!AskedPassword(dialog, command, " -s") || !AppendOperand(command, " @", ListFilePath()))
    return false;
  if (command.route == EngineRoute::Internal && UsualQuietRule()) AppendSwitch(command, " -q");
  return true;
}

// ARJ D archive !list switches [-gPASSWORD]. Names are matched by their whole stored path (-p):
// matched by the name alone, the delete of one member takes every member of that name.
bool ComposeArjDelete(HWND dialog, const std::string& archive, EngineCommand& command) {
  command = StartEngineCommand(EngineRoute::Dos, "ARJ");
  AppendSwitch(command, " D");
  if (!AppendOperand(command, " ", archive) || !AppendOperand(command, " !", ListFilePath())) return false;
  for (Setting s : {Setting::IncAnyFileAttrib, Setting::RecurseSubdirs}) AppendSwitch(command, SwitchText(s, SwitchColumn::Arj));
  AppendSwitch(command, " -p");
  for (Setting s : {Setting::KeepOrigArcDate, Setting::SetToNewestDate, Setting::MaximumCompression,
                    Setting::FasterCompression, Setting::FastestCompression, Setting::NoCompression, Setting::KeepBackup})
    AppendSwitch(command, SwitchText(s, SwitchColumn::Arj));
  if (!AppendOperand(command, " -w", TempDirectoryOperand())) return false;
  return AskedPassword(dialog, command, " -g");
}

// Runs the command and wipes its text, which may hold a password. A run that failed is said.
int Run(HWND dialog, EngineCommand& command, const char* dll, const char* entry, const DosRunOptions& options,
        const char* failure, const std::string& archive) {
  EngineResult result = RunEngine(command, dll, entry, options);
  WipeText(command.text);
  if (result.ran && !result.succeeded && result.status != -1)
    ShowMessage(dialog, WithArgument(failure, archive).c_str(), kTextCaption, MB_OK | MB_ICONEXCLAMATION);
  return result.ran ? 1 : 0;
}

}  // namespace

bool IsZipOrArjName(std::string_view archive) {
  std::string_view name = FileNameOf(archive);
  return MatchFileMask(name, "*.ZIP") || MatchFileMask(name, "*.ARJ");
}

int ExpressArchiveKind(std::string_view archive) {
  std::string_view name = FileNameOf(archive);
  if (MatchFileMask(name, "*.ZIP")) return KIND_ZIP;
  if (MatchFileMask(name, "*.ARJ")) return KIND_ARJ;
  if (IsOtherArchiveName(name)) return KIND_OTHER;
  if (MatchFileMask(name, "*.EXE") && FileHoldsZip(archive)) return KIND_ZIP;
  return 0;
}

bool RefusedAsReadOnly(HWND owner, std::string_view archive) {
  return RefuseReadOnlyKind(owner, IsOtherArchiveName(FileNameOf(archive)) ? KIND_OTHER : 0);
}

int CheckedArchiveKind(HWND owner, std::string_view archive) {
  int kind = ExpressArchiveKind(archive);
  if (!kind) ShowStringMessage(owner, kStringBadArchive);
  return kind;
}

int ExpressAddBuilder(HWND dialog, const std::vector<std::string>& names, const std::string& archive, int command) {
  int kind = CheckedArchiveKind(dialog, archive);
  if (!kind || RefuseReadOnlyKind(dialog, kind)) return 0;
  dialogCancelled = 0;
  ArchiveOperation operation;
  PasswordUse passwordUse;
  if (!operation.granted || names.empty()) return 0;
  if (!OfferToMakeDirectory(dialog, DirectoryPart(archive, false))) return 0;
  // The files were listed from the current directory; Full storage names them from the root.
  const std::string here = operation.savedDirectory;
  const bool full = Switches.pathStorage == PathStorage::Full;
  std::vector<std::string> entries;
  for (const std::string& name : names) entries.push_back(full ? AbsoluteDosPath(name, here) : name);
  if (!WriteListFile(entries)) return 0;
  EngineCommand engine{};
  if (!(kind == KIND_ZIP ? ComposeZipAdd(dialog, archive, command, engine) : ComposeArjAdd(dialog, archive, command, engine))) return 0;
  if (full) ChangeToDirectory((here.substr(0, 2) + "\\").c_str());
  return Run(dialog, engine, "KXDLL1.DLL", "zip", {UsualBackgroundRule(), false, true}, kTextExpressAddFailed, archive);
}

int ExpressExtractBuilder(HWND dialog, const std::vector<std::string>* members, const std::string& archive,
                          const std::string& target) {
  int kind = CheckedArchiveKind(dialog, archive);
  if (!kind) return 0;
  ArchiveOperation operation;
  PasswordUse passwordUse;
  if (!operation.granted || (members && members->empty())) return 0;
  if (kind == KIND_OTHER) {
    ExtractOtherMembers(dialog, archive, target, members ? *members : std::vector<std::string>{}, Switches.restoreSubdirs,
                        false);
    return 1;
  }
  if (!WriteListFile(members ? *members : std::vector<std::string>{"*.*"})) return 0;
  EngineCommand engine{};
  if (!(kind == KIND_ZIP ? ComposeZipExtract(dialog, archive, target, engine)
                         : ComposeArjExtract(dialog, archive, !members, target, engine)))
    return 0;
  if (ChangeToDirectory(target.c_str()) != 0) {
    WipeText(engine.text);
    ShowMessage(dialog, WithArgument(kTextCannotEnterTarget, target).c_str(), kTextCaption, MB_OK | MB_ICONEXCLAMATION);
    return 0;
  }
  return Run(dialog, engine, "KXDLL2.DLL", "unzip", {ExtractionInBackground(), false, false}, kTextExpressExtractFailed,
             archive);
}

int ExpressDeleteBuilder(HWND dialog, const std::vector<std::string>& members, const std::string& archive) {
  int kind = CheckedArchiveKind(dialog, archive);
  if (!kind || RefuseReadOnlyKind(dialog, kind)) return 0;
  dialogCancelled = 0;
  ArchiveOperation operation;
  PasswordUse passwordUse;
  if (!operation.granted) return 0;
  operation.restoreDirectory = false;
  EnterDirectoryOf(archive, false);
  if (members.empty() || !WriteListFile(members)) return 0;
  EngineCommand engine{};
  if (!(kind == KIND_ZIP ? ComposeZipDelete(dialog, archive, engine) : ComposeArjDelete(dialog, archive, engine))) return 0;
  return Run(dialog, engine, "KXDLL1.DLL", "zip", {!Switches.viewArchiveProgress, false, true}, kTextDeleteFailed,
             archive);
}
