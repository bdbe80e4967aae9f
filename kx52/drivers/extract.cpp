/*
 * Extracts selected members, or whole archives chosen in a directory pane, by menu command or by
 * drag. The engine commands name no target: the code first makes the target the current directory,
 * and ArchiveOperation puts the old one back when the procedure returns. Member names travel
 * through the list file, which must be written before the engine runs. ZIP and ARJ archives get a
 * composed command that goes to RunEngine, while other kinds are handed to ExtractOtherMembers. A
 * drag additionally checks that the files arrived, because a move deletes the members from the
 * source afterwards.
 */
#include "kx52/drivers/extract.h"

#include "kx52/bars/drive_bar.h"
#include "kx52/catalogue/rows.h"
#include "kx52/catalogue/zip_reader.h"
#include "kx52/core/file_mask.h"
#include "kx52/core/messages.h"
#include "kx52/core/paths.h"
#include "kx52/core/records.h"
#include "kx52/core/texts.h"
#include "kx52/core/window_words.h"
#include "kx52/drivers/delete_members.h"
#include "kx52/drivers/engine_invocation.h"
#include "kx52/drivers/extraction_steps.h"
#include "kx52/drivers/other_archive.h"
#include "kx52/drivers/other_commands.h"
#include "kx52/drivers/password_dialog.h"
#include "kx52/drivers/switch_settings.h"
#include "kx52/windows/directory_pane.h"
#include "kx52/windows/list_control.h"
#include "platform/dos.h"
#include "platform/user.h"

namespace {

constexpr int kStringNoMembers = 3014;
constexpr int kStringNoFiles = 3045;
constexpr int kStringNotArchive = 3002;
constexpr int kStringBadArjVolume = 3029;
constexpr int kStringNotCreated = 3006;
constexpr int kStringNotZip = 3007;

// Given whatever overwrite_existing_files says where a drag's target is not a directory pane.
constexpr char kZipOverwrite[] = " -o";
constexpr char kArjOverwrite[] = " -jyo";
constexpr char kArjPathMatch[] = " -p1";
// The list names members by their whole stored names: without it ARJ takes "a.txt" for every
// a.txt in the archive, and a flat extraction writes one over another.
constexpr char kArjWholeNameMatch[] = " -p";

// The subtraction has a meaning only for a reference into WindowTable itself; a copy of a slot
// would give a senseless index.
int SlotIndex(const WindowSlot& slot) { return static_cast<int>(&slot - WindowTable.data()); }

// One answer for the archive window as a whole, whichever members are selected.
bool Encrypted(const WindowSlot& slot) { return ReadArchiveWord(slot.childWindow, WW_ENCRYPTED) != 0; }

void ShowWithPath(HWND owner, int stringId, std::string_view path) {
  std::string text = StringMessage(stringId, path);
  ShowMessage(owner, text.c_str(), kTextCaption, MB_OK | MB_ICONEXCLAMATION);
}

// The switches go onto the command line in the order of the list, so reordering a caller's list
// changes the command.
void AppendSettings(EngineCommand& command, SwitchColumn column, std::initializer_list<Setting> settings) {
  for (Setting s : settings) AppendSwitch(command, SwitchText(s, column));
}

// Ends in a backslash: "C:\TEMP" gives "C:\TEMP\", which becomes "-wC:\TEMP\" behind its lead.
std::string ArjWorkSwitchValue() { return Paths.tempDirectory + "\\"; }

std::vector<std::string> SelectedRowTexts(HWND list) {
  std::vector<std::string> rows;
  for (int index : SelectedRows(list)) rows.push_back(ListRowText(list, index));
  return rows;
}

// Edit > Extract on an archive pane: the command with the list file.
bool ComposeMemberExtract(HWND owner, const WindowSlot& slot, int kind, EngineCommand& command) {
  if (kind == KIND_ZIP) {
    // For ZIP both conditions must hold, so an archive without encrypted members brings up no
    // password question and may stay on the internal route. The route has to be known before the
    // first append, because it decides the program word and the blanks between items.
    const bool password = Switches.extractWithPassword && Encrypted(slot);
    command = StartEngineCommand(ChooseZipEngine(password), "pkunzip");
    if (!AppendOperand(command, " ", slot.archiveFile)) return false;
    AppendSettings(command, SwitchColumn::ZipExtract,
                   {Setting::RestoreSubdirs, Setting::OverwriteExistingFiles, Setting::ExtractOnlyNewerFiles});
    AppendOrderSwitch(command);
    AppendSwitch(command, SwitchText(Setting::MultiVolumeSupport, SwitchColumn::ZipExtract));
    AppendZipGroup(command, {Setting::ExtractInReverseOrder, Setting::ZipDpmi, Setting::Use32BitIns, Setting::EmsUsage,
                             Setting::XmsUsage});
    AppendSwitch(command, SwitchText(Setting::ExtractVolumeLabel, SwitchColumn::ZipExtract));
    // Asked for only after the archive name was accepted, so the user is not questioned for a
    // command that is refused anyway. A false return here abandons the extraction.
    if (command.route == EngineRoute::Dos && password && !AppendAskedPassword(owner, command, " -s")) return false;
    return AppendOperand(command, " @", ListFilePath());
  }
  command = StartEngineCommand(EngineRoute::Dos, "ARJ");
  // " X" recreates the stored directories, " E" puts the files straight into the current one.
  AppendSwitch(command, Switches.restoreSubdirs ? " X" : " E");
  if (!AppendOperand(command, " ", slot.archiveFile)) return false;
  AppendSettings(command, SwitchColumn::Arj,
                 {Setting::OverwriteExistingFiles, Setting::ExtractOnlyNewerFiles, Setting::ExtractVolumeLabel,
                  Setting::MultiVolumeSupport});
  AppendSwitch(command, kArjWholeNameMatch);
  // Unlike ZIP above, either condition is enough: an encrypted ARJ archive leads to the question
  // even with the password switch off.
  if ((Switches.extractWithPassword || Encrypted(slot)) && !AppendAskedPassword(owner, command, " -g")) return false;
  return AppendOperand(command, " !", ListFilePath());
}

// A drag's command with the list file; `intoPane` when the target is a directory pane.
bool ComposeDragExtract(HWND owner, const WindowSlot& slot, int kind, bool intoPane, EngineCommand& command) {
  // A drag asks for a password if either condition holds, for ZIP as for ARJ. For ZIP this also
  // means that an encrypted archive goes to the DOS program.
  const bool password = Switches.extractWithPassword || Encrypted(slot);
  if (kind == KIND_ZIP) {
    command = StartEngineCommand(ChooseZipEngine(password), "pkunzip");
    // Only a directory pane as target heeds the overwrite setting. Elsewhere the switch is given
    // regardless, and the stored directories are not asked for, so the files land flat.
    if (!intoPane || Switches.overwriteExistingFiles) AppendSwitch(command, kZipOverwrite);
    if (intoPane) AppendSwitch(command, SwitchText(Setting::RestoreSubdirs, SwitchColumn::ZipExtract));
    AppendOrderSwitch(command);
    AppendZipGroup(command, {Setting::ExtractInReverseOrder, Setting::ZipDpmi, Setting::ExtractOnlyNewerFiles,
                             Setting::Use32BitIns, Setting::EmsUsage, Setting::XmsUsage});
    AppendSwitch(command, SwitchText(Setting::ExtractVolumeLabel, SwitchColumn::ZipExtract));
    if (!AppendOperand(command, " ", slot.archiveFile) || !AppendOperand(command, " @", ListFilePath())) return false;
    // The password comes last, after both operands were accepted. The internal route is chosen
    // only without a password, so there the command is already complete.
    return command.route == EngineRoute::Internal || !password || AppendAskedPassword(owner, command, " -s");
  }
  command = StartEngineCommand(EngineRoute::Dos, "ARJ");
  AppendSwitch(command, intoPane && Switches.restoreSubdirs ? " X" : " E");
  if (!AppendOperand(command, " ", slot.archiveFile) || !AppendOperand(command, " !", ListFilePath())) return false;
  if (Switches.overwriteExistingFiles || !intoPane) AppendSwitch(command, kArjOverwrite);
  AppendSettings(command, SwitchColumn::Arj,
                 {Setting::ExtractOnlyNewerFiles, Setting::ExtractVolumeLabel, Setting::MultiVolumeSupport});
  AppendSwitch(command, Switches.restoreSubdirs ? kArjPathMatch : kArjWholeNameMatch);
  // Names the temp directory as ARJ's work directory, in place of the current directory, which is
  // the drag's target.
  if (!AppendOperand(command, " -w", ArjWorkSwitchValue())) return false;
  return !password || AppendAskedPassword(owner, command, " -g");
}

// The volume number of an ARJ name's extension (".A01" is 1); 0 for anything else.
long ArjVolumeNumber(std::string_view name) {
  size_t dot = name.rfind('.');
  long number = 0;
  if (dot == std::string_view::npos) return 0;
  // Starts two past the dot to skip the extension's first letter, which is not itself checked:
  // ".A01" gives 1 and ".B12" gives 12. ".ARJ" stops at once at the "R" and gives 0, and ".A00"
  // gives 0 as well.
  for (size_t i = dot + 2; i < name.size() && std::isdigit(static_cast<unsigned char>(name[i])); ++i)
    number = number * 10 + (name[i] - '0');
  return number;
}

// One archive of the directory pane, whole, into the current directory. False (said why) when it
// is not one that can be extracted or the password was cancelled.
bool ComposeWholeArchive(HWND owner, const std::string& path, EngineCommand& command) {
  if (!MatchFileMask(path, "*.ZIP") && !MatchFileMask(path, "*.EXE")) {
    if (ArjVolumeNumber(path) == 0 && !MatchFileMask(path, "*.ARJ") && !MatchFileMask(path, "*.A00")) {
      ShowStringMessage(owner, kStringBadArjVolume);
      return false;
    }
    command = StartEngineCommand(EngineRoute::Dos, "ARJ");
    AppendSwitch(command, Switches.restoreSubdirs ? " X" : " E");
    if (!AppendOperand(command, " ", path)) return false;
    AppendSettings(command, SwitchColumn::Arj,
                   {Setting::OverwriteExistingFiles, Setting::ExtractOnlyNewerFiles, Setting::ExtractVolumeLabel,
                    Setting::MultiVolumeSupport});
    // No window is open on this archive to tell whether it is encrypted, so the switch alone
    // decides.
    return !Switches.extractWithPassword || AppendAskedPassword(owner, command, " -g");
  }
  // Tested before the contents, so that a missing file and a file that is no ZIP get different
  // messages.
  if (!IsExistingFile(path)) {
    ShowWithPath(owner, kStringNotCreated, path);
    return false;
  }
  // The name proves little, above all for "*.EXE", which may be an ordinary program and not a
  // self-extracting archive.
  if (!FileHoldsZip(path)) {
    ShowWithPath(owner, kStringNotZip, path);
    return false;
  }
  const bool password = Switches.extractWithPassword;
  command = StartEngineCommand(ChooseZipEngine(password), "pkunzip");
  if (!AppendOperand(command, " ", path)) return false;
  AppendSettings(command, SwitchColumn::ZipExtract,
                 {Setting::RestoreSubdirs, Setting::OverwriteExistingFiles, Setting::ExtractOnlyNewerFiles});
  AppendOrderSwitch(command);
  AppendZipGroup(command, {Setting::ZipDpmi, Setting::Use32BitIns, Setting::EmsUsage, Setting::XmsUsage,
                           Setting::ExtractInReverseOrder});
  AppendSettings(command, SwitchColumn::ZipExtract, {Setting::ExtractVolumeLabel, Setting::MultiVolumeSupport});
  if (command.route == EngineRoute::Dos && password && !AppendAskedPassword(owner, command, " -s")) return false;
  // No list file is written for a whole archive; the mask stands for its members.
  return AppendOperand(command, " ", "*.*");
}

DragExtraction ExtractInto(HWND source, const DragTarget& target, int kind) {
  WindowSlot* slot = SlotOfWindow(source);
  if (!slot) return DragExtraction::NotRun;
  // Created before the directory changes, because it remembers the current one and returns to it
  // on each way out below.
  ArchiveOperation operation;
  if (!operation.granted) return DragExtraction::NotRun;
  PasswordUse passwordUse;
  std::vector<std::string> members = SelectedMemberNames(slot->archiveList);
  std::string directory = DragTargetDirectory(source, target);
  if (members.empty()) return DragExtraction::NotRun;
  // The engine writes into the current directory, so going on after a failed change would put the
  // files in the wrong place.
  if (ChangeToDirectory(directory.c_str()) != 0) {
    ShowMessage(source, WithArgument(kTextCannotEnterTarget, directory).c_str(), kTextCaption, MB_OK);
    return DragExtraction::NotRun;
  }
  // The list names what was staged, for the add that may follow.
  if (!WriteListFile(members)) return DragExtraction::NotRun;
  if (ReadArchiveWord(source, WW_KIND) == KIND_OTHER)
    return ExtractOtherMembers(source, slot->archiveFile, directory, members,
                               target.kind == DragTarget::DirectoryPane && Switches.restoreSubdirs, false)
               ? DragExtraction::Complete
               : DragExtraction::Failed;
  const bool intoPane = target.kind == DragTarget::DirectoryPane;
  EngineCommand command{};
  if (!ComposeDragExtract(source, *slot, kind, intoPane, command)) return DragExtraction::NotRun;
  AppendQuiet(command);
  // Has to come before the run: the stamps record the targets as they were, for Delivered to judge
  // afterwards. The subdirectory flag must agree with the composed command, or the wrong paths
  // would be looked at.
  std::vector<FileStamp> stamps = StampTargets(directory, members, intoPane && Switches.restoreSubdirs);
  // The ZIP drag watches the launcher at once; ARJ's pauses first.
  EngineResult result = RunEngine(command, "KXDLL2.DLL", "unzip", {ExtractionInBackground(), false, kind != KIND_ZIP});
  // Kept apart from Failed, which means that the engine did run and may have left some files
  // behind.
  if (!result.ran) return DragExtraction::NotRun;
  return result.succeeded && Delivered(stamps) ? DragExtraction::Complete : DragExtraction::Failed;
}

// The extraction first; the source loses the members only once every one of them is on disk.
DragExtraction ExtractByDrag(HWND source, const DragTarget& target, int kind, bool move) {
  // ExtractInto's ArchiveOperation ends with this call, so the claim is released and the old
  // directory restored before the deletion starts.
  DragExtraction outcome = ExtractInto(source, target, kind);
  // A drag to the temp directory only stages the files, so the members stay in the source even
  // when a move was asked for.
  if (move && outcome == DragExtraction::Complete && target.kind != DragTarget::TempDirectory)
    DeleteSelectedMembers(source);
  return outcome;
}

}  // namespace

std::vector<std::string> SelectedMemberNames(HWND pane) {
  std::vector<std::string> names;
  for (const std::string& row : SelectedRowTexts(pane)) {
    // The view points into `row`, so the name is copied into the result before the loop goes on.
    // Comment rows and rows without a stored name are dropped, which means a selection can still
    // yield an empty list.
    std::string_view stored = RowStoredName(row);
    if (!IsCommentRow(row) && !stored.empty()) names.emplace_back(stored);
  }
  return names;
}

void ExtractSelectedCommand(HWND) {
  if (activeChild && managerMode) ExtractCommand(activeChild, nullptr);
}

bool ExtractCommand(HWND owner, std::string* target) {
  WindowSlot* slot = SlotOfWindow(activeChild);
  if (!slot) return false;
  // Handed over before an ArchiveOperation exists here, because ExtractArchivesCommand claims its
  // own and would be refused under this one. On this path `target` is not filled in.
  if (slot->focusList == slot->directoryList) return ExtractArchivesCommand(owner);
  ArchiveOperation operation;
  if (!operation.granted) return false;
  PasswordUse passwordUse;
  std::vector<std::string> members = SelectedMemberNames(slot->archiveList);
  if (members.empty()) {
    ShowStringMessage(owner, kStringNoMembers);
    return false;
  }
  std::string directory;
  if (!EnterExtractTarget(owner, directory)) return false;
  // Set before the extraction, so the caller can have the directory even when the result is false.
  if (target) *target = directory;
  const int kind = static_cast<int>(ReadArchiveWord(slot->childWindow, WW_KIND));
  if (kind == KIND_OTHER) {
    bool extracted = ExtractOtherMembers(owner, slot->archiveFile, directory, members, Switches.restoreSubdirs, true);
    RefreshDirectoryPane(SlotIndex(*slot));
    return extracted;
  }
  if (!WriteListFile(members)) return false;
  EngineCommand command{};
  if (!ComposeMemberExtract(owner, *slot, kind, command)) return false;
  AppendQuiet(command);
  EngineResult result = RunEngine(command, "KXDLL2.DLL", "unzip", {ExtractionInBackground(), false, true});
  // Done whatever the result, as a failed run may have written part of the files.
  RefreshDirectoryPane(SlotIndex(*slot));
  return result.succeeded;
}

bool ExtractArchivesCommand(HWND owner) {
  WindowSlot* slot = SlotOfWindow(activeChild);
  if (!slot) return false;
  ArchiveOperation operation;
  if (!operation.granted) return false;
  PasswordUse passwordUse;
  std::vector<std::string> archives;
  // The whole selection is checked before the first extraction, so one unsuitable row refuses the
  // command with nothing written. Comment rows are merely skipped.
  for (const std::string& row : SelectedRowTexts(slot->directoryList)) {
    if (IsCommentRow(row)) continue;
    // Prefers the stored name and falls back on the row's displayed name where there is none.
    std::string_view name = RowStoredName(row).empty() ? RowName(row) : RowStoredName(row);
    if (IsDirectoryRow(row) ||
        !(MatchFileMask(name, "*.ZIP") || MatchFileMask(name, "*.EXE") || MatchFileMask(name, "*.A??") ||
          IsOtherArchiveName(name))) {
      ShowStringMessage(owner, kStringNotArchive);
      return false;
    }
    std::string path = slot->directory;
    if (path.empty() || path.back() != '\\') path += '\\';
    archives.push_back(path.append(name));
  }
  if (archives.empty()) {
    ShowStringMessage(owner, kStringNoFiles);
    return false;
  }
  std::string directory;
  if (!EnterExtractTarget(owner, directory)) return false;
  bool done = true;
  for (const std::string& archive : archives) {
    if (IsOtherArchiveName(archive)) {
      // The call stands left of "&&" so that it runs even after an earlier failure; the other way
      // round, a false `done` would skip the archive.
      done = ExtractOtherMembers(owner, archive, directory, {}, Switches.restoreSubdirs, true) && done;
      continue;
    }
    EngineCommand command{};
    if (!ComposeWholeArchive(owner, archive, command)) {
      done = false;
      // A refused archive or a cancelled password ends the batch here, but the panes are still
      // refreshed for the archives already extracted.
      break;
    }
    AppendQuiet(command);
    EngineResult result = RunEngine(command, "KXDLL2.DLL", "unzip", {ExtractionInBackground(), false, true});
    done = done && result.succeeded;
    // An engine that could not start would probably fail for the next archive too, so the loop
    // stops. One that ran and reported failure only clears `done`, and the remaining archives are
    // still tried.
    if (!result.ran) break;
  }
  RefreshDirectoryPane(SlotIndex(*slot));
  return done;
}

std::string DragTargetDirectory(HWND source, const DragTarget& target) {
  auto withoutSeparator = [](std::string directory) {
    if (directory.size() > 2 && directory.back() == '\\') directory.pop_back();
    return directory;
  };
  // Looks for the slot that still shows the target pane. If none does, control falls through to
  // the temp directory at the end, as it does when a drive button yields no directory.
  if (target.kind == DragTarget::DirectoryPane)
    for (const WindowSlot& slot : WindowTable)
      if (slot.inUse && slot.directoryList == target.pane) return slot.directory;
  if (target.kind == DragTarget::DriveButton)
    if (WindowSlot* slot = SlotOfWindow(source)) {
      std::string directory = DriveDropDirectory(*slot, target.drive);
      if (!directory.empty()) return withoutSeparator(directory);
    }
  return Paths.tempDirectory;
}

// The kind is fixed by the caller's choice of procedure and selects the command's form; archives
// of the other kind are recognised inside by the window's own word.
DragExtraction ZipExtractByDrag(HWND source, const DragTarget& target, bool move) {
  return ExtractByDrag(source, target, KIND_ZIP, move);
}

DragExtraction ArjExtractByDrag(HWND source, const DragTarget& target, bool move) {
  return ExtractByDrag(source, target, KIND_ARJ, move);
}
