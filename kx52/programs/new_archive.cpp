/*
 * Asks for the name, directory and kind of an archive and shows it in a window. NewArchive runs
 * the dialog with a NewArchiveRequest of its own, which Accept fills only when all checks and
 * questions have passed. The result then goes into the window of the given pane, or into a new
 * window when there is none. The dialog does not create the archive file; it may create the
 * directory.
 */
#include "kx52/programs/new_archive.h"

#include <cstdio>
#include <vector>

#include "kx52/catalogue/arj_reader.h"
#include "kx52/catalogue/rows.h"
#include "kx52/catalogue/zip_reader.h"
#include "kx52/core/centre_dialog.h"
#include "kx52/core/file_mask.h"
#include "kx52/core/letter_case.h"
#include "kx52/core/messages.h"
#include "kx52/core/modal_dialog.h"
#include "kx52/core/paths.h"
#include "kx52/core/records.h"
#include "kx52/core/settings.h"
#include "kx52/core/texts.h"
#include "kx52/core/window_words.h"
#include "kx52/drivers/switch_dialogs.h"
#include "kx52/programs/history_controls.h"
#include "kx52/programs/open_file.h"
#include "kx52/windows/list_control.h"
#include "kx52/windows/make_directory.h"
#include "kx52/windows/row_activation.h"
#include "kx52/windows/target_directory.h"
#include "platform/dos.h"
#include "platform/kernel.h"
#include "platform/user.h"

namespace {

constexpr int kHelpContext = 7016;
constexpr int kStringNeedName = 3004;
constexpr int kStringNeedDirectory = 415;
constexpr int kStringMakeDirectory = 421;
constexpr int kStringOpenExisting = 3038;
constexpr int kStringNoComments = 3044;

struct NewArchiveRequest {
  std::string path;
  std::string directory;
  int kind;
};
// Points at the request in NewArchive's stack frame. It is set at WM_INITDIALOG and valid only
// while that dialog runs.
NewArchiveRequest* request = nullptr;

int ChangeTo(std::string path) { return ChangeToDirectory(path.data()); }

// Whether anything is at `path`, and its attributes.
bool Exists(const std::string& path, unsigned& attributes) { return _dos_getfileattr(path.c_str(), &attributes) == 0; }

int Ask(HWND owner, const std::string& text) {
  return ShowMessage(owner, text.c_str(), kTextCaption, MB_YESNO | MB_ICONQUESTION);
}

// The kind an existing archive's contents show; `chosen` when they show neither.
int KindOfContents(const std::string& path, int chosen) {
  if (FileHoldsZip(path)) return KIND_ZIP;
  if (IsArjArchive(path)) return KIND_ARJ;
  return chosen;
}

// A list without multiple selection answers LB_ERR to the count, which is taken as nothing
// selected. The second count, of the indexes really copied, bounds the loop.
bool HasSelectedComment(const WindowSlot& slot) {
  HWND list = slot.focusList;
  LRESULT count = SendMessage(list, LB_GETSELCOUNT, 0, 0);
  if (count <= 0) return false;
  std::vector<int> selected(static_cast<size_t>(count));
  count = SendMessage(list, LB_GETSELITEMS, count, reinterpret_cast<LPARAM>(selected.data()));
  for (LRESULT i = 0; i < count; ++i)
    if (IsCommentRow(ListRowText(list, selected[static_cast<size_t>(i)]))) return true;
  return false;
}

// Ok: the checks and questions in order; true when the dialog ended.
bool Accept(HWND dialog) {
  const std::string name = DialogItemText(dialog, IDC_NEW_NAME);
  if (name.empty()) {
    ShowStringMessage(dialog, kStringNeedName);
    return false;
  }
  const std::string typed = DialogItemText(dialog, IDC_NEW_DIRECTORY);
  if (typed.empty()) {
    ShowStringMessage(dialog, kStringNeedDirectory);
    return false;
  }
  const std::string directory = ResolveArchiveDirectory(typed);
  int kind = IsDlgButtonChecked(dialog, IDC_NEW_ARJ) == BST_CHECKED ? KIND_ARJ : KIND_ZIP;
  const std::string path = NewArchivePath(directory, name, kind);
  // Before any directory is made: the archive's path holds the directory's. The dialog stays up
  // with what was typed.
  if (RefuseOverlongPath(dialog, path)) return false;
  unsigned attributes = 0;
  // A plain file under the directory's name also leads to the question. Answering No ends the
  // whole dialog, while a failed creation leaves it open for another try.
  if (!Exists(directory, attributes) || !(attributes & _A_SUBDIR)) {
    if (Ask(frameWindow, StringMessage(kStringMakeDirectory, directory)) != IDYES) {
      FinishDialog(dialog, IDCANCEL);
      return true;
    }
    if (!MakeDirectories(directory)) {
      ShowMessage(dialog, kTextCannotMakeDirectory, kTextCaption, MB_OK);
      return false;
    }
  }
  // A name that ends with a backslash names no archive: the dialog ends as if cancelled.
  if (name.back() == '\\') {
    FinishDialog(dialog, IDCANCEL);
    return true;
  }
  if (Exists(path, attributes)) {
    if (attributes & _A_SUBDIR) {
      // The format's size, terminator included, plus the path's length is enough for the finished
      // text. This holds only while the constant is an array, as sizeof of a pointer would be too
      // small.
      std::vector<char> text(path.size() + sizeof kTextDirectoryNotArchive);
      std::snprintf(text.data(), text.size(), kTextDirectoryNotArchive, path.c_str());
      ShowMessage(dialog, text.data(), kTextCaption, MB_OK);
      return false;
    }
    if (Ask(dialog, StringMessage(kStringOpenExisting, "")) != IDYES) {
      FinishDialog(dialog, IDCANCEL);
      return true;
    }
    // Only an existing file can correct the kind; for a new archive the radio button decides.
    kind = KindOfContents(path, kind);
  }
  *request = {path, directory, kind};
  FinishDialog(dialog, IDOK);
  return true;
}

}  // namespace

// Returns the directory as DOS itself reports it after entering it. One that cannot be entered,
// for instance because it does not exist yet, comes back as the absolute path worked out from the
// typed text.
std::string ResolveArchiveDirectory(std::string_view typed) {
  std::string text(typed);
  while (text.size() > 1 && text.back() == '\\') text.pop_back();
  const std::string here = CurrentDosDirectory();
  std::string whole = AbsoluteDosPath(text, here);
  // A bare C: would mean the current directory of that drive, so the root is spelled out.
  if (whole.size() == 2 && whole[1] == ':') whole += '\\';
  // Keeps the system's own error box away when the drive holds no disk; the earlier mode is put
  // back below.
  const UINT errorMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  if (ChangeTo(whole) == 0) {
    whole = CurrentDosDirectory();
    // The current directory belongs to the whole program, so the trial change is undone.
    ChangeTo(here);
  }
  SetErrorMode(errorMode);
  return whole;
}

// Adds an extension only when the name has none, so a typed one stays even if it disagrees with
// `kind`. Only the file part is lower-cased: in C:\DATA\Work.Zip the last backslash is at 7, `cut`
// is 8, and the result is C:\DATA\work.zip.
std::string NewArchivePath(std::string_view directory, std::string_view name, int kind) {
  std::string file(name);
  if (SplitFileName(file).extension.empty()) file += kind == KIND_ARJ ? ".Arj" : ".Zip";
  std::string path = AbsoluteDosPath(file, directory);
  size_t cut = path.find_last_of("\\:");
  cut = cut == std::string::npos ? 0 : cut + 1;
  return path.substr(0, cut) + LowerCase(path.substr(cut));
}

BOOL CALLBACK NEWARCHIVEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      request = reinterpret_cast<NewArchiveRequest*>(lParam);
      CentreDialog(dialog);
      CheckRadioButton(dialog, IDC_NEW_ZIP, IDC_NEW_ARJ, IDC_NEW_ZIP);
      HWND combo = GetDlgItem(dialog, IDC_NEW_DIRECTORY);
      // Must come before FillHistory, which keeps the combo box's present text when the history
      // has no entry. The source directory is thus the fallback.
      SetWindowText(combo, std::string(FieldText(Paths.sourceDirectory)).c_str());
      FillHistory(kNewFilesHistory, combo);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_NEW_ZIP:
        case IDC_NEW_ARJ: CheckRadioButton(dialog, IDC_NEW_ZIP, IDC_NEW_ARJ, LOWORD(wParam)); return TRUE;
        // Opens the switches of the kind checked at this moment, with this dialog as owner.
        case IDC_NEW_SWITCHES:
          (IsDlgButtonChecked(dialog, IDC_NEW_ARJ) ? ArjSwitchesDialog : ZipSwitchesDialog)(dialog);
          return TRUE;
        case IDC_NEW_BROWSE: {
          std::string chosen;
          if (ChooseTargetDirectory(dialog, chosen)) SetDlgItemText(dialog, IDC_NEW_DIRECTORY, chosen.c_str());
          return TRUE;
        }
        // Accept ends the dialog itself when it is finished, so its result is not needed here.
        case IDOK: Accept(dialog); return TRUE;
        default: return CancelOrHelpCommand(dialog, wParam, kHelpContext);
      }
  }
  return FALSE;
}

// `result` is the window that shows the archive, or 0 with IDCANCEL. dialogCancelled is set to
// agree with the return value on every path.
int NewArchive(HWND owner, HWND targetPane, HWND& result) {
  result = 0;
  WindowSlot* active = ActiveWindowSlot();
  // Refused without an active archive window, or while a comment row is selected in it; only the
  // second case shows a message.
  if (!active || (IsWindow(active->focusList) && HasSelectedComment(*active))) {
    if (active) ShowStringMessage(owner, kStringNoComments);
    dialogCancelled = 1;
    return IDCANCEL;
  }
  NewArchiveRequest chosen{"", "", KIND_ZIP};
  if (RunModalDialog(owner, "NEW_ARCHIVE", NEWARCHIVEDLGPROC, reinterpret_cast<LPARAM>(&chosen)) != IDOK) {
    dialogCancelled = 1;
    return IDCANCEL;
  }
  HWND paneWindow = targetPane ? GetParent(targetPane) : 0;
  // A pane whose parent is an archive window has that window switched to the new archive.
  // Otherwise the current directory moves to the chosen one and a new window opens.
  if (WindowSlot* slot = paneWindow ? SlotOfWindow(paneWindow) : nullptr) {
    SetWindowKind(paneWindow, *slot, chosen.kind);
    SetWindowArchive(paneWindow, *slot, LowerCase(chosen.path));
    result = paneWindow;
  } else {
    ChangeTo(chosen.directory);
    result = OpenArchiveInNewWindow(chosen.path, chosen.kind);
  }
  // The directory is remembered even when no window could be opened.
  PushHistory(kNewFilesHistory, chosen.directory, false);
  dialogCancelled = result ? 0 : 1;
  return result ? IDOK : IDCANCEL;
}

// Passes no pane, so the archive goes to a new window.
void NewArchiveCommand(HWND owner) {
  HWND opened = 0;
  NewArchive(owner, 0, opened);
}
