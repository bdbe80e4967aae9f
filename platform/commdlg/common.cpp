// The common dialogs' shared pieces.
#include "platform/commdlg/common.h"

#include <cstring>
#include <unordered_map>

#include "platform/user/dialogs.h"

namespace kx {
namespace {

// Runs a template as a modal dialog and ties the caller's data to its window, so that the dialog
// procedure can find its state. The data waits in pending while the window is being created,
// because messages arrive before the handle is known to the caller. The first lookup then files it
// in dataOf under that handle, where it stays until the dialog ends.
DWORD lastError = 0;
std::unordered_map<HWND, void*> dataOf;
void* pending = nullptr;

}  // namespace

void setCommonDialogError(DWORD error) { lastError = error; }

int runCommonDialog(const char* templateText, HWND owner, DLGPROC proc, void* data) {
  DialogTemplate t;
  std::string error;
  if (!parseDialogTemplate(templateText, t, error)) {
    setCommonDialogError(CDERR_DIALOGFAILURE);
    return -1;
  }
  pending = data;
  HWND dlg = createDialogFromTemplate(0, t, owner, proc, 0, true);
  pending = nullptr;
  if (!dlg) {
    setCommonDialogError(CDERR_DIALOGFAILURE);
    return -1;
  }
  int r = runModalDialog(dlg, owner);
  // Erased only after the modal loop, so messages sent during it still find the data; a later
  // window with the same handle starts afresh.
  dataOf.erase(dlg);
  return r;
}

void* commonDialogData(HWND dialog) {
  auto it = dataOf.find(dialog);
  if (it != dataOf.end()) return it->second;
  if (!pending) return nullptr;
  dataOf[dialog] = pending;  // the first message of a dialog being made
  return pending;
}

bool hookTakes(UINT(CALLBACK* hook)(HWND, UINT, WPARAM, LPARAM), HWND dialog, UINT msg, WPARAM wParam,
               LPARAM lParam) {
  return hook && hook(dialog, msg, wParam, lParam);
}

std::string itemText(HWND dialog, int id) {
  char buf[MAX_PATH * 2];
  GetDlgItemText(dialog, id, buf, sizeof buf);
  return buf;
}

}  // namespace kx

DWORD WINAPI CommDlgExtendedError(void) { return kx::lastError; }
