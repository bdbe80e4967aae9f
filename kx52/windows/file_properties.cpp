#include "kx52/windows/file_properties.h"

#include <sys/stat.h>

#include <cstdio>
#include <string_view>

#include "kx52/catalogue/rows.h"
#include "kx52/core/messages.h"
#include "kx52/core/modal_dialog.h"
#include "kx52/core/records.h"
#include "kx52/core/texts.h"
#include "kx52/core/window_words.h"
#include "kx52/windows/directory_pane.h"
#include "kx52/windows/list_control.h"
#include "platform/dos.h"
#include "platform/user.h"

namespace {

constexpr int kHelpContext = 7070;
constexpr int kStringNothingSelected = 3045;
constexpr int kStringNoDrives = 3072;
constexpr unsigned kShownBits = _A_RDONLY | _A_HIDDEN | _A_SYSTEM | _A_ARCH;

// The four boxes and their attribute bits.
constexpr struct {
  int box;
  unsigned bit;
} kBoxes[] = {{IDC_PROPS_READONLY, _A_RDONLY}, {IDC_PROPS_HIDDEN, _A_HIDDEN}, {IDC_PROPS_ARCHIVE, _A_ARCH},
              {IDC_PROPS_SYSTEM, _A_SYSTEM}};

// The entry the dialog shows, read when it opens.
struct Entry {
  std::string name;  // as on disk
  std::string dosPath;
  std::string directory;
  int slotIndex;
  unsigned attributes;
};

// The dialog is modal and shows one entry at a time.
Entry* shownEntry = nullptr;

// The entry's name without the brackets of a directory row.
std::string_view Unbracketed(std::string_view field) {
  if (field.size() >= 2 && field.front() == '[' && field.back() == ']') return field.substr(1, field.size() - 2);
  return field;
}

// Whether the entry itself is a symbolic link. The platform's attribute service follows links, so
// the entry is looked at here without following one before anything is changed.
bool IsLink(const std::string& dosPath) {
  std::string host;
  struct stat st{};
  return DosPathToHost(dosPath, host) && lstat(host.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

void ShowBoxes(HWND dialog, unsigned attributes) {
  for (const auto& b : kBoxes) CheckDlgButton(dialog, b.box, (attributes & b.bit) ? BST_CHECKED : BST_UNCHECKED);
}

void ShowEntry(HWND dialog, const Entry& entry) {
  SetWindowText(dialog, WithArgument(kTextPropertiesCaption, entry.name).c_str());
  SetDlgItemText(dialog, IDC_PROPS_NAME, entry.name.c_str());
  SetDlgItemText(dialog, IDC_PROPS_PATH, entry.directory.c_str());
  ShowBoxes(dialog, entry.attributes);
  std::string host;
  struct stat st{};
  std::string size = kTextNoSize, changed;
  if (DosPathToHost(entry.dosPath, host) && stat(host.c_str(), &st) == 0) {
    if (!S_ISDIR(st.st_mode)) size = std::to_string(static_cast<long long>(st.st_size));
    std::tm local{};
    localtime_r(&st.st_mtime, &local);
    changed = LastChangeText(local);
  }
  SetDlgItemText(dialog, IDC_PROPS_SIZE, size.c_str());
  SetDlgItemText(dialog, IDC_PROPS_CHANGED, changed.c_str());
}

// Sets the ticked bits. False (the dialog then shows what the entry really has) when the entry is
// a link or the bits read back differ from the ones asked for.
bool ApplyAttributes(HWND dialog, Entry& entry) {
  unsigned wanted = 0;
  for (const auto& b : kBoxes)
    if (IsDlgButtonChecked(dialog, b.box) == BST_CHECKED) wanted |= b.bit;
  if (wanted == (entry.attributes & kShownBits)) return true;
  if (IsLink(entry.dosPath)) {
    ShowMessage(dialog, WithArgument(kTextLinkUnchanged, entry.name).c_str(), kTextCaption, MB_OK);
    ShowBoxes(dialog, entry.attributes);
    return false;
  }
  unsigned now = 0;
  const bool set = _dos_setfileattr(entry.dosPath.c_str(), wanted) == 0;
  const bool read = _dos_getfileattr(entry.dosPath.c_str(), &now) == 0;
  if (read) entry.attributes = now;
  RefreshDirectoryPane(entry.slotIndex);
  if (set && read && (now & kShownBits) == wanted) return true;
  ShowMessage(dialog, WithArgument(kTextAttributesUnchanged, entry.name).c_str(), kTextCaption, MB_OK);
  ShowBoxes(dialog, entry.attributes);
  return false;
}

}  // namespace

std::string LastChangeText(const std::tm& local) {
  int hour = local.tm_hour % 12;
  if (hour == 0) hour = 12;
  char text[64];
  std::snprintf(text, sizeof text, "%d/%d/%d  %d:%02d:%02d%cM", local.tm_mon + 1, local.tm_mday,
                local.tm_year + 1900, hour, local.tm_min, local.tm_sec, local.tm_hour < 12 ? 'A' : 'P');
  return text;
}

BOOL CALLBACK FILEPROPSDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      shownEntry = reinterpret_cast<Entry*>(lParam);
      ShowEntry(dialog, *shownEntry);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          if (!ApplyAttributes(dialog, *shownEntry)) return TRUE;
          FinishDialog(dialog, IDOK);
          return TRUE;
        default: return CancelOrHelpCommand(dialog, wParam, kHelpContext);
      }
      break;
  }
  return FALSE;
}

void PropertiesCommand(HWND owner) {
  WindowSlot* slot = ActiveWindowSlot();
  if (!slot) return;
  std::string row;
  if (!FirstSelectedRow(slot->directoryList, row)) {
    ShowStringMessage(owner, kStringNothingSelected);
    return;
  }
  const std::string_view shown = RowName(row);
  if (shown.size() >= 2 && shown[0] == '[' && shown[1] == '-') {
    ShowStringMessage(owner, kStringNoDrives);
    return;
  }
  // The second field is the name on disk; the file is addressed by it, never by the shown text.
  std::string_view stored = RowStoredName(row);
  Entry entry;
  entry.name = std::string(Unbracketed(stored.empty() ? shown : stored));
  entry.directory = std::string(FieldText(slot->directory));
  entry.dosPath = entry.directory + (entry.directory.ends_with('\\') ? "" : "\\") + entry.name;
  entry.slotIndex = static_cast<int>(slot - WindowTable.data());
  if (_dos_getfileattr(entry.dosPath.c_str(), &entry.attributes) != 0) entry.attributes = 0;
  RunModalDialog(owner, "FileProps", FILEPROPSDLGPROC, reinterpret_cast<LPARAM>(&entry));
}
