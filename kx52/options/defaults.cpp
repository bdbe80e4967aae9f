/*
 * Shows the default paths and programs for editing and stores them on OK. Open fills the controls,
 * mostly from the in-memory Paths. Accept walks kFields and gives each row to Store, which checks
 * one field, writes its setting and updates its copy in Paths. The first refused field ends the
 * walk and leaves the dialog open; only a complete walk writes the save-windows choice and closes
 * it.
 */
#include "kx52/options/defaults.h"

#include <string>

#include "kx52/core/busy.h"
#include "kx52/core/centre_dialog.h"
#include "kx52/core/messages.h"
#include "kx52/core/modal_dialog.h"
#include "kx52/core/paths.h"
#include "kx52/core/records.h"
#include "kx52/core/settings.h"
#include "kx52/options/dialog_fields.h"
#include "platform/user.h"

namespace {

constexpr int kHelpContext = 7011;
constexpr int kTarget = 289, kSource = 290, kWork = 291, kArc = 292, kLzh = 293, kVirus = 284;
constexpr int kDosScanner = 287, kWindowsScanner = 288, kSaveWindows = 424;
constexpr int kNeedExtractionProgram = 3022;

// The fields in the order OK checks them: each has the message of an empty field, its key, and the
// in-memory copy it updates.
struct Field {
  int id;
  int emptyMessage;
  Setting setting;
  // A pointer to member, so that one Store can update whichever string of Paths the row names.
  std::string PathSettings::*copy;
  // True for a directory, which loses a trailing backslash and goes through WritePathSetting;
  // false for a program's command line, which is stored as typed.
  bool directory;
};
constexpr Field kFields[] = {
    {kTarget, 3018, Setting::Target, &PathSettings::targetDirectory, true},
    {kSource, 3019, Setting::Source, &PathSettings::sourceDirectory, true},
    {kWork, 3020, Setting::WorkingDirectory, &PathSettings::workDirectory, true},
    {kVirus, 3021, Setting::VirusDetector, &PathSettings::virusProgram, false},
    {kArc, kNeedExtractionProgram, Setting::ArcProgram, &PathSettings::arcProgram, false},
    {kLzh, kNeedExtractionProgram, Setting::LzhProgram, &PathSettings::lzhProgram, false},
};

void Open(HWND dialog) {
  CentreDialog(dialog);
  dialogCancelled = 0;
  // The working directory in the settings wins over the one in memory, which is shown only when
  // the setting is empty.
  std::string work = ReadSettingText(Setting::WorkingDirectory, "");
  if (work.empty()) work = Paths.workDirectory;
  SetDlgItemText(dialog, kTarget, Paths.targetDirectory.c_str());
  SetDlgItemText(dialog, kSource, Paths.sourceDirectory.c_str());
  SetDlgItemText(dialog, kWork, work.c_str());
  SetDlgItemText(dialog, kArc, Paths.arcProgram.c_str());
  SetDlgItemText(dialog, kLzh, Paths.lzhProgram.c_str());
  SetDlgItemText(dialog, kVirus, Paths.virusProgram.c_str());
  CheckRadioButton(dialog, kDosScanner, kWindowsScanner, ReadSettingFlag(Setting::WinEnv) ? kWindowsScanner : kDosScanner);
  CheckDlgButton(dialog, kSaveWindows, (ConfirmFlags & SAVE_ARCHIVE_NAMES) ? BST_CHECKED : BST_UNCHECKED);
}

// Stores one field; false (its message shown, focus on it) when it is empty or too long to hold.
bool Store(HWND dialog, const Field& field) {
  std::string text = DialogItemText(dialog, field.id);
  if (text.empty()) {
    ShowStringMessage(MessageOwner(), field.emptyMessage);
    SetFocus(GetDlgItem(dialog, field.id));
    return false;
  }
  if (RefuseOverlongField(dialog, field.id, text, field.directory ? LongText::Path : LongText::CommandLine)) return false;
  if (field.directory) {
    if (text.back() == '\\') text.pop_back();
    WritePathSetting(field.setting, text);
  } else {
    WriteSettingText(field.setting, text.c_str());
  }
  Paths.*field.copy = text;
  // A new working directory takes effect at once, as the program's current directory.
  if (field.setting == Setting::WorkingDirectory) ChangeToDirectory(text.c_str());
  // The DOS or Windows choice is saved along with the scanner's program, so it is not written when
  // that field is refused.
  if (field.setting == Setting::VirusDetector)
    WriteSettingFlag(Setting::WinEnv, IsDlgButtonChecked(dialog, kWindowsScanner) == BST_CHECKED);
  return true;
}

void Accept(HWND dialog) {
  BeginBusy();
  bool stored = true;
  // Fields ahead of a refused one are already stored at that point; pressing OK again simply
  // writes them once more.
  for (const Field& field : kFields)
    if (!(stored = Store(dialog, field))) break;
  if (stored) WriteSaveArchiveNames(IsDlgButtonChecked(dialog, kSaveWindows) == BST_CHECKED);
  EndBusy();
  if (stored) FinishDialog(dialog, IDOK);
}

}  // namespace

BOOL CALLBACK KX4_DEFAULTSDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: Open(dialog); return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        Accept(dialog);
        return TRUE;
      }
      return CancelOrHelpCommand(dialog, wParam, kHelpContext);
    default: return FALSE;
  }
}

void DefaultsDialog(HWND owner) { RunModalDialog(owner, "SETUPKX4", KX4_DEFAULTSDLGPROC, 0); }
