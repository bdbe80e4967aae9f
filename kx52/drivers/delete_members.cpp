#include "kx52/drivers/delete_members.h"

#include <string>
#include <vector>

#include "kx52/catalogue/rows.h"
#include "kx52/core/messages.h"
#include "kx52/core/paths.h"
#include "kx52/core/records.h"
#include "kx52/core/texts.h"
#include "kx52/core/window_words.h"
#include "kx52/drivers/engine_invocation.h"
#include "kx52/drivers/other_commands.h"
#include "kx52/drivers/password_dialog.h"
#include "kx52/drivers/switch_settings.h"
#include "kx52/windows/archive_refresh.h"
#include "kx52/windows/confirm_delete.h"
#include "kx52/windows/list_control.h"
#include "platform/user.h"

namespace {

constexpr int kStringNothingSelected = 3045;
constexpr int kStringDeleteQuestion = 3062;
constexpr int kStringDeletingAll = 3027;
constexpr size_t kNamesShown = 6;

struct Selection {
  std::vector<std::string> shown;   // as the pane shows them, for the confirmation
  std::vector<std::string> stored;  // as the archive stores them, for the archiver
  bool comment = false;             // a comment row was selected
};

// Every selected row of the pane; comment rows are only noted.
Selection SelectedMembers(HWND list) {
  Selection s;
  for (int index : SelectedRows(list)) {
    std::string row = ListRowText(list, index);
    if (IsCommentRow(row)) {
      s.comment = true;
      continue;
    }
    s.shown.emplace_back(RowName(row));
    s.stored.emplace_back(RowStoredName(row));
  }
  return s;
}

// The first six names, each followed by a blank, and "..." when there are more.
std::string ConfirmationNames(const std::vector<std::string>& names) {
  std::string text;
  for (size_t i = 0; i < names.size() && i < kNamesShown; ++i) text += names[i] + " ";
  if (names.size() > kNamesShown) text += "...";
  return text;
}

bool Confirmed(HWND window, const Selection& selection) {
  if (!(ConfirmFlags & CONFIRM_DELETE) || confirmationAnswer == AnswerYesToAll) return true;
  std::string question;
  LoadStringText(kStringDeleteQuestion, question, 128);
  int answer = AskDelete(window, question, ConfirmationNames(selection.shown));
  return answer == AnswerYes || answer == AnswerYesToAll;
}

// The password a delete passes when `password` is on or the archive holds encrypted members;
// false when the user gave none.
bool AskedPassword(HWND window, bool& passes) {
  passes = Switches.password || ReadArchiveWord(window, WW_ENCRYPTED) != 0;
  return !passes || PasswordDialog(window);
}

std::string TempDirectoryWithSeparator() {
  std::string temp(FieldText(Paths.tempDirectory));
  if (temp.empty() || temp.back() != '\\') temp += '\\';
  return temp;
}

// pkzip -d A @L [-s password] -bT\, or the internal engine's text of the same.
bool ComposeZipDelete(const std::string& archive, bool passes, EngineCommand& command) {
  command = StartEngineCommand(ChooseZipEngine(passes), "pkzip");
  AppendSwitch(command, " -d");
  if (!AppendOperand(command, " ", archive) || !AppendOperand(command, " @", ListFilePath())) return false;
  if (passes && !AppendPassword(command, " -s", PasswordBuffer)) return false;
  if (!AppendOperand(command, " -b", TempDirectoryWithSeparator())) return false;
  if (command.route == EngineRoute::Internal && UsualQuietRule()) AppendSwitch(command, " -q");
  return true;
}

// ARJ D A !L -wT\ [-g password] [-k]. The host arj matches a bare name against every directory,
// so names are matched by their whole stored path (-p).
bool ComposeArjDelete(const std::string& archive, bool passes, EngineCommand& command) {
  command = StartEngineCommand(EngineRoute::Dos, "ARJ");
  AppendSwitch(command, " D");
  if (!AppendOperand(command, " ", archive) || !AppendOperand(command, " !", ListFilePath())) return false;
  AppendSwitch(command, " -p");
  if (!AppendOperand(command, " -w", TempDirectoryWithSeparator())) return false;
  if (passes && !AppendPassword(command, " -g", PasswordBuffer)) return false;
  AppendSwitch(command, SwitchText(Setting::KeepBackup, SwitchColumn::Arj));
  return true;
}

}  // namespace

bool DeleteSelectedMembers(HWND window) {
  WindowSlot* slot = SlotOfWindow(window);
  if (!slot || FieldText(slot->archiveFile).empty()) return false;
  if (RefuseReadOnlyKind(window, static_cast<int>(ReadArchiveWord(window, WW_KIND)))) return false;
  ArchiveOperation operation;
  if (!operation.granted) return false;
  Selection selection = SelectedMembers(slot->archiveList);
  if (selection.stored.empty() || !Confirmed(window, selection)) return false;
  if (!WriteListFile(selection.stored)) return false;
  if (static_cast<int64_t>(selection.stored.size()) == ReadArchiveWord(window, WW_MEMBER_COUNT)) {
    ShowStringMessage(window, kStringDeletingAll);
    return false;
  }
  PasswordUse passwordUse;
  bool passes = false;
  if (!AskedPassword(window, passes)) return false;
  std::string archive(FieldText(slot->archiveFile));
  bool zip = ReadArchiveWord(window, WW_KIND) == KIND_ZIP;
  EngineCommand command{};
  bool composed = zip ? ComposeZipDelete(archive, passes, command) : ComposeArjDelete(archive, passes, command);
  ClearPasswordBuffer();
  if (!composed) return false;
  DosRunOptions options;
  options.minimised = !Switches.viewArchiveProgress;
  options.pause = !zip;
  EngineResult result = RunEngine(command, "KXDLL1.DLL", "zip", options);
  WipeText(command.text);
  RefreshArchiveWindow(static_cast<int>(slot - WindowTable.data()));
  if (result.ran && !result.succeeded) {
    std::string text = WithArgument(kTextDeleteFailed, FieldText(slot->archivePath));
    ShowMessage(window, text.c_str(), kTextCaption, MB_OK | MB_ICONEXCLAMATION);
  }
  return result.ran && result.succeeded;
}

void DeleteArchiveSelection(HWND) {
  WindowSlot* slot = activeChild && managerMode ? SlotOfWindow(activeChild) : nullptr;
  if (!slot) return;
  Selection selection = SelectedMembers(slot->archiveList);
  if (selection.comment) {
    ShowMessage(activeChild, kTextNoCommentDelete, kTextCaption, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (selection.stored.empty()) {
    ShowStringMessage(activeChild, kStringNothingSelected);
    return;
  }
  confirmationAnswer = 0;
  DeleteSelectedMembers(activeChild);
}
