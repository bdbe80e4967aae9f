/*
 * Fetches the comment belonging to the caret row of the active archive pane and shows it in a
 * dialog, or shows a message when the read fails. ShowArchiveComment holds the text in a local
 * string and passes its address as the dialog's LPARAM, so WM_INITDIALOG may use that pointer only
 * while ShowArchiveComment is still running.
 */
#include "kx52/catalogue/comment_viewer.h"

#include <string>

#include "kx52/catalogue/archive_comment.h"
#include "kx52/core/centre_dialog.h"
#include "kx52/core/messages.h"
#include "kx52/core/modal_dialog.h"
#include "kx52/core/records.h"
#include "kx52/core/window_words.h"
#include "kx52/windows/list_control.h"
#include "platform/user.h"

namespace {

constexpr int kStringCannotRead = 3068;
constexpr int kHelpContext = 7025;
constexpr char kTemplate[] = "ArchiveComment";

}  // namespace

BOOL CALLBACK ARCHIVECOMMENTDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      CentreDialog(dialog);
      SetDlgItemText(dialog, IDC_COMMENT_TEXT, reinterpret_cast<const std::string*>(lParam)->c_str());
      SendDlgItemMessage(dialog, IDC_COMMENT_TEXT, EM_SETSEL, 0, 0);
      SetFocus(GetDlgItem(dialog, IDOK));
      return FALSE;  // the focus is placed
    case WM_COMMAND: return ViewerDialogCommand(dialog, wParam, kHelpContext);
    default: break;
  }
  return FALSE;
}

void ShowArchiveComment(HWND owner) {
  WindowSlot* slot = IsWindow(activeChild) ? SlotOfWindow(activeChild) : nullptr;
  // Without an active archive window there is no message, and dialogCancelled keeps its earlier
  // value.
  if (!slot) return;
  LRESULT current = SendMessage(slot->archiveList, LB_GETCARETINDEX, 0, 0);
  // A negative caret index gives an empty row, which still goes to ReadArchiveComment, so its
  // result alone decides between message and dialog.
  std::string row = current >= 0 ? ListRowText(slot->archiveList, static_cast<int>(current)) : std::string();
  std::string text;
  if (!ReadArchiveComment(slot->archiveFile, static_cast<int>(ReadArchiveWord(activeChild, WW_KIND)), row,
                          text)) {
    ShowStringMessage(owner, kStringCannotRead);
    dialogCancelled = 1;
    return;
  }
  dialogCancelled = 0;
  RunModalDialog(owner, kTemplate, ARCHIVECOMMENTDLGPROC, reinterpret_cast<LPARAM>(&text));
}
