#include "kx52/windows/confirm_delete.h"

#include "kx52/core/centre_dialog.h"
#include "kx52/core/modal_dialog.h"
#include "kx52/core/records.h"
#include "platform/user.h"

int confirmationAnswer = 0;

namespace {

constexpr int kQuestion = 366, kNames = 368;
constexpr int kDeleteHelp = 7061;

struct DeleteTexts {
  const std::string* question;
  const std::string* names;
};

BOOL CALLBACK CONFIRMDELETEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      const auto* texts = reinterpret_cast<const DeleteTexts*>(lParam);
      SetDlgItemText(dialog, kQuestion, texts->question->c_str());
      SetDlgItemText(dialog, kNames, texts->names->c_str());
      CentreDialog(dialog);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:  // Enter
        case AnswerYes: EndDialog(dialog, AnswerYes); return TRUE;
        case AnswerYesToAll:
        case AnswerNo: EndDialog(dialog, LOWORD(wParam)); return TRUE;
        default: return CancelOrHelpCommand(dialog, wParam, kDeleteHelp);
      }
    default: return FALSE;
  }
}

}  // namespace

int AskDelete(HWND owner, const std::string& question, const std::string& names) {
  confirmationAnswer = 0;
  DeleteTexts texts{&question, &names};
  int result = RunModalDialog(owner, "ConfirmDelete", CONFIRMDELETEDLGPROC, reinterpret_cast<LPARAM>(&texts));
  dialogCancelled = 0;
  if (result == AnswerYes || result == AnswerYesToAll || result == AnswerNo) {
    confirmationAnswer = result;
  } else {
    dialogCancelled = 1;
  }
  return confirmationAnswer;
}
