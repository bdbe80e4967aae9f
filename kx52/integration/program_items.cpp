/*
 * Runs the two dialogs that create a menu group or item, and registers or unregisters the file
 * manager extension. On OK a dialog procedure reads its fields and passes them through CallLibrary
 * to one entry of the library, then closes. The extension commands open no dialog: they update the
 * File Manager setting first, then the drop-ins, then the desktop actions, and report the failure
 * of either of the last two on its own.
 */
#include "kx52/integration/program_items.h"

#include <cstdint>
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
#include "kx52/windows/list_control.h"
#include "platform/dos.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "tools/kxfilemanager/desktop_actions.h"
#include "tools/kxfilemanager/dropins.h"

namespace {

constexpr int kProgramField = 359, kDescriptionField = 360;
constexpr int kCaptionField = 361, kGroupFileField = 362;
constexpr int kItemHelp = 7058, kGroupHelp = 7057;
constexpr char kLibrary[] = "KX5DLL.DLL";
// The library's two entries: the Part's ordinals 100 and 103.
constexpr char kCreateGroupEntry[] = "KX5CreateGroup";
constexpr char kAddItemEntry[] = "KX5AddItem";
constexpr char kExtensionFile[] = "KX52FM.DLL";
constexpr char kFileManagerHost[] = "kxfilemanager";
constexpr char kProgramFile[] = "kx52";
constexpr char kActionProgram[] = "kxaction";
// LoadLibrary returns an error code below 32 instead of a handle when it fails.
constexpr HINSTANCE kFirstLibraryHandle = 32;

using CreateGroupProc = int (*)(const char* caption, const char* groupFile);
using AddItemProc = int (*)(const char* commandLine, const char* description, const char* iconFile, int16_t icon);

std::string InProgramDirectory(const char* name) {
  return std::string(FieldText(Paths.programDirectory)) + "\\" + name;
}

// Calls `entry` of KX5DLL, loaded for the one call: 3057 or 3058 when it cannot be.
template <typename Proc, typename... Args>
void CallLibrary(HWND owner, const char* entry, Args... args) {
  std::string path = InProgramDirectory(kLibrary);
  HINSTANCE library = LoadLibrary(path.c_str());
  if (library < kFirstLibraryHandle) {
    ShowMessage(owner, StringMessage(3057, kLibrary).c_str(), kTextCaption, MB_TASKMODAL | MB_ICONEXCLAMATION);
    return;
  }
  // Nothing checks Proc against the entry's real signature, so the two aliases above must match
  // what the library exports.
  if (auto proc = reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(library, entry)))) {
    proc(args...);  // the library reports its own failures
  } else {
    ShowMessage(owner, StringMessage(3058, kLibrary).c_str(), kTextCaption, MB_TASKMODAL | MB_ICONEXCLAMATION);
  }
  // Reached whether or not the entry was found, so each successful load is paired with one
  // release.
  FreeLibrary(library);
}

// The first selected file of the active window's directory pane, by its name on disk.
std::string SelectedProgram() {
  WindowSlot* slot = ActiveWindowSlot();
  std::string row;
  // With no window, no selection, or a directory or comment row selected, the result is empty and
  // the dialog opens with a blank program field.
  if (!slot || !FirstSelectedRow(slot->directoryList, row) || IsDirectoryRow(row) || IsCommentRow(row)) return {};
  std::string_view name = RowStoredName(row).empty() ? RowName(row) : RowStoredName(row);
  std::string directory(FieldText(slot->directory));
  while (!directory.empty() && directory.back() == '\\') directory.pop_back();
  return directory + "\\" + std::string(name);
}

// A path that cannot be converted becomes an empty string, which is what the kxfm calls then
// receive.
std::string HostPathOf(const std::string& dosPath) {
  std::string host;
  return DosPathToHost(dosPath, host) ? host : std::string();
}

void ShowDropInFailure(HWND owner, const std::string& error) {
  ShowMessage(owner, WithArgument(kTextDropInsFailed, error).c_str(), kTextCaption, MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

BOOL CALLBACK ADDTOPROGMANPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      CentreDialog(dialog);
      SetDlgItemText(dialog, kProgramField, SelectedProgram().c_str());
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        std::string program = DialogItemText(dialog, kProgramField);
        std::string description = DialogItemText(dialog, kDescriptionField);
        // The program text serves twice, as the command line and as the file the icon is taken
        // from, with icon index 0. The pointers stay valid because both strings outlive the call.
        CallLibrary<AddItemProc>(dialog, kAddItemEntry, program.c_str(), description.c_str(), program.c_str(),
                                 int16_t{0});
        FinishDialog(dialog, IDOK);
        return TRUE;
      }
      // Commands other than OK are left to the shared handler, which gets this dialog's help
      // number.
      return CancelOrHelpCommand(dialog, wParam, kItemHelp);
  }
  return FALSE;
}

BOOL CALLBACK CREATENEWGROUPPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      CentreDialog(dialog);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        std::string groupFile = DialogItemText(dialog, kGroupFileField);
        std::string caption = DialogItemText(dialog, kCaptionField);
        // The library expects the caption first and the group file second, the reverse of the
        // order in which they are read here.
        CallLibrary<CreateGroupProc>(dialog, kCreateGroupEntry, caption.c_str(), groupFile.c_str());
        FinishDialog(dialog, IDOK);
        return TRUE;
      }
      return CancelOrHelpCommand(dialog, wParam, kGroupHelp);
  }
  return FALSE;
}

void NewItemCommand(HWND frame) { RunModalDialog(frame, "AddItem", ADDTOPROGMANPROC, 0); }

void NewGroupCommand(HWND frame) { RunModalDialog(frame, "CreateGroup", CREATENEWGROUPPROC, 0); }

void InstallFileManagerExtension(HWND frame) {
  std::string extension = InProgramDirectory(kExtensionFile);
  WriteFileManagerExtension(extension.c_str());
  std::string error;
  if (!kxfm::WriteDropIns(HostPathOf(InProgramDirectory(kFileManagerHost)), HostPathOf(extension), error))
    ShowDropInFailure(frame, error);
  // The text is shared by both steps, so it is emptied to keep the first failure out of the second
  // message. The second step runs even when the first has failed.
  error.clear();
  if (!kxfm::WriteDesktopActions(HostPathOf(InProgramDirectory(kProgramFile)),
                                 HostPathOf(InProgramDirectory(kActionProgram)), error))
    ShowDropInFailure(frame, error);
}

void RemoveFileManagerExtension(HWND frame) {
  // A null name deletes the entry, where installing passes the extension's path.
  WriteFileManagerExtension(nullptr);
  std::string error;
  if (!kxfm::RemoveDropIns(error)) ShowDropInFailure(frame, error);
  error.clear();
  if (!kxfm::RemoveDesktopActions(error)) ShowDropInFailure(frame, error);
}
