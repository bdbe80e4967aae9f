/*
 * Fills the switch dialogs from the settings and writes the controls back when OK is pressed. The
 * ZIP and ARJ dialogs share one message handler, told apart by a SwitchesKind, while Path Storage
 * and Zip Options have procedures of their own. The path storage choice takes two steps: its
 * dialog changes only Switches.pendingPathStorage, and OK in the switches dialog that opened it
 * makes that the setting. Zip Options fills its boxes from the settings' text rather than from the
 * flags in Switches.
 */
#include "kx52/drivers/switch_dialogs.h"

#include <strings.h>

#include <string>

#include "kx52/core/centre_dialog.h"
#include "kx52/core/modal_dialog.h"
#include "kx52/core/records.h"
#include "kx52/core/settings.h"
#include "kx52/drivers/switch_settings.h"
#include "platform/gdi.h"
#include "platform/user.h"

namespace {

// Selects which controls are filled and saved, as the two dialogs don't have the same set.
enum class SwitchesKind { Zip, Arj };

constexpr int kSwitchesHelp = 7012;
constexpr int kZipOptionsHelp = 7092;
constexpr int kPathStorageSwitches = 412;
constexpr int kPathStorageNote = 100;

// These ids have to match the dialog templates. 947 to 949 must also stay consecutive, because
// CheckRadioButton clears the whole range from first to last.
constexpr int kPasswordProtect = 937, kRecurse = 942, kRetainDate = 944, kMultipleVolume = 946;
constexpr int kOverwriteAll = 947, kOnlyIfNewer = 948, kAskBeforeOverwriting = 949, kRestoreDirectories = 950;
constexpr int kNewestDate = 1035, kStoreVolumeLabel = 1036, kExtractPassword = 1039, kExtractVolumeLabel = 1045;
constexpr int kAesEncryption = 1051;

// A control whose check mirrors one setting.
struct Box {
  int id;
  Setting setting;
};

// The exclusive groups, first to last control; a group's first control is checked when no setting
// of it is on.
constexpr Box kCompression[] = {{938, Setting::MaximumCompression}, {939, Setting::FasterCompression},
                                {940, Setting::FastestCompression}, {941, Setting::NoCompression}};
// The ids run without a gap, as CheckGroup passes the first and last as a range. The same five
// numbers appear in kPkzipOnly, so a change here is needed there too.
constexpr Box kOrder[] = {{1040, Setting::ExtractByName}, {1041, Setting::ExtractByExtender},
                          {1042, Setting::ExtractBySize}, {1043, Setting::ExtractByDate},
                          {1044, Setting::ExtractInReverseOrder}};
// What the ZIP dialog offers only for PKZIP and PKUNZIP.
constexpr int kPkzipOnly[] = {kPasswordProtect, kMultipleVolume, 1040, 1041, 1042, 1043, 1044, kStoreVolumeLabel,
                              kExtractPassword};
// The Zip Options boxes in the order their keys are written.
constexpr Box kZipOptions[] = {{1037, Setting::ZipCompatibilityMode}, {1038, Setting::ZipDpmi},
                               {1046, Setting::NetDetect},           {1047, Setting::Use32BitIns},
                               {1048, Setting::EmsUsage},            {1049, Setting::XmsUsage},
                               {1050, Setting::SlowMemCopy}};

// SwitchFlag's result is dereferenced unchecked, so pass only settings that have a flag.
bool On(Setting setting) { return *SwitchFlag(setting); }

void Check(HWND dialog, int id, bool on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }

bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// The radio of a group to check: the last control whose setting is on, else the first.
template <size_t N>
void CheckGroup(HWND dialog, const Box (&group)[N]) {
  // Several settings of a group may be on at once, yet one radio can be checked: with 939 and 941
  // both on, the loop ends at 941. With none on, the first id stands.
  int id = group[0].id;
  for (const Box& box : group)
    if (On(box.setting)) id = box.id;
  CheckRadioButton(dialog, group[0].id, group[N - 1].id, id);
}

// A control that the dialog lacks reads as unchecked, so saving it would turn its setting off.
// That is why SaveSwitches splits by kind.
void Save(HWND dialog, int id, Setting setting) { SetSwitch(setting, Checked(dialog, id)); }

// Zero means that no button has been chosen yet. The current setting then supplies the button, so
// later code can rely on a real button id; a choice already pending is kept.
void EnsurePendingPathStorage() {
  if (Switches.pendingPathStorage == 0) Switches.pendingPathStorage = PathStorageButton(Switches.pathStorage);
}

// Checks are set before controls are disabled. A disabled box still holds its check, so on OK
// SaveSwitches writes back the value it was filled with instead of clearing a setting the user
// couldn't reach.
void InitSwitches(HWND dialog, SwitchesKind kind) {
  CentreDialog(dialog);
  dialogCancelled = 0;
  EnsurePendingPathStorage();
  Check(dialog, kPasswordProtect, Switches.password);
  if (kind == SwitchesKind::Zip) Check(dialog, kAesEncryption, Switches.aesEncryption);
  CheckGroup(dialog, kCompression);
  Check(dialog, kRecurse, Switches.recurseSubdirs);
  Check(dialog, kRetainDate, Switches.keepOrigArcDate);
  Check(dialog, kMultipleVolume, Switches.multiVolumeSupport);
  // Overwriting wins when both settings are on, and asking is what remains when neither is.
  int overwrite = Switches.overwriteExistingFiles  ? kOverwriteAll
                  : Switches.extractOnlyNewerFiles ? kOnlyIfNewer
                                                   : kAskBeforeOverwriting;
  CheckRadioButton(dialog, kOverwriteAll, kAskBeforeOverwriting, overwrite);
  Check(dialog, kRestoreDirectories, Switches.restoreSubdirs);
  if (kind == SwitchesKind::Zip) CheckGroup(dialog, kOrder);
  Check(dialog, kStoreVolumeLabel, Switches.storeVolumeLabel);
  Check(dialog, kOnlyIfNewer, Switches.extractOnlyNewerFiles);
  Check(dialog, kExtractPassword, Switches.extractWithPassword);
  if (kind == SwitchesKind::Arj) Check(dialog, kExtractVolumeLabel, Switches.extractVolumeLabel);
  Check(dialog, kNewestDate, Switches.setToNewestDate);
  if (kind == SwitchesKind::Zip && !Switches.usePkzip)
    for (int id : kPkzipOnly) EnableWindow(GetDlgItem(dialog, id), FALSE);
  // An old PKZIP gets none of the newer switches: it could never write AES.
  if (kind == SwitchesKind::Zip && Switches.oldPkzip) EnableWindow(GetDlgItem(dialog, kAesEncryption), FALSE);
}

// Reads the controls, so it must run while the dialog still exists. Radio groups are saved button
// by button, which turns off the settings of the unchosen buttons and leaves one on.
void SaveSwitches(HWND dialog, SwitchesKind kind) {
  Save(dialog, kPasswordProtect, Setting::Password);
  for (const Box& box : kCompression) Save(dialog, box.id, box.setting);
  Save(dialog, kRecurse, Setting::RecurseSubdirs);
  EnsurePendingPathStorage();
  // The pending button becomes the real setting here; until this call the Path Storage dialog has
  // changed nothing lasting.
  SetPathStorage(PathStorageOfButton(Switches.pendingPathStorage));
  Save(dialog, kRetainDate, Setting::KeepOrigArcDate);
  SetSwitch(Setting::KeepBackup, false);  // no control of its own
  Save(dialog, kMultipleVolume, Setting::MultiVolumeSupport);
  // Three buttons map to two flags, and both are written in each branch so that a flag from an
  // earlier choice can't linger. Asking before overwriting is stored as both off.
  if (Checked(dialog, kOverwriteAll)) {
    SetSwitch(Setting::OverwriteExistingFiles, true);
    SetSwitch(Setting::ExtractOnlyNewerFiles, false);
  } else if (Checked(dialog, kOnlyIfNewer)) {
    SetSwitch(Setting::ExtractOnlyNewerFiles, true);
    SetSwitch(Setting::OverwriteExistingFiles, false);
  } else {
    SetSwitch(Setting::OverwriteExistingFiles, false);
    SetSwitch(Setting::ExtractOnlyNewerFiles, false);
  }
  Save(dialog, kRestoreDirectories, Setting::RestoreSubdirs);
  SetSwitch(Setting::IncAnyFileAttrib, false);  // no control of its own
  Save(dialog, kNewestDate, Setting::SetToNewestDate);
  // The extraction order and AES are saved for ZIP alone and the extracted volume label for ARJ
  // alone, leaving the other kind's settings as they were.
  if (kind == SwitchesKind::Zip) {
    for (const Box& box : kOrder) Save(dialog, box.id, box.setting);
    Save(dialog, kAesEncryption, Setting::AesEncryption);
    Save(dialog, kStoreVolumeLabel, Setting::StoreVolumeLabel);
    Save(dialog, kOnlyIfNewer, Setting::ExtractOnlyNewerFiles);
    Save(dialog, kExtractPassword, Setting::ExtractWithPassword);
  } else {
    Save(dialog, kStoreVolumeLabel, Setting::StoreVolumeLabel);
    Save(dialog, kExtractPassword, Setting::ExtractWithPassword);
    Save(dialog, kExtractVolumeLabel, Setting::ExtractVolumeLabel);
  }
  Save(dialog, kNewestDate, Setting::SetToNewestDate);
}

// A dialog procedure's signature has no room for the kind, so two thin callbacks supply it. On OK
// the settings are saved first, and then the command goes on to ViewerDialogCommand like the
// others.
BOOL SwitchesMessage(HWND dialog, UINT message, WPARAM wParam, SwitchesKind kind) {
  switch (message) {
    case WM_INITDIALOG: InitSwitches(dialog, kind); return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == kPathStorageSwitches) {
        PathStorageDialog(dialog);
        return TRUE;
      }
      if (LOWORD(wParam) == IDOK) SaveSwitches(dialog, kind);
      return ViewerDialogCommand(dialog, wParam, kSwitchesHelp);
    default: return FALSE;
  }
}

// Falls back to the "none" button when neither of the other two is checked.
int CheckedPathStorageButton(HWND dialog) {
  if (Checked(dialog, kPathStorageFullButton)) return kPathStorageFullButton;
  return Checked(dialog, kPathStorageRelativeButton) ? kPathStorageRelativeButton : kPathStorageNoneButton;
}

// Case is ignored, but any text other than "On" counts as off.
bool TextOn(Setting setting, const char* whenMissing) {
  return strcasecmp(ReadSettingText(setting, whenMissing).c_str(), "On") == 0;
}

}  // namespace

BOOL CALLBACK ZIPSWITCHESDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  return SwitchesMessage(dialog, message, wParam, SwitchesKind::Zip);
}

BOOL CALLBACK ARJSWITCHESDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  return SwitchesMessage(dialog, message, wParam, SwitchesKind::Arj);
}

// Edits the pending choice only. OK stores the checked button, while Cancel goes back to the
// button of the setting in force, dropping an earlier choice that was still pending.
BOOL CALLBACK PATHSTORAGEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      EnsurePendingPathStorage();
      CheckRadioButton(dialog, kPathStorageFullButton, kPathStorageNoneButton, Switches.pendingPathStorage);
      CentreDialog(dialog);
      dialogCancelled = 0;
      return TRUE;
    // In this 16-bit message the low word of lParam is the control's window and wParam its device
    // context. The returned brush paints the control's background; FALSE leaves the colours to the
    // default.
    case WM_CTLCOLOR:
      // The note is greyed unless it applies: path names excluded.
      if (static_cast<HWND>(LOWORD(lParam)) == GetDlgItem(dialog, kPathStorageNote) &&
          !Checked(dialog, kPathStorageNoneButton)) {
        SetTextColor(static_cast<HDC>(wParam), RGB(128, 128, 128));
        // The same grey as the returned brush, so the text doesn't stand in boxes of another
        // colour. A stock brush needs no deleting.
        SetBkColor(static_cast<HDC>(wParam), RGB(192, 192, 192));
        return static_cast<BOOL>(GetStockObject(LTGRAY_BRUSH));
      }
      return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kPathStorageFullButton:
        case kPathStorageRelativeButton:
        case kPathStorageNoneButton: {
          HWND note = GetDlgItem(dialog, kPathStorageNote);
          // The note's colour depends on the radios but is decided only while it is painted, so a
          // click has to force a repaint.
          InvalidateRect(note, nullptr, TRUE);
          UpdateWindow(note);
          return TRUE;
        }
        case IDOK: Switches.pendingPathStorage = CheckedPathStorageButton(dialog); break;
        case IDCANCEL: Switches.pendingPathStorage = PathStorageButton(Switches.pathStorage); break;
        default: break;
      }
      return ViewerDialogCommand(dialog, wParam, kSwitchesHelp);
    default: return FALSE;
  }
}

BOOL CALLBACK ZIPOPTIONSDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      dialogCancelled = 0;
      CentreDialog(dialog);
      // SlowMemCopy works the other way round from the rest: it counts as on unless its text is
      // "Off". A text of "Yes" would check that box and leave any other one unchecked, and a
      // missing entry does the same.
      for (const Box& box : kZipOptions)
        Check(dialog, box.id,
              box.setting == Setting::SlowMemCopy
                  ? strcasecmp(ReadSettingText(box.setting, "On").c_str(), "Off") != 0
                  : TextOn(box.setting, "Off"));
      return TRUE;
    case WM_COMMAND:
      // Nothing is written before OK, so leaving by Cancel keeps the settings as they were.
      if (LOWORD(wParam) == IDOK)
        for (const Box& box : kZipOptions) Save(dialog, box.id, box.setting);
      return ViewerDialogCommand(dialog, wParam, kZipOptionsHelp);
    default: return FALSE;
  }
}

void ZipSwitchesDialog(HWND owner) { RunModalDialog(owner, "ZipSwitches", ZIPSWITCHESDLGPROC, 0); }
void ArjSwitchesDialog(HWND owner) { RunModalDialog(owner, "ArjSwitches", ARJSWITCHESDLGPROC, 0); }
void PathStorageDialog(HWND owner) { RunModalDialog(owner, "PathStorage", PATHSTORAGEDLGPROC, 0); }
void ZipOptionsDialog(HWND owner) { RunModalDialog(owner, "ZipOptions", ZIPOPTIONSDLGPROC, 0); }
