/*
 * Turns the first selected row of the active window's directory pane into a command the user can
 * edit, and starts it. RunCommand fills a RunRequest and passes its address as the dialog's
 * lParam; RUNDLGPROC keeps it in request and writes the composed command back on OK. RunCommand
 * then remembers the command, changes to the pane's directory and calls StartCommand. Browse and
 * the history list both refill the two fields through ShowSplit.
 */
#include "kx52/programs/run_dialog.h"

#include <utility>

#include "kx52/catalogue/rows.h"
#include "kx52/core/centre_dialog.h"
#include "kx52/core/messages.h"
#include "kx52/core/modal_dialog.h"
#include "kx52/core/paths.h"
#include "kx52/core/records.h"
#include "kx52/core/settings.h"
#include "kx52/core/window_words.h"
#include "kx52/programs/open_dialog.h"
#include "kx52/programs/history_controls.h"
#include "kx52/programs/launch.h"
#include "kx52/programs/start_command.h"
#include "kx52/windows/list_control.h"
#include "platform/commdlg.h"
#include "platform/user.h"

namespace {

constexpr int kHelpContext = 7088;
constexpr int kStringNothingSelected = 3045;
constexpr int kStringNoDirectories = 3055;
constexpr int kStringNeedName = 3004;
// The literal's own terminator supplies the second null that ends the filter list.
constexpr char kBrowseFilter[] = "Programs *.Exe *.Com *.Bat *.Pif\0*.exe;*.com;*.bat;*.pif\0";

// What the dialog was given and what it chose.
struct RunRequest {
  std::string file;  // the selected row's name on disk
  std::string command;
  bool minimized;
};
// Points at a local of RunCommand, so it is valid just while the modal dialog runs.
RunRequest* request = nullptr;

// A path split at its last backslash into "Current Path:" and "Command Line:".
void ShowSplit(HWND dialog, std::string_view path) {
  // "C:\TOOLS\RUN.EXE" gives "C:\TOOLS" and "RUN.EXE"; a text without a backslash goes whole into
  // the command field and empties the path.
  size_t slash = path.rfind('\\');
  std::string directory = slash == std::string_view::npos ? "" : std::string(path.substr(0, slash));
  std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
  // A root keeps its backslash so that it still names the root ("C:\").
  if (directory.size() == 2 && directory[1] == ':') directory += '\\';
  SetDlgItemText(dialog, IDC_RUN_PATH, directory.c_str());
  SetDlgItemText(dialog, IDC_RUN_COMMAND, name.c_str());
}

void Browse(HWND dialog) {
  std::string file;
  if (BrowseForFile(dialog, kBrowseFilter, 0, file)) ShowSplit(dialog, file);
}

void ChooseHistoryEntry(HWND dialog) {
  HWND combo = GetDlgItem(dialog, IDC_RUN_HISTORY);
  LRESULT index = SendMessage(combo, CB_GETCURSEL, 0, 0);
  // A negative index means that nothing is selected; the fields then stay as they are.
  if (index < 0) return;
  ShowSplit(dialog, ListRowText(combo, static_cast<int>(index), true));
}

}  // namespace

// "C:\TOOLS\" with "RUN.EXE /x" gives "C:\TOOLS\RUN.EXE /x", while "D:\RUN.EXE" comes back
// unchanged because its second character is a colon. With a path given, the command line must not
// be empty, since its first character is read; RUNDLGPROC turns blank ones away beforehand.
std::string ComposeRunCommand(std::string_view path, std::string_view commandLine) {
  std::string directory(path);
  while (!directory.empty() && directory.back() == '\\') directory.pop_back();
  const bool whole = !commandLine.empty() && (commandLine[0] == '\\' || commandLine[0] == '/' || commandLine[0] == '.');
  if (directory.empty() || whole || (commandLine.size() > 1 && commandLine[1] == ':')) return std::string(commandLine);
  // A quoted program word keeps its quotes around the whole path.
  if (commandLine[0] == '"') return "\"" + directory + "\\" + std::string(commandLine.substr(1));
  return directory + "\\" + std::string(commandLine);
}

BOOL CALLBACK RUNDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      request = reinterpret_cast<RunRequest*>(lParam);
      CentreDialog(dialog);
      SetDlgItemText(dialog, IDC_RUN_PATH, "");
      HWND combo = GetDlgItem(dialog, IDC_RUN_HISTORY);
      SetWindowText(combo, CurrentDosDirectory().c_str());
      FillHistory(kRunFilesHistory, combo);
      // The path field starts empty, so accepting the dialog untouched runs the bare file name,
      // which RunCommand's change of directory lets StartCommand find.
      SetDlgItemText(dialog, IDC_RUN_COMMAND, request->file.c_str());
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_RUN_HISTORY:
          // The notification code is expected in the high word of lParam, the 16-bit message
          // layout.
          if (HIWORD(lParam) == CBN_SELCHANGE) ChooseHistoryEntry(dialog);
          return TRUE;
        case IDC_RUN_BROWSE: Browse(dialog); return TRUE;
        case IDOK: {
          const std::string commandLine = DialogItemText(dialog, IDC_RUN_COMMAND);
          // A command of blanks is refused and the dialog stays open.
          if (commandLine.find_first_not_of(' ') == std::string::npos) {
            ShowStringMessage(dialog, kStringNeedName);
            return TRUE;
          }
          std::string command = ComposeRunCommand(DialogItemText(dialog, IDC_RUN_PATH), commandLine);
          // The joined command is measured, not the typed text, because the path adds to its
          // length.
          if (RefuseOverlongField(dialog, IDC_RUN_COMMAND, command, LongText::CommandLine)) return TRUE;
          request->command = std::move(command);
          request->minimized = IsDlgButtonChecked(dialog, IDC_RUN_MINIMIZED) == BST_CHECKED;
          FinishDialog(dialog, IDOK);
          return TRUE;
        }
        default: return CancelOrHelpCommand(dialog, wParam, kHelpContext);
      }
  }
  return FALSE;
}

void RunCommand(HWND owner) {
  WindowSlot* slot = ActiveWindowSlot();
  if (!slot) return;
  std::string row;
  if (!FirstSelectedRow(slot->directoryList, row)) {
    ShowStringMessage(owner, kStringNothingSelected);
    return;
  }
  if (IsDirectoryRow(row)) {
    ShowStringMessage(owner, kStringNoDirectories);
    return;
  }
  // A row without a stored name falls back to the name it shows.
  RunRequest run{std::string(RowStoredName(row).empty() ? RowName(row) : RowStoredName(row)), "", false};
  // A name with blanks is offered quoted, so that it stays one word of the command line.
  std::string quoted;
  if (run.file.find(' ') != std::string::npos && QuoteArgument(run.file, quoted)) run.file = quoted;
  if (RunModalDialog(owner, "RUN", RUNDLGPROC, reinterpret_cast<LPARAM>(&run)) != IDOK) return;
  // Remembered before the start, so a command that fails to start can still be picked again and
  // corrected.
  PushHistory(kRunFilesHistory, run.command, true);
  // A command without a path of its own runs where its file was offered: in the pane's directory.
  std::string directory(FieldText(slot->directory));
  // Must come before StartCommand, which completes a relative program word from the current
  // directory.
  ChangeToDirectory(directory.data());
  StartCommand(owner, run.command, run.minimized);
}
