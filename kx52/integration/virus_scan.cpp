#include "kx52/integration/virus_scan.h"

#include <cctype>
#include <optional>
#include <string>

#include "kx52/catalogue/rows.h"
#include "kx52/core/centre_dialog.h"
#include "kx52/core/messages.h"
#include "kx52/core/modal_dialog.h"
#include "kx52/core/paths.h"
#include "kx52/core/records.h"
#include "kx52/core/settings.h"
#include "kx52/core/texts.h"
#include "kx52/core/window_words.h"
#include "kx52/drivers/command_words.h"
#include "kx52/drivers/engine_invocation.h"
#include "kx52/drivers/extraction_steps.h"
#include "kx52/drivers/other_commands.h"
#include "kx52/drivers/password_dialog.h"
#include "kx52/drivers/switch_settings.h"
#include "kx52/programs/open_file.h"
#include "kx52/windows/command_history.h"
#include "kx52/windows/list_control.h"
#include "platform/dos.h"
#include "platform/kernel.h"
#include "platform/user.h"

namespace {

constexpr int kDriveField = 389;
constexpr int kDriveHelp = 7034;
constexpr DWORD kDrivePauseMs = 500;
constexpr DWORD kScanPauseMs = 1000;
constexpr char kScanFolderName[] = "KX5SCAN";
constexpr int kStringNotArchive = 3002, kStringNoArchive = 3056;
// Every member, with its directories, overwriting: whatever the extraction settings say.
constexpr char kZipOverwrite[] = " -o", kZipWithPaths[] = " -d", kArjWithPaths[] = " X", kArjOverwrite[] = " -jyo";

// WinEnv: a value whose first letter is T means a Windows scanner.
bool WindowsScanner() {
  std::string value = ReadSettingText(Setting::WinEnv);
  return !value.empty() && std::toupper(static_cast<unsigned char>(value[0])) == 'T';
}

HWND Owner() { return activeChild ? activeChild : frameWindow; }

void Show(const std::string& text) { ShowMessage(Owner(), text.c_str(), kTextCaption, MB_OK | MB_ICONEXCLAMATION); }

std::string WithoutTrailingSeparator(std::string_view path) {
  std::string text(path);
  while (!text.empty() && text.back() == '\\') text.pop_back();
  return text;
}

// The scanner setting as the start of a command line. The setting may carry the scanner's own
// switches after its path, and the path may hold blanks: the longest leading stretch that names a
// file is the scanner, quoted so that it stays one word; the rest follows as the user wrote it. A
// setting already quoted, or naming no file (a program found on the search path), is taken as it is.
std::string ScannerCommand() {
  const std::string& setting = Paths.virusProgram;
  if (setting.empty() || setting[0] == '"') return setting;
  for (size_t end = setting.size(); end != std::string::npos && end > 0; end = setting.rfind(' ', end - 1)) {
    std::string program = setting.substr(0, end);
    std::optional<std::string> word = QuoteCommandWord(program);
    if (word && IsExistingFile(program)) return *word + setting.substr(end);
  }
  return setting;
}

// The scanner as a desktop program, with `argument` (a DOS path) when one is given.
void StartDesktopScanner(const std::string& argument) {
  std::string line = ScannerCommand();
  if (!argument.empty()) {
    std::optional<std::string> word = QuoteCommandWord(argument);
    if (!word) {
      Show(WithArgument(kTextCannotPassName, argument));
      return;
    }
    line += " " + *word;
  }
  bool started = WinExec(line.c_str(), SW_SHOW) >= 32;
  // Kept in the command history like the DOS runs; a desktop program is not waited for.
  std::vector<std::string> words = SplitCommandLine(line);
  RecordStartedCommand(words.empty() ? line : words[0], line, TerminalCommand({EngineRoute::Dos, line, line}, ""), started);
  if (!started) Show(WithArgument(kTextScannerNotStarted, Paths.virusProgram));
}

// The scanner through the launcher over `target`: "X:" a drive, "DIR\*.*" a directory. Like every
// engine run it shows in the status bar and goes into the command history with its outcome.
void RunDosScanner(const std::string& target, DWORD pauseMs) {
  std::string scanner = ScannerCommand();
  EngineCommand command{EngineRoute::Dos, scanner, scanner};
  if (!AppendOperand(command, " ", target)) return;
  DosRunOptions options;
  options.scanner = true;
  options.pauseMs = pauseMs;
  RunEngine(command, "", "", options);
}

void ScanDirectory(const std::string& directory, DWORD pauseMs) {
  if (WindowsScanner()) {
    if (ChangeToDirectory(directory.c_str()) == 0) StartDesktopScanner("");
    else Show(WithArgument(kTextCannotEnterScanDirectory, directory));
    return;
  }
  RunDosScanner(WithoutTrailingSeparator(directory) + "\\*.*", pauseMs);
}

// The drive letter of the dialog, or the temp directory's when none is typed; 0 (said so) when it
// names no drive of the drive table.
char ChosenDrive(HWND dialog) {
  std::string typed = DialogItemText(dialog, kDriveField);
  size_t first = typed.find_first_not_of(' ');
  char letter = first == std::string::npos ? Paths.tempDirectory[0] : typed[first];
  letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  UINT type = letter >= 'A' && letter <= 'Z' ? GetDriveType(letter - 'A') : DRIVE_UNKNOWN;
  if (type == DRIVE_UNKNOWN || type == DRIVE_NO_ROOT_DIR) {
    ShowMessage(dialog, WithArgument(kTextNotADrive, std::string(1, letter) + ":").c_str(), kTextCaption,
                MB_OK | MB_ICONEXCLAMATION);
    return 0;
  }
  return letter;
}

struct ScanTarget {
  std::string archive;  // empty: nothing to scan
  int kind = 0;
};

// The first selected file of the directory pane, when its name makes it an archive; the window's
// own archive otherwise, of the kind the window read it as.
ScanTarget ArchiveToScan(const WindowSlot& slot) {
  if (slot.focusList == slot.directoryList) {
    std::string row;
    if (!FirstSelectedRow(slot.directoryList, row) || IsDirectoryRow(row) || IsCommentRow(row)) return {};
    std::string name(RowStoredName(row).empty() ? RowName(row) : RowStoredName(row));
    std::string path = WithoutTrailingSeparator(FieldText(slot.directory)) + "\\" + name;
    FileKind file = KindOfFile(path);
    int kind = file == FileKind::ArjArchive                                      ? KIND_ARJ
               : file == FileKind::ZipArchive || file == FileKind::ZipProgram ? KIND_ZIP
               : file == FileKind::OtherArchive                                ? KIND_OTHER
                                                                                : 0;
    if (!kind) ShowStringMessage(Owner(), kStringNotArchive);
    return {kind ? path : std::string(), kind};
  }
  if (!slot.archivePath[0]) {
    ShowStringMessage(Owner(), kStringNoArchive);
    return {};
  }
  return {std::string(FieldText(slot.archiveFile)), static_cast<int>(ReadArchiveWord(slot.childWindow, WW_KIND))};
}

// The extraction into the current directory.
bool ComposeScanExtraction(const ScanTarget& target, EngineCommand& command) {
  const bool password = Switches.extractWithPassword;
  if (target.kind == KIND_ARJ) {
    command = StartEngineCommand(EngineRoute::Dos, "ARJ");
    AppendSwitch(command, kArjWithPaths);
    if (!AppendOperand(command, " ", target.archive)) return false;
    AppendSwitch(command, kArjOverwrite);
    return !password || AppendAskedPassword(Owner(), command, " -g");
  }
  command = StartEngineCommand(ChooseZipEngine(password), "pkunzip");
  if (!AppendOperand(command, " ", target.archive)) return false;
  AppendSwitch(command, kZipOverwrite);
  AppendSwitch(command, kZipWithPaths);
  if (password && !AppendAskedPassword(Owner(), command, " -s")) return false;
  AppendZipGroup(command, {Setting::ZipDpmi, Setting::Use32BitIns, Setting::EmsUsage, Setting::XmsUsage});
  AppendQuiet(command);
  return true;
}

// The scan folder, emptied and entered. False (said so) when it cannot be.
bool EnterEmptyScanFolder() {
  std::string folder = ScanFolder();
  if (IsExistingDirectory(folder) && KxRemoveTree(folder.c_str()) != 0) {
    Show(WithArgument(kTextScanFolderFailed, folder));
    return false;
  }
  if (_mkdir(folder.c_str()) != 0 || ChangeToDirectory(folder.c_str()) != 0) {
    Show(WithArgument(kTextScanFolderFailed, folder));
    return false;
  }
  return true;
}

// Every member with its directories into the emptied scan folder (the current directory). False
// when not all came out, which has been shown.
bool ExtractForScan(const ScanTarget& target) {
  bool extracted;
  if (target.kind == KIND_OTHER) {
    // The read-only formats have the internal engine, which shows what it refused.
    extracted = ExtractOtherMembers(Owner(), target.archive, ScanFolder(), {}, true, false);
  } else {
    PasswordUse passwordUse;
    EngineCommand command{};
    bool composed = ComposeScanExtraction(target, command);
    ClearPasswordBuffer();
    if (!composed) return false;
    DosRunOptions options;
    options.minimised = !Switches.viewArchiveProgress;
    EngineResult result = RunEngine(command, "KXDLL2.DLL", "unzip", options);
    WipeText(command.text);
    if (!result.ran) return false;
    extracted = result.succeeded;
  }
  // Scanning what did not come out would report a clean archive that was never looked at.
  if (!extracted) Show(WithArgument(kTextScanNotExtracted, target.archive));
  return extracted;
}

}  // namespace

std::string ScanFolder() { return WithoutTrailingSeparator(Paths.tempDirectory) + "\\" + kScanFolderName; }

BOOL CALLBACK KX4_ENTIREDRIVEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      CentreDialog(dialog);
      dialogCancelled = false;
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        char letter = ChosenDrive(dialog);
        if (!letter) return TRUE;
        ArchiveOperation operation;
        if (!operation.granted) return TRUE;
        std::string drive = std::string(1, letter) + ":";
        ChangeToDirectory((drive + "\\").c_str());
        // A desktop scanner is given the drive's root, which reaches it as a host directory.
        if (WindowsScanner()) StartDesktopScanner(drive + "\\");
        else RunDosScanner(drive, kDrivePauseMs);
        FinishDialog(dialog, IDOK);
        return TRUE;
      }
      return CancelOrHelpCommand(dialog, wParam, kDriveHelp);
  }
  return FALSE;
}

void ScanDriveCommand(HWND frame) { RunModalDialog(frame, "SCAN_DRV", KX4_ENTIREDRIVEDLGPROC, 0); }

void ScanDirectoryCommand(HWND) {
  WindowSlot* slot = activeChild ? SlotOfWindow(activeChild) : nullptr;
  if (!slot) return;
  ArchiveOperation operation;
  if (!operation.granted) return;
  ScanDirectory(std::string(FieldText(slot->directory)), kScanPauseMs);
}

void ScanArchiveCommand(HWND) {
  WindowSlot* slot = activeChild ? SlotOfWindow(activeChild) : nullptr;
  if (!slot) return;
  ArchiveOperation operation;
  if (!operation.granted) return;
  ScanTarget target = ArchiveToScan(*slot);
  if (target.archive.empty() || !EnterEmptyScanFolder()) return;
  if (!ExtractForScan(target)) return;
  ScanDirectory(ScanFolder(), kScanPauseMs);
}
