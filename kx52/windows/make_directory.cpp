/*
 * Creates a directory together with its missing parents and runs the dialog that asks for its
 * name. The command opens the dialog only while there is an active window slot. The dialog
 * procedure completes the typed name against that slot's directory, hands it to MakeDirectories
 * and, on success, refreshes the pane before closing. A failure leaves the dialog open, so the
 * name can be corrected.
 */
#include "kx52/windows/make_directory.h"

#include <string>

#include "kx52/core/centre_dialog.h"
#include "kx52/core/messages.h"
#include "kx52/core/modal_dialog.h"
#include "kx52/core/paths.h"
#include "kx52/core/records.h"
#include "kx52/core/texts.h"
#include "kx52/core/window_words.h"
#include "kx52/windows/directory_pane.h"
#include "platform/dos.h"
#include "platform/user.h"

namespace {

constexpr int kHelpContext = 7060;

}  // namespace

// "C:/a/b/" first becomes "C:\a\b"; the loop then makes "C:\a" if it is missing, and the last line
// makes the whole path.
bool MakeDirectories(std::string_view path) {
  std::string text(path);
  for (char& c : text)
    if (c == '/') c = '\\';
  while (text.size() > 1 && text.back() == '\\' && text[text.size() - 2] != ':') text.pop_back();
  if (text.empty()) return false;
  // Levels start after a drive's root ("C:\") or a leading separator; each cut ends one level.
  size_t start = 0;
  if (text.size() >= 2 && text[1] == ':') start = text.size() > 2 && text[2] == '\\' ? 3 : 2;
  else if (text[0] == '\\') start = 1;
  for (size_t cut = text.find('\\', start); cut != std::string::npos; cut = text.find('\\', cut + 1)) {
    std::string level = text.substr(0, cut);
    // Doubled separators give a level ending in '\', whose directory was dealt with one cut
    // earlier: "a\\b" yields "a" and then "a\".
    if (level.empty() || level.back() == '\\' || IsExistingDirectory(level)) continue;
    // Levels made before a failure stay on disk.
    if (_mkdir(level.c_str()) != 0) return false;
  }
  return _mkdir(text.c_str()) == 0;
}

BOOL CALLBACK CREATEDIRDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  WindowSlot* slot = ActiveWindowSlot();
  switch (message) {
    case WM_INITDIALOG:
      CentreDialog(dialog);
      SetDlgItemText(dialog, IDC_CREATEDIR_CURRENT, slot ? std::string(FieldText(slot->directory)).c_str() : "");
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK: {
          const std::string name = DialogItemText(dialog, IDC_CREATEDIR_NAME);
          if (name.empty()) {
            ShowMessage(dialog, kTextNeedDirectoryName, kTextCaption, MB_OK);
            return TRUE;
          }
          if (!slot) return TRUE;
          // The name keeps the case typed: the new directory is called what the user wrote.
          if (!MakeDirectories(AbsoluteDosPath(name, FieldText(slot->directory)))) {
            ShowMessage(dialog, kTextCannotMakeDirectory, kTextCaption, MB_OK);
            return TRUE;
          }
          // The pane is named by its index, which the subtraction gives because the slot is an
          // element of WindowTable.
          RefreshDirectoryPane(static_cast<int>(slot - WindowTable.data()));
          FinishDialog(dialog, IDOK);
          return TRUE;
        }
        default: return CancelOrHelpCommand(dialog, wParam, kHelpContext);
      }
      break;
  }
  return FALSE;
}

void MakeDirectoryCommand(HWND owner) {
  if (!ActiveWindowSlot()) return;
  RunModalDialog(owner, "CREATEDIR", CREATEDIRDLGPROC, 0);
}
