/*
 * Asks the delete, overwrite and drag questions through one dialog procedure. Each public function
 * describes its texts in a Confirmation and hands it to Ask, which runs the named template with a
 * message hook for F1 and turns the dialog's result into an answer. The answer is both returned
 * and left in confirmationAnswer, while dialogCancelled tells a dismissed dialog from an answered
 * one. These globals describe only the latest question, so read them before asking another.
 */
#include "kx52/windows/confirm_delete.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>

#include "kx52/core/centre_dialog.h"
#include "kx52/core/modal_dialog.h"
#include "kx52/core/records.h"
#include "kx52/core/texts.h"
#include "platform/dos.h"
#include "platform/user.h"

int confirmationAnswer = 0;

namespace {

constexpr int kDeleteHelp = 7061, kOverwriteHelp = 7059, kMouseActionHelp = 7059;
constexpr int kMouseActionNames = 405, kMouseActionLabel = 414, kMouseActionTarget = 406;

// What one confirmation shows: its caption and label (null to keep the template's) and up to four
// texts by control id.
struct Confirmation {
  const char* caption;
  int labelId;
  const char* label;
  int help;
  // Entries a caller leaves out are zero-initialised, and id 0 marks them as unused.
  struct Field {
    int id;
    std::string text;
  } fields[4];
};

BOOL CALLBACK CONFIRMDELETEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      // The pointer leads to a temporary of Ask's caller, which lives until the modal dialog has
      // ended; it is read only here.
      const auto* c = reinterpret_cast<const Confirmation*>(lParam);
      if (c->caption) SetWindowText(dialog, c->caption);
      if (c->label) SetDlgItemText(dialog, c->labelId, c->label);
      for (const auto& field : c->fields)
        if (field.id) SetDlgItemText(dialog, field.id, field.text.c_str());
      // Later messages do not carry the Confirmation, so the help context is stored in the dialog
      // for the command branch.
      SetWindowLong(dialog, DWL_USER, c->help);
      CentreDialog(dialog);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:  // Enter
        case AnswerYes: EndDialog(dialog, AnswerYes); return TRUE;
        case AnswerYesToAll:
        case AnswerNo: EndDialog(dialog, LOWORD(wParam)); return TRUE;
        default: return CancelOrHelpCommand(dialog, wParam, static_cast<int>(GetWindowLong(dialog, DWL_USER)));
      }
    default: return FALSE;
  }
}

// The confirmations have no Help button, so F1 opens their help context while one is shown.
int shownHelp = 0;

LRESULT CALLBACK ConfirmationHelpKey(int code, WPARAM, LPARAM lParam) {
  const MSG* msg = reinterpret_cast<const MSG*>(lParam);
  // The filter hook also sees menu and scroll bar messages, so only F1 pressed in a dialog is
  // taken; returning 1 keeps that key from the dialog itself.
  if (code != MSGF_DIALOGBOX || msg->message != WM_KEYDOWN || msg->wParam != VK_F1 || !shownHelp) return 0;
  OpenDialogHelp(GetActiveWindow(), shownHelp);
  return 1;
}

int Ask(HWND owner, const char* templateName, const Confirmation& confirmation) {
  confirmationAnswer = 0;
  // The previous context is put back afterwards, so a confirmation opened over another leaves the
  // outer one its own F1 help.
  const int outerHelp = shownHelp;
  shownHelp = confirmation.help;
  HHOOK helpKey = SetWindowsHookEx(WH_MSGFILTER, ConfirmationHelpKey, 0, 0);
  int result = RunModalDialog(owner, templateName, CONFIRMDELETEDLGPROC, reinterpret_cast<LPARAM>(&confirmation));
  if (helpKey) UnhookWindowsHookEx(helpKey);
  shownHelp = outerHelp;
  // Set after the dialog has closed, so the flag reflects this question alone. Any result other
  // than the three answers counts as cancelled and returns 0.
  dialogCancelled = 0;
  if (result == AnswerYes || result == AnswerYesToAll || result == AnswerNo) {
    confirmationAnswer = result;
  } else {
    dialogCancelled = 1;
  }
  return confirmationAnswer;
}

// "month/day/year      hour:minute" with 'a' or 'p', the hour on the 12-hour clock, the year in four
// digits as the directory pane shows it (a year past 1999 as "120" would read as nonsense); empty
// for a file that cannot be asked.
std::string FileDate(const std::string& dosPath) {
  std::string host;
  struct stat st;
  if (!DosPathToHost(dosPath, host) || stat(host.c_str(), &st) != 0) return "";
  struct tm t;
  time_t when = st.st_mtime;
  localtime_r(&when, &t);
  // Hours 0 and 12 both show as 12, told apart by the letter: 0:05 gives "12:05a", 12:05 gives
  // "12:05p" and 13:05 gives "01:05p".
  int hour = t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12;
  char text[64];
  snprintf(text, sizeof text, "%02d/%02d/%04d      %02d:%02d%c", t.tm_mon + 1, t.tm_mday, t.tm_year + 1900, hour, t.tm_min,
           t.tm_hour < 12 ? 'a' : 'p');
  return text;
}

}  // namespace

int AskDelete(HWND owner, const std::string& question, const std::string& names) {
  return Ask(owner, "ConfirmDelete", {nullptr, 0, nullptr, kDeleteHelp, {{366, question}, {368, names}}});
}

int AskDirectoryDelete(HWND owner, const std::string& question, const std::string& directory) {
  // Uses the same template as AskDelete, with its caption and the label 367 replaced for a
  // directory.
  return Ask(owner, "ConfirmDelete",
             {"Confirm Directory Delete", 367, "Delete Directory:", kDeleteHelp, {{366, question}, {368, directory}}});
}

int AskOverwrite(HWND owner, const std::string& existing, const std::string& replacement) {
  return Ask(owner, "ConfirmOverwrite",
             {nullptr, 0, nullptr, kOverwriteHelp,
              {{331, existing}, {379, FileDate(existing)}, {332, replacement}, {333, FileDate(replacement)}}});
}

int AskMouseAction(HWND owner, bool move, const std::string& names, const std::string& target) {
  // The move flag changes only the label; the names, target and possible answers are the same for
  // a copy.
  return Ask(owner, "ConfirmDrag",
             {nullptr, kMouseActionLabel, move ? kTextMoveTo : kTextCopyTo, kMouseActionHelp,
              {{kMouseActionNames, names}, {kMouseActionTarget, target}}});
}
