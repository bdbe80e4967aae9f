#include "kx52/drivers/member_view.h"

#include <sys/stat.h>
#include <unistd.h>

#include "kx52/catalogue/rows.h"
#include "kx52/core/file_mask.h"
#include "kx52/core/messages.h"
#include "kx52/core/paths.h"
#include "kx52/core/records.h"
#include "kx52/core/texts.h"
#include "kx52/core/window_words.h"
#include "kx52/drivers/engine_invocation.h"
#include "kx52/drivers/extraction_steps.h"
#include "kx52/drivers/other_commands.h"
#include "kx52/drivers/password_dialog.h"
#include "kx52/drivers/switch_settings.h"
#include "kx52/programs/launch.h"
#include "kx52/programs/open_with_association.h"
#include "kx52/windows/list_control.h"
#include "platform/dos.h"
#include "platform/user.h"

namespace {

constexpr int kStringNotProgram = 3023;
// The members a program run from an archive takes with it.
constexpr const char* kCompanions[] = {"*.DLL", "*.OVL"};

// The stored name of the first selected member row of the archive pane; empty when there is none
// or it is a comment or directory row.
std::string FirstSelectedMember(const WindowSlot& slot) {
  std::vector<int> rows = SelectedRows(slot.archiveList);
  if (rows.empty()) return {};
  std::string row = ListRowText(slot.archiveList, rows[0]);
  if (IsCommentRow(row) || IsDirectoryRow(row)) return {};
  return std::string(RowStoredName(row));
}

// An earlier copy of the member in the temp directory is removed, so that only what this
// extraction delivers can be opened. False (said so) when something there cannot be removed.
bool RemoveEarlierCopy(HWND window, const std::string& copy) {
  std::string host;
  struct stat st {};
  if (!DosPathToHost(copy, host) || lstat(host.c_str(), &st) != 0) return true;
  if (!S_ISDIR(st.st_mode) && unlink(host.c_str()) == 0) return true;
  ShowMessage(window, WithArgument(kTextCopyNotRemoved, copy).c_str(), kTextCaption, MB_OK);
  return false;
}

std::string TempWithSeparator() { return Paths.tempDirectory + "\\"; }

// Opening: the member alone into the temp directory, named there explicitly.
bool ComposeOpen(HWND window, const WindowSlot& slot, int kind, EngineCommand& command) {
  const bool password = Switches.extractWithPassword || ReadArchiveWord(slot.childWindow, WW_ENCRYPTED) != 0;
  if (kind == KIND_ARJ) {
    command = StartEngineCommand(EngineRoute::Dos, "ARJ");
    AppendSwitch(command, " E");
    if (!AppendOperand(command, " ", slot.archiveFile) || !AppendOperand(command, " !", ListFilePath())) return false;
    if (password && !AppendAskedPassword(window, command, " -g")) return false;
    if (!AppendOperand(command, " ", TempWithSeparator())) return false;
    AppendSwitch(command, " -jyo");
    AppendSwitch(command, " -p");
    return true;
  }
  command = StartEngineCommand(ChooseZipEngine(password), "pkunzip");
  if (command.route == EngineRoute::Dos)
    AppendZipGroup(command, {Setting::ZipDpmi, Setting::Use32BitIns, Setting::EmsUsage, Setting::XmsUsage});
  if (!AppendOperand(command, " ", slot.archiveFile) || !AppendOperand(command, " @", ListFilePath())) return false;
  AppendSwitch(command, " -o");
  if (command.route == EngineRoute::Dos && password && !AppendAskedPassword(window, command, " -s")) return false;
  if (!AppendOperand(command, " ", TempWithSeparator())) return false;
  if (command.route == EngineRoute::Internal && !Switches.viewArchiveProgress) AppendSwitch(command, " -q");
  return true;
}

// Running: the program with every DLL and overlay of the archive, into the temp directory.
bool ComposeRun(HWND window, const WindowSlot& slot, int kind, EngineCommand& command) {
  const bool password = Switches.extractWithPassword || ReadArchiveWord(slot.childWindow, WW_ENCRYPTED) != 0;
  command = kind == KIND_ARJ ? StartEngineCommand(EngineRoute::Dos, "ARJ")
                             : StartEngineCommand(ChooseZipEngine(password), "pkunzip");
  if (kind == KIND_ARJ) AppendSwitch(command, " E");
  if (kind == KIND_ARJ) {
    // The host arj matches patterns in one case only: the companions are in the list by name.
    if (!AppendOperand(command, " ", slot.archiveFile) || !AppendOperand(command, " !", ListFilePath())) return false;
    AppendSwitch(command, " -jyo");
    return !password || AppendAskedPassword(window, command, " -g");
  }
  if (!AppendOperand(command, " ", slot.archiveFile) || !AppendOperand(command, " @", ListFilePath())) return false;
  for (const char* companions : kCompanions)
    if (!AppendOperand(command, " ", companions)) return false;
  if (command.route == EngineRoute::Dos && password && !AppendAskedPassword(window, command, " -s")) return false;
  AppendSwitch(command, " -o");
  AppendOrderSwitch(command);
  AppendZipGroup(command, {Setting::ZipDpmi, Setting::Use32BitIns, Setting::EmsUsage, Setting::XmsUsage,
                           Setting::ExtractInReverseOrder});
  if (command.route == EngineRoute::Dos) return AppendOperand(command, " ", TempWithSeparator());
  AppendQuiet(command);
  return true;
}

enum class Use { Open, Run };

// The list of a run: the program, and for ARJ every companion of the archive pane by its name.
std::vector<std::string> RunEntries(const WindowSlot& slot, const std::string& member, int kind) {
  std::vector<std::string> entries{member};
  if (kind != KIND_ARJ) return entries;
  for (int i = 0, n = static_cast<int>(SendMessage(slot.archiveList, LB_GETCOUNT, 0, 0)); i < n; ++i) {
    std::string row = ListRowText(slot.archiveList, i);
    std::string stored(RowStoredName(row));
    if (IsCommentRow(row) || stored.empty() || stored == member) continue;
    for (const char* companions : kCompanions)
      if (MatchFileMask(stored.substr(stored.find_last_of("/\\") + 1), companions)) {
        entries.push_back(stored);
        break;
      }
  }
  return entries;
}

// The member extracted for `use`; true when its copy was delivered to `copy`.
bool ExtractToTemp(HWND window, const WindowSlot& slot, const std::string& member, const std::string& copy, Use use) {
  if (!RemoveEarlierCopy(window, copy)) return false;
  if (ChangeToDirectory(Paths.tempDirectory.c_str()) != 0) {
    ShowMessage(window, WithArgument(kTextCannotEnterTarget, Paths.tempDirectory).c_str(), kTextCaption, MB_OK);
    return false;
  }
  const int kind = static_cast<int>(ReadArchiveWord(slot.childWindow, WW_KIND));
  // The read-only formats: the internal engine writes the member itself, without its path.
  if (kind == KIND_OTHER) return ExtractOtherMembers(window, slot.archiveFile, Paths.tempDirectory, {member}, false, false);
  if (!WriteListFile(use == Use::Open ? std::vector<std::string>{member} : RunEntries(slot, member, kind))) return false;
  EngineCommand command{};
  if (!(use == Use::Open ? ComposeOpen(window, slot, kind, command) : ComposeRun(window, slot, kind, command)))
    return false;
  std::vector<FileStamp> stamps = StampTargets(Paths.tempDirectory, {member}, false);
  DosRunOptions options;
  options.minimised = use == Use::Open ? !Switches.viewArchiveProgress : UsualBackgroundRule();
  options.temporary = use == Use::Open;
  EngineResult result = RunEngine(command, "KXDLL2.DLL", "unzip", options);
  if (!result.ran) return false;
  if (result.succeeded && Delivered(stamps)) return true;
  // A failing archiver has reported why itself.
  if (result.succeeded) ShowMessage(window, WithArgument(kTextCopyNotExtracted, copy).c_str(), kTextCaption, MB_OK);
  return false;
}

}  // namespace

std::string TempCopyPath(std::string_view stored) {
  std::string path;
  if (!MemberCopyPath(Paths.tempDirectory, stored, false, path)) return {};
  return path;
}

void OpenFromArchive(HWND window) {
  WindowSlot* slot = SlotOfWindow(window);
  if (!slot) return;
  std::string member = FirstSelectedMember(*slot);
  std::string copy = TempCopyPath(member);
  if (copy.empty()) return;
  ArchiveOperation operation;
  if (!operation.granted) return;
  PasswordUse passwordUse;
  if (ExtractToTemp(window, *slot, member, copy, Use::Open)) OpenWithAssociation(window, SW_SHOWNORMAL, copy);
}

void RunFromArchive(HWND window, const std::string& program) {
  WindowSlot* slot = SlotOfWindow(window);
  if (!slot) return;
  std::string member = FirstSelectedMember(*slot);
  if (member.empty()) return;
  if (!MatchFileMask(member, "*.EXE") && !MatchFileMask(member, "*.COM")) {
    ShowStringMessage(window, kStringNotProgram);
    return;
  }
  std::string copy = TempCopyPath(member);
  if (copy.empty()) return;
  ArchiveOperation operation;
  if (!operation.granted) return;
  PasswordUse passwordUse;
  if (ExtractToTemp(window, *slot, member, copy, Use::Run)) LaunchProgram(window, program);
}
