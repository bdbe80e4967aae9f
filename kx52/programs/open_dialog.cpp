/*
 * Runs the common open-file dialog in two ways. ChooseArchiveFile works on one static record that
 * lives between calls; InitRecord renews its per-call fields first, and the outcome is also left
 * in dialogCancelled. OpenCommand passes a chosen path on to OpenChosenFile. BrowseForFile builds
 * a fresh record and buffer for each call, so it shares no state with the Open dialog and leaves
 * dialogCancelled alone.
 */
#include "kx52/programs/open_dialog.h"

#include <array>
#include <climits>
#include <string>
#include <vector>

#include "kx52/core/centre_dialog.h"
#include "kx52/core/records.h"
#include "kx52/drivers/other_archive.h"
#include "kx52/programs/open_file.h"
#include "platform/commdlg.h"

namespace {

using namespace std::string_literals;

constexpr char kTitle[] = "Select An Archive File";
// The archives of every kind; the read-only formats are the second choice.
const std::string kFilter = "Archives *Arj *.Zip *.Exe\0*.arj;*.zip;*.exe\0"s +
                            "Read-Only *.Tar *.7z...\0"s + OtherArchivePatterns() + '\0';
constexpr int kBufferBytes = 514;
// The chosen path is taken whole, as long as the host allows.
constexpr int kFileBytes = PATH_MAX + 1;

// The dialog's record and its buffers, kept between uses so that the dialog comes back with the
// type last chosen.
struct OpenDialogRecord {
  OPENFILENAME ofn;
  std::array<char, kFileBytes> file;
  std::array<char, kBufferBytes> fileTitle;
  std::array<char, kBufferBytes> customFilter;
};
OpenDialogRecord record{};

void InitRecord(HWND owner) {
  OPENFILENAME& ofn = record.ofn;
  // The record starts zeroed, so a zero size marks the first use. The filter index is set just
  // this once; setting it again would lose the type last chosen.
  if (ofn.lStructSize == 0) {
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFilter = kFilter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrCustomFilter = record.customFilter.data();
    ofn.nMaxCustFilter = kBufferBytes;
  }
  ofn.hwndOwner = owner;
  ofn.lpstrTitle = kTitle;
  ofn.lpstrFile = record.file.data();
  ofn.nMaxFile = kFileBytes;
  ofn.lpstrFileTitle = record.fileTitle.data();
  ofn.nMaxFileTitle = kBufferBytes;
  ofn.Flags = OFN_HIDEREADONLY | OFN_ENABLEHOOK;
  ofn.lpfnHook = OPENDIALOGHOOKPROC;
  // The dialog takes its initial file name from this buffer, so the previous choice is wiped.
  record.file[0] = '\0';
}

}  // namespace

UINT CALLBACK OPENDIALOGHOOKPROC(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message != WM_INITDIALOG) return FALSE;
  CentreDialog(dialog);
  return TRUE;
}

bool ChooseArchiveFile(HWND owner, std::string& path) {
  InitRecord(owner);
  // Zero comes back for a cancel and for a failure alike; both set dialogCancelled and leave path
  // as it was.
  if (!GetOpenFileName(&record.ofn)) {
    dialogCancelled = 1;
    return false;
  }
  dialogCancelled = 0;
  path = record.file.data();
  return true;
}

void OpenCommand(HWND owner) {
  std::string path;
  if (ChooseArchiveFile(owner, path)) OpenChosenFile(owner, path);
}

bool BrowseForFile(HWND owner, const char* filter, DWORD flags, std::string& chosen) {
  std::vector<char> file(PATH_MAX + 1, '\0');
  OPENFILENAME ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filter;
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.lpstrTitle = "Browse";
  ofn.Flags = OFN_HIDEREADONLY | flags;
  if (!GetOpenFileName(&ofn)) return false;
  chosen = file.data();
  return true;
}
