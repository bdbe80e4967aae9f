/*
 * Asks for a target directory through two dialogs, the second of which can open the first. The
 * chooser walks the disk by really changing the program's current drive and directory, and fills
 * its list from there after each step. It therefore has to complete the typed name before it
 * returns to the active window's directory. Each dialog writes its answer through a file-level
 * pointer received in lParam at WM_INITDIALOG, so the caller's string must outlive the dialog, and
 * two dialogs of the same sort cannot be open at once.
 */
#include "kx52/windows/target_directory.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "kx52/core/centre_dialog.h"
#include "kx52/core/messages.h"
#include "kx52/core/modal_dialog.h"
#include "kx52/core/paths.h"
#include "kx52/core/records.h"
#include "kx52/core/window_words.h"
#include "platform/dos.h"
#include "platform/user.h"

namespace {

constexpr int kChooserHelpContext = 7093;
constexpr int kStringNeedDirectory = 415;

// The path is taken by value because ChangeToDirectory gets a writable buffer. An empty path gives
// -1 and changes nothing; 0 means success.
int ChangeTo(std::string path) { return path.empty() ? -1 : ChangeToDirectory(path.data()); }

// Lists the subdirectories and drives of the current directory and shows it in both fields.
void FillChooser(HWND dialog) {
  // DlgDirList may write to its path argument, so this is a local array and not a literal.
  char pattern[] = "*.*";
  // DDL_EXCLUSIVE keeps ordinary files out of the list.
  DlgDirList(dialog, pattern, IDC_TARGET_LIST, 0, DDL_DIRECTORY | DDL_DRIVES | DDL_EXCLUSIVE);
  const std::string current = CurrentDosDirectory();
  SetDlgItemText(dialog, IDC_TARGET_CURRENT, current.c_str());
  SetDlgItemText(dialog, IDC_TARGET_NEW, current.c_str());
  // The 16-bit EM_SETSEL takes start and end packed in lParam; 0 and -1 select the whole text, so
  // typing replaces it.
  SendDlgItemMessage(dialog, IDC_TARGET_NEW, EM_SETSEL, 0, MAKELPARAM(0, -1));
}

// The list entry under the selection as a name: a subdirectory without brackets, a drive as "c:".
std::string ChosenEntry(HWND dialog) {
  const LRESULT index = SendDlgItemMessage(dialog, IDC_TARGET_LIST, LB_GETCURSEL, 0, 0);
  if (index < 0) return {};
  // The name is never longer than its row: "[dir]" becomes "dir\", "[-c-]" becomes "c:".
  const LRESULT rowLength = SendDlgItemMessage(dialog, IDC_TARGET_LIST, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  // A failed length query counts as 0, and the extra byte holds the terminating zero.
  std::string entry(static_cast<size_t>(std::max<LRESULT>(rowLength, 0)) + 1, '\0');
  DlgDirSelect(dialog, entry.data(), IDC_TARGET_LIST);
  std::string name(entry.c_str());
  // The size test keeps a lone "\" from becoming empty.
  if (name.size() > 1 && name.back() == '\\') name.pop_back();
  return name;
}

// _chdrive counts drives from 1, so "c:" gives 'C' - 'A' + 1 = 3. An empty entry or a failed
// change leaves the directory as it was, and the list is simply filled from it again.
void Enter(HWND dialog, const std::string& entry) {
  if (entry.size() == 2 && entry[1] == ':') {
    _chdrive(std::toupper(static_cast<unsigned char>(entry[0])) - 'A' + 1);
  } else if (!entry.empty()) {
    _chdir(entry.c_str());
  }
  FillChooser(dialog);
}

// Undoes the chooser's walking. Outside manager mode, or with no active window, the program stays
// where the chooser left it.
void BackToActiveWindow() {
  if (!managerMode) return;
  if (WindowSlot* slot = ActiveWindowSlot())
    ChangeTo(std::string(FieldText(slot->directory)));
}

std::string* chooserResult = nullptr;

std::string ShownDefault() { return std::string(FieldText(Paths.targetDirectory)); }

}  // namespace

BOOL CALLBACK GETTARGETDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      chooserResult = reinterpret_cast<std::string*>(lParam);
      CentreDialog(dialog);
      FillChooser(dialog);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_TARGET_LIST:
          // 16-bit WM_COMMAND carries the notification code in the high word of lParam. A single
          // click only copies the entry to the field, while a double click enters the directory.
          if (HIWORD(lParam) == LBN_SELCHANGE) SetDlgItemText(dialog, IDC_TARGET_NEW, ChosenEntry(dialog).c_str());
          if (HIWORD(lParam) == LBN_DBLCLK) Enter(dialog, ChosenEntry(dialog));
          return TRUE;
        case IDOK: {
          const std::string text = DialogItemText(dialog, IDC_TARGET_NEW);
          if (text.empty()) {
            ShowStringMessage(dialog, kStringNeedDirectory);
            return TRUE;
          }
          // A name from the list belongs to the directory the list shows, not to the one the
          // program returns to below.
          const std::string here = CurrentDosDirectory();
          std::string whole = AbsoluteDosPath(text, here);
          if (RefuseOverlongField(dialog, IDC_TARGET_NEW, whole)) return TRUE;
          // An existing directory is entered and read back, so the answer has the form the system
          // reports, and the program then steps back. One that cannot be entered is kept as
          // completed, which lets the user name a directory that does not exist yet.
          if (ChangeTo(whole) == 0) {
            whole = CurrentDosDirectory();
            ChangeTo(here);
          }
          *chooserResult = whole;
          BackToActiveWindow();
          FinishDialog(dialog, IDOK);
          return TRUE;
        }
        case IDCANCEL:
          chooserResult->clear();
          BackToActiveWindow();
          FinishDialog(dialog, IDCANCEL);
          return TRUE;
        default: return CancelOrHelpCommand(dialog, wParam, kChooserHelpContext);
      }
      break;
  }
  return FALSE;
}

namespace {
std::string* confirmResult = nullptr;
}  // namespace

BOOL CALLBACK CONFIRMTARGETDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      confirmResult = reinterpret_cast<std::string*>(lParam);
      CentreDialog(dialog);
      CheckRadioButton(dialog, IDC_CONFIRM_DEFAULT, IDC_CONFIRM_CURRENT, IDC_CONFIRM_DEFAULT);
      SetDlgItemText(dialog, IDC_CONFIRM_SHOWN, ShownDefault().c_str());
      // The button that opens the chooser is enabled only while the second radio button is chosen,
      // since the default target is not open to change here.
      EnableWindow(GetDlgItem(dialog, IDC_CONFIRM_OTHER), FALSE);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_CONFIRM_DEFAULT:
        case IDC_CONFIRM_CURRENT: {
          const bool current = LOWORD(wParam) == IDC_CONFIRM_CURRENT;
          CheckRadioButton(dialog, IDC_CONFIRM_DEFAULT, IDC_CONFIRM_CURRENT, LOWORD(wParam));
          SetDlgItemText(dialog, IDC_CONFIRM_SHOWN, (current ? CurrentDosDirectory() : ShownDefault()).c_str());
          EnableWindow(GetDlgItem(dialog, IDC_CONFIRM_OTHER), current);
          return TRUE;
        }
        case IDC_CONFIRM_OTHER: {
          std::string chosen;
          if (ChooseTargetDirectory(dialog, chosen)) SetDlgItemText(dialog, IDC_CONFIRM_SHOWN, chosen.c_str());
          return TRUE;
        }
        case IDOK: {
          // The shown text counts only with the second radio button; with the first, the default
          // is read again from the settings.
          const std::string shown = DialogItemText(dialog, IDC_CONFIRM_SHOWN);
          *confirmResult = IsDlgButtonChecked(dialog, IDC_CONFIRM_DEFAULT) == BST_CHECKED ? ShownDefault() : shown;
          FinishDialog(dialog, IDOK);
          return TRUE;
        }
        case IDCANCEL:
          // The chooser may have moved the program's current directory, so cancelling puts the
          // saved one back.
          ChangeTo(std::string(FieldText(SavedDirectory)));
          confirmResult->clear();
          FinishDialog(dialog, IDCANCEL);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

bool ChooseTargetDirectory(HWND owner, std::string& result) {
  result.clear();
  // Any result but IDOK counts as a cancel. Success leaves dialogCancelled as it was.
  if (RunModalDialog(owner, "GET_TARGET", GETTARGETDLGPROC, reinterpret_cast<LPARAM>(&result)) != IDOK) {
    result.clear();
    dialogCancelled = 1;
    return false;
  }
  return true;
}

bool AskTargetDirectory(HWND owner, std::string& result) {
  result.clear();
  if (RunModalDialog(owner, "ConfirmTarget", CONFIRMTARGETDLGPROC, reinterpret_cast<LPARAM>(&result)) != IDOK) {
    dialogCancelled = 1;
    return false;
  }
  return true;
}
