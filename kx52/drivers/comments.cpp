/*
 * Runs the two comment commands, one for an archive's own comment and one for its selected
 * members. Each takes the active window's slot, obtains an ArchiveOperation, settles the target
 * archive and checks the free space. RunComment then composes a ZIP or ARJ command, runs it and
 * wipes its text. Members reach the engine through the list file, which must be written before the
 * command is run. The archive window is refreshed only if the engine ran.
 */
#include "kx52/drivers/comments.h"

#include <string>
#include <vector>

#include "kx52/core/messages.h"
#include "kx52/core/paths.h"
#include "kx52/core/records.h"
#include "kx52/core/window_words.h"
#include "kx52/drivers/add_switches.h"
#include "kx52/drivers/archive_choice.h"
#include "kx52/drivers/engine_invocation.h"
#include "kx52/drivers/other_commands.h"
#include "kx52/drivers/password_dialog.h"
#include "kx52/drivers/switch_settings.h"
#include "kx52/programs/open_file.h"
#include "kx52/windows/archive_refresh.h"
#include "kx52/windows/directory_pane.h"
#include "kx52/windows/list_control.h"

namespace {

// The ZIP comment commands' 2.x group.
constexpr Setting kCommentGroup[] = {Setting::ZipDpmi,  Setting::ZipCompatibilityMode, Setting::NetDetect,
                                     Setting::Use32BitIns, Setting::EmsUsage,       Setting::XmsUsage,
                                     Setting::SlowMemCopy};

// `kind` has a meaning only when `archive` is not empty.
struct Commented {
  std::string archive;  // empty: nothing to comment (a message was shown where one is due)
  int kind = 0;
};

std::string TempWithSeparator() { return std::string(Paths.tempDirectory) + "\\"; }

// The title's archive: the one file selected in the directory pane when it has the focus, else
// the window's own archive.
Commented TitleArchive(const WindowSlot& slot) {
  // Any focus other than the directory pane means the window's own archive.
  if (slot.focusList != slot.directoryList) {
    if (slot.archiveFile.empty()) {
      ShowStringMessage(slot.childWindow, 3056);
      return {};
    }
    return {slot.archiveFile, static_cast<int>(ReadArchiveWord(slot.childWindow, WW_KIND))};
  }
  // Counted separately because SelectedPaneFile returns an empty path both after a message and,
  // silently, for a directory or comment row. Only a count of exactly 1 marks the silent case.
  size_t selected = SelectedRows(slot.directoryList).size();
  std::string archive = SelectedPaneFile(slot, 3014, true);
  if (archive.empty() && selected != 1) return {};  // told already
  // An empty path here is that silent case. Document matches none of the tests below, so it ends
  // at message 3039 like a file that is no archive.
  FileKind kind = archive.empty() ? FileKind::Document : KindOfFile(archive);
  if (kind == FileKind::ZipArchive || kind == FileKind::ZipProgram) return {archive, KIND_ZIP};
  if (kind == FileKind::ArjArchive) return {archive, KIND_ARJ};
  if (kind == FileKind::OtherArchive) return {archive, KIND_OTHER};
  ShowStringMessage(slot.childWindow, 3039);
  return {};
}

// The need is the selected rows' sizes plus the window's WW_ARCHIVE_BYTES. Rows of 300,000 bytes
// and an archive of 1,200,000 need 1,500,000 on both the temp directory's drive and the archive's;
// 1,400,000 free on either gives 3005.
bool HasRoom(const WindowSlot& slot, HWND list, const std::string& archive) {
  uint64_t need = SelectedRowBytes(list) + static_cast<uint64_t>(ReadArchiveWord(slot.childWindow, WW_ARCHIVE_BYTES));
  if (RoomFor(need, archive, DirectoryPart(archive, true))) return true;
  ShowStringMessage(slot.childWindow, 3005);
  return false;
}

// ZIP: " -z" or " -c", the archive, the 2.x group, the date rule, the password and the temp
// directory; a member comment names its members through the list file.
bool ComposeZip(const char* word, const std::string& archive, bool members, EngineCommand& command) {
  // The route is chosen first because AppendZipGroup and the " -q" test below both depend on it.
  command = StartEngineCommand(ChooseZipEngine(Switches.password), "pkzip");
  AppendSwitch(command, word);
  if (!AppendOperand(command, " ", archive)) return false;
  AppendZipGroup(command, kCommentGroup);
  AppendDateRule(command, SwitchColumn::ZipAdd);
  // From here on the text may hold the password, so a later false return relies on RunComment to
  // wipe it.
  if (!AppendAskedPassword(command, Switches.password, " -s")) return false;
  if (!AppendOperand(command, " -b", TempWithSeparator())) return false;
  if (members && !AppendOperand(command, " @", ListFilePath())) return false;
  if (command.route == EngineRoute::Internal && UsualQuietRule()) AppendSwitch(command, " -q");
  return true;
}

// ARJ: "C -z" or "C -jz", the archive, the date rule, " -k", the temp directory, the password and
// the list file of the members.
bool ComposeArj(const char* word, const std::string& archive, bool members, EngineCommand& command) {
  command = StartEngineCommand(EngineRoute::Dos, "ARJ");
  AppendSwitch(command, word);
  if (!AppendOperand(command, " ", archive)) return false;
  AppendDateRule(command, SwitchColumn::Arj);
  AppendSwitch(command, SwitchText(Setting::KeepBackup, SwitchColumn::Arj));
  if (!AppendOperand(command, " -w", TempWithSeparator())) return false;
  if (!AppendAskedPassword(command, Switches.password, " -g")) return false;
  // A title comment names no members and succeeds without the list file.
  return !members || AppendOperand(command, " !", ListFilePath());
}

// The comment is typed in the engine's window, so the run is always shown.
bool RunComment(const Commented& target, bool members) {
  // This must come before composing: past it, any kind other than KIND_ZIP gets an ARJ command.
  if (RefuseReadOnlyKind(activeChild ? activeChild : frameWindow, target.kind)) return false;
  EngineCommand command{};
  bool composed = target.kind == KIND_ZIP ? ComposeZip(members ? " -c" : " -z", target.archive, members, command)
                                          : ComposeArj(members ? " C -jz" : " C -z", target.archive, members, command);
  // The command text now carries its own copy of the password, so the buffer need not keep it
  // while the engine's window is open. It is cleared after a failed composition too.
  ClearPasswordBuffer();
  if (!composed) {
    WipeText(command.text);
    return false;
  }
  EngineResult result = RunEngine(command, "KXDLL1.DLL", "zip", DosRunOptions{});
  WipeText(command.text);
  // Reports that the engine ran, not that it succeeded, so the callers refresh their windows even
  // after a run that ended in an error.
  return result.ran;
}

// Null in Express mode or without an active child window; both commands then do nothing and show
// no message.
WindowSlot* ActiveSlot() { return activeChild && managerMode ? SlotOfWindow(activeChild) : nullptr; }

}  // namespace

void CommentTitle(HWND) {
  WindowSlot* slot = ActiveSlot();
  if (!slot) return;
  ArchiveOperation operation;
  if (!operation.granted) return;
  // Declared before the first step that can return early, so its cleanup covers each way out from
  // here on.
  PasswordUse passwordUse;
  Commented target = TitleArchive(*slot);
  if (target.archive.empty()) return;
  EnterDirectoryOf(target.archive, false);
  // focusList is the list the target was chosen from when the directory pane has the focus, so the
  // chosen file's own size is counted.
  if (!HasRoom(*slot, slot->focusList, target.archive)) return;
  if (!RunComment(target, false)) return;
  // The refresh functions take an index, which this subtraction gives only because the slot points
  // into WindowTable itself.
  int index = static_cast<int>(slot - WindowTable.data());
  if (slot->focusList == slot->directoryList) RefreshDirectoryPane(index);
  RefreshArchiveWindow(index);
}

void CommentMembers(HWND) {
  WindowSlot* slot = ActiveSlot();
  if (!slot) return;
  ArchiveOperation operation;
  if (!operation.granted) return;
  PasswordUse passwordUse;
  if (slot->archiveFile.empty() || SelectedRows(slot->archiveList).empty()) {
    ShowStringMessage(slot->childWindow, 3014);
    return;
  }
  std::vector<std::string> names = SelectedStoredNames(slot->archiveList);
  // Names can be empty although rows are selected, when these are all comment rows; the command
  // then ends without a message.
  if (names.empty() || !WriteListFile(names)) return;
  Commented target{slot->archiveFile, static_cast<int>(ReadArchiveWord(slot->childWindow, WW_KIND))};
  EnterDirectoryOf(target.archive, false);
  if (!HasRoom(*slot, slot->archiveList, target.archive)) return;
  // Unlike CommentTitle, this leaves the directory pane as it is and refreshes the archive window
  // alone.
  if (RunComment(target, true)) RefreshArchiveWindow(static_cast<int>(slot - WindowTable.data()));
}
