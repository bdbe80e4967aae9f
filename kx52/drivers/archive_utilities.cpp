#include "kx52/drivers/archive_utilities.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "kx52/catalogue/rows.h"
#include "kx52/core/centre_dialog.h"
#include "kx52/core/file_mask.h"
#include "kx52/core/messages.h"
#include "kx52/core/modal_dialog.h"
#include "kx52/core/paths.h"
#include "kx52/core/records.h"
#include "kx52/core/texts.h"
#include "kx52/core/window_words.h"
#include "kx52/drivers/add_switches.h"
#include "kx52/drivers/archive_choice.h"
#include "kx52/drivers/engine_invocation.h"
#include "kx52/drivers/other_commands.h"
#include "kx52/drivers/password_dialog.h"
#include "kx52/drivers/switch_settings.h"
#include "kx52/express/archive_prompt.h"
#include "kx52/windows/archive_refresh.h"
#include "kx52/windows/directory_pane.h"
#include "kx52/windows/list_control.h"
#include "platform/dos.h"
#include "platform/user.h"

namespace {

constexpr int kJoinNameEdit = 369;
constexpr int kJoinHelp = 7089;
constexpr int kStringNothingSelected = 3045;
constexpr int kStringOnlyArj = 3013;
constexpr int kStringOnlyZip = 425;
constexpr int kStringNotZip = 3039;
constexpr int kStringNotArj = 3029;
constexpr int kStringNoArchiveRow = 3014;
constexpr int kStringNoRoom = 3005;
constexpr int kStringNotCreated = 3006;

HWND Owner() { return activeChild ? activeChild : frameWindow; }

std::string TempWithSeparator() { return std::string(Paths.tempDirectory) + "\\"; }

WindowSlot* ManagerSlot() { return managerMode && activeChild ? SlotOfWindow(activeChild) : nullptr; }

// The archive a self-extracting or repair command works on: Express mode asks for one, Manager
// mode takes the directory pane's selection (or, for `windowArchive` commands with the archive
// pane focused, the window's own archive). Empty when there is none (told where that is due).
std::string ChosenArchive(WindowSlot* slot, bool windowArchive) {
  if (!managerMode) {
    std::string archive;
    return ExpressArchivePrompt(frameWindow, archive) ? archive : std::string();
  }
  if (!slot) return {};
  if (windowArchive && slot->focusList == slot->archiveList) {
    if (slot->archiveFile.empty()) ShowStringMessage(slot->childWindow, kStringNothingSelected);
    return slot->archiveFile;
  }
  return SelectedPaneFile(*slot, kStringNothingSelected, windowArchive);
}

bool Matches(const std::string& path, const char* mask, int refusal) {
  if (MatchFileMask(path, mask)) return true;
  ShowStringMessage(Owner(), refusal);
  return false;
}

void RefreshPane(WindowSlot* slot) {
  if (slot && managerMode) RefreshDirectoryPane(static_cast<int>(slot - WindowTable.data()));
}

DosRunOptions Background(bool alsoForVolumes) {
  DosRunOptions options;
  options.minimised = !Switches.viewArchiveProgress && !(alsoForVolumes && Switches.multiVolumeSupport);
  return options;
}

bool Run(EngineCommand& command, const DosRunOptions& options) {
  EngineResult result = RunDosCommand(command.text, options);
  WipeText(command.text);
  return result.ran && result.succeeded;
}

// Room for a repair: twice the damaged archive's size on the temp directory's drive and on
// `directory`'s. The archive is only read.
bool RoomToRepair(const std::string& archive, const std::string& directory) {
  std::string host;
  struct stat st {};
  int fd = DosPathToHost(archive, host) ? open(host.c_str(), O_RDONLY | O_CLOEXEC) : -1;
  bool known = fd >= 0 && fstat(fd, &st) == 0;
  if (fd >= 0) close(fd);
  if (!known) {
    ShowMessage(Owner(), StringMessage(kStringNotCreated, archive).c_str(), kTextCaption, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  if (RoomFor(2 * static_cast<uint64_t>(st.st_size), archive, directory)) return true;
  ShowStringMessage(Owner(), kStringNoRoom);
  return false;
}

// A new file `to` holding the bytes of `from`; neither is reached through a link. False, with
// nothing made, when it cannot be written whole.
bool CopyToNewFile(const std::string& from, const std::string& to) {
  std::string source, target;
  if (!DosPathToHost(from, source) || !DosPathToHost(to, target)) return false;
  int in = open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) return false;
  int out = open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  bool whole = out >= 0;
  std::vector<char> buffer(1 << 20);
  for (ssize_t n; whole && (n = read(in, buffer.data(), buffer.size())) != 0;) {
    whole = n > 0;
    for (ssize_t done = 0; whole && done < n;) {
      ssize_t w = write(out, buffer.data() + done, static_cast<size_t>(n - done));
      whole = w > 0;
      done += w;
    }
  }
  close(in);
  if (out >= 0 && close(out) != 0) whole = false;
  if (!whole && out >= 0) unlink(target.c_str());
  return whole;
}

// arj writes its program into the copy, whose mode is a file's: it becomes a program's.
void MakeRunnable(const std::string& program) {
  std::string host;
  mode_t mask = umask(0);
  umask(mask);
  if (DosPathToHost(program, host)) chmod(host.c_str(), 0777 & ~mask);
}

// The copy that arj turns into its self-extracting program: made anew, an old one replaced only
// when the user agrees.
bool PrepareProgramCopy(const std::string& archive, const std::string& program) {
  if (IsExistingFile(program) || IsExistingDirectory(program)) {
    if (ShowMessage(Owner(), WithArgument(kTextProgramExists, program).c_str(), kTextCaption,
                    MB_YESNO | MB_ICONQUESTION) != IDYES)
      return false;
    if (_unlink(program.c_str()) != 0) {
      ShowMessage(Owner(), WithArgument(kTextCannotReplaceProgram, program).c_str(), kTextCaption, MB_OK | MB_ICONEXCLAMATION);
      return false;
    }
  }
  if (CopyToNewFile(archive, program)) return true;
  ShowMessage(Owner(), StringMessage(kStringNotCreated, program).c_str(), kTextCaption, MB_OK | MB_ICONEXCLAMATION);
  return false;
}

// The selected rows of the directory pane: false (after `refusal`) when one matches none of the
// masks; the names matching `listed` as full paths.
bool SelectedArchives(const WindowSlot& slot, const char* accepted, int refusal, std::vector<std::string>& listed) {
  std::string directory = slot.directory;
  if (directory.empty() || directory.back() != '\\') directory += '\\';
  for (int index : SelectedRows(slot.directoryList)) {
    std::string row = ListRowText(slot.directoryList, index);
    if (IsCommentRow(row)) continue;
    std::string name(IsDirectoryRow(row) ? RowName(row) : RowStoredName(row));
    if (IsDirectoryRow(row) || !MatchFileMask(name, accepted)) {
      ShowStringMessage(Owner(), refusal);
      return false;
    }
    if (MatchFileMask(name, "*.ARJ")) listed.push_back(directory + name);
  }
  return true;
}

// OK of the Join dialog: the selection checked again, the archives listed and joined into the
// typed name, made in the window's directory.
void JoinInto(HWND dialog, const WindowSlot& slot, const std::string& typed) {
  std::vector<std::string> archives;
  if (!SelectedArchives(slot, "*.A??", kStringOnlyArj, archives) || archives.empty()) return;
  if (!WriteListFile(archives)) return;
  std::string directory = slot.directory;
  if (directory.empty() || directory.back() != '\\') directory += '\\';
  EngineCommand command = StartEngineCommand(EngineRoute::Dos, "ARJ");
  AppendSwitch(command, " J");
  if (!AppendOperand(command, " ", AbsoluteDosPath(typed, directory))) return;
  AppendSwitch(command, SwitchText(Setting::MultiVolumeSupport, SwitchColumn::Arj));
  PasswordUse passwordUse;
  // A cancelled password leaves the password out; the join still runs.
  if ((Switches.password || ReadArchiveWord(slot.childWindow, WW_ENCRYPTED) != 0) && PasswordDialog(dialog) &&
      !AppendPassword(command, " -g", PasswordBuffer))
    return;
  ClearPasswordBuffer();
  if (!AppendOperand(command, " !", ListFilePath())) return;
  ChangeToDirectory(slot.directory.c_str());
  Run(command, Background(true));
  RefreshDirectoryPane(static_cast<int>(&slot - WindowTable.data()));
}

// The window whose selection the open Join dialog joins.
const WindowSlot* joinSlot = nullptr;

BOOL CALLBACK JOINARJDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      CentreDialog(dialog);
      dialogCancelled = 0;
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        std::string typed = DialogItemText(dialog, kJoinNameEdit);
        if (typed.find_first_not_of(' ') == std::string::npos) {
          ShowMessage(dialog, kTextNeedFileName, kTextCaption, MB_OK | MB_ICONEXCLAMATION);
          return TRUE;
        }
        if (RefuseOverlongField(dialog, kJoinNameEdit, typed)) return TRUE;
        JoinInto(dialog, *joinSlot, typed);
        FinishDialog(dialog, IDOK);
        return TRUE;
      }
      return CancelOrHelpCommand(dialog, wParam, kJoinHelp);
    default: return FALSE;
  }
}

}  // namespace

void MakeArjSelfExtracting(HWND) {
  WindowSlot* slot = ManagerSlot();
  ArchiveOperation operation;
  if (!operation.granted) return;
  std::string archive = ChosenArchive(slot, true);
  if (archive.empty() || !Matches(archive, "*.ARJ", kStringOnlyArj)) return;
  EnterDirectoryOf(archive, false);
  // arj writes its self-extracting program over the archive it reads: it reads a copy, so the
  // archive itself is never touched.
  std::string program = WithExtension(archive, "EXE");
  PasswordUse passwordUse;
  EngineCommand command = StartEngineCommand(EngineRoute::Dos, "ARJ");
  AppendSwitch(command, " Y");
  bool composed = AppendOperand(command, " ", program);
  AppendSwitch(command, " -je -jyo");
  AppendSwitch(command, SwitchText(Setting::RecurseSubdirs, SwitchColumn::Arj));
  AppendDateRule(command, SwitchColumn::Arj);
  AppendSwitch(command, SwitchText(Setting::KeepBackup, SwitchColumn::Arj));
  composed = composed && AppendOperand(command, " -w", TempWithSeparator()) &&
             AppendAskedPassword(command, Switches.password, " -g");
  ClearPasswordBuffer();
  if (!composed || !PrepareProgramCopy(archive, program)) {
    WipeText(command.text);
    return;
  }
  if (Run(command, Background(true))) {
    MakeRunnable(program);
  } else {
    _unlink(program.c_str());
    ShowMessage(Owner(), WithArgument(kTextProgramNotMade, program).c_str(), kTextCaption, MB_OK | MB_ICONEXCLAMATION);
  }
  RefreshPane(slot);
}

void MakeZipSelfExtracting(HWND) {
  WindowSlot* slot = ManagerSlot();
  ArchiveOperation operation;
  if (!operation.granted) return;
  std::string archive = ChosenArchive(slot, true);
  if (archive.empty() || !Matches(archive, "*.ZIP", kStringOnlyZip)) return;
  EngineCommand command = StartEngineCommand(EngineRoute::Dos, "zip2exe");
  if (!AppendOperand(command, " ", archive)) return;
  // zip2exe asks before it replaces a program: its window is shown.
  Run(command, DosRunOptions{});
  RefreshPane(slot);
}

void RepairArj(HWND) {
  WindowSlot* slot = ManagerSlot();
  ArchiveOperation operation;
  if (!operation.granted) return;
  std::string archive = ChosenArchive(slot, false);
  if (archive.empty()) return;
  EnterDirectoryOf(archive, false);
  std::string directory = slot && managerMode ? slot->directory : DirectoryPart(archive, true);
  if (!RoomToRepair(archive, directory)) return;
  // What can be recovered comes out with its paths into the archive's directory.
  PasswordUse passwordUse;
  EngineCommand command = StartEngineCommand(EngineRoute::Dos, "ARJ");
  AppendSwitch(command, " X");
  if (!AppendOperand(command, " ", archive)) return;
  AppendSwitch(command, " -jr");
  AppendDateRule(command, SwitchColumn::Arj);
  AppendSwitch(command, SwitchText(Setting::MultiVolumeSupport, SwitchColumn::Arj));
  if (!AppendOperand(command, " -w", TempWithSeparator()) ||
      !AppendAskedPassword(command, Switches.extractWithPassword, " -g"))
    return;
  ClearPasswordBuffer();
  Run(command, Background(false));
  RefreshPane(slot);
}

void RepairZip(HWND) {
  WindowSlot* slot = ManagerSlot();
  ArchiveOperation operation;
  if (!operation.granted) return;
  std::string archive = ChosenArchive(slot, false);
  if (archive.empty() || !Matches(archive, "*.ZIP", kStringNotZip)) return;
  std::string base = slot && managerMode ? slot->directory : DirectoryPart(archive, false);
  ChangeToDirectory(base.c_str());
  if (!RoomToRepair(archive, base)) return;
  // pkzipfix only reads the archive and writes PKFIXED.ZIP into the base directory.
  EngineCommand command = StartEngineCommand(EngineRoute::Dos, "pkzipfix");
  if (!AppendOperand(command, " ", archive) || !AppendOperand(command, " ", base)) return;
  Run(command, Background(false));
  RefreshPane(slot);
}

void JoinArjFiles(HWND) {
  WindowSlot* slot = ManagerSlot();
  if (!slot) return;
  ArchiveOperation operation;
  if (!operation.granted) return;
  std::vector<std::string> archives;
  if (SelectedRows(slot->directoryList).empty()) {
    ShowStringMessage(slot->childWindow, kStringNothingSelected);
    dialogCancelled = 1;
    return;
  }
  if (!SelectedArchives(*slot, "*.ARJ", kStringOnlyArj, archives)) {
    dialogCancelled = 1;
    return;
  }
  joinSlot = slot;
  RunModalDialog(slot->childWindow, "JOIN_ARJ_FILES", JOINARJDLGPROC, 0);
  joinSlot = nullptr;
}

void RenameInArj(HWND) {
  WindowSlot* slot = ManagerSlot();
  if (!slot) return;
  const int kind = static_cast<int>(ReadArchiveWord(slot->childWindow, WW_KIND));
  if (RefuseReadOnlyKind(slot->childWindow, kind)) return;
  if (kind != KIND_ARJ || slot->archiveFile.empty()) {
    ShowMessage(slot->childWindow, StringMessage(kStringNotArj, "").c_str(), kTextCaption, MB_OK | MB_ICONSTOP);
    return;
  }
  ArchiveOperation operation;
  if (!operation.granted) return;
  if (SelectedRows(slot->archiveList).empty()) {
    ShowStringMessage(slot->childWindow, kStringNoArchiveRow);
    return;
  }
  std::vector<std::string> names = SelectedStoredNames(slot->archiveList);
  if (names.empty() || !WriteListFile(names)) return;
  EnterDirectoryOf(slot->archiveFile, false);
  PasswordUse passwordUse;
  EngineCommand command = StartEngineCommand(EngineRoute::Dos, "ARJ");
  AppendSwitch(command, " N");
  if (!AppendOperand(command, " ", slot->archiveFile)) return;
  AppendDateRule(command, SwitchColumn::Arj);
  AppendSwitch(command, SwitchText(Setting::KeepBackup, SwitchColumn::Arj));
  AppendSwitch(command, SwitchText(Setting::MultiVolumeSupport, SwitchColumn::Arj));
  if (!AppendOperand(command, " -w", TempWithSeparator()) || !AppendAskedPassword(command, Switches.password, " -g") ||
      !AppendOperand(command, " !", ListFilePath()))
    return;
  ClearPasswordBuffer();
  // arj asks for every new name in its window.
  Run(command, DosRunOptions{});
  int index = static_cast<int>(slot - WindowTable.data());
  RefreshDirectoryPane(index);
  RefreshArchiveWindow(index);
}
