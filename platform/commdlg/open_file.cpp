// The Open and Save As dialogs: a name, the files of the directory that match the chosen type,
// the directories and the drives; the name chosen is checked before it is handed back.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/commdlg/common.h"
#include "platform/dos.h"

namespace kx {
namespace {

// Lets the user browse directories and drives for a file name, checks it, and hands back a full
// path. GetOpenFileName and GetSaveFileName both go through run, which shows the dialog with a Run
// as its state. The place being browsed is the program's own current directory: each move changes
// it with _chdir or _chdrive, and refresh then rebuilds the lists from it. accept decides whether
// the typed text is a pattern, a directory or a file, and only a file can end the dialog. run puts
// the directory back only under OFN_NOCHANGEDIR.
const char kTemplate[] =
    "DIALOG 36 24 268 134\n"
    "STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU\n"
    "CAPTION \"Open\"\n"
    "FONT 8 \"MS Sans Serif\"\n"
    "CONTROL \"File &Name:\" 0x442 static SS_LEFT 6 6 76 9\n"
    "CONTROL \"\" 0x480 edit ES_AUTOHSCROLL | ES_OEMCONVERT | WS_BORDER | WS_TABSTOP 6 16 90 12\n"
    "CONTROL \"\" 0x460 listbox LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP 6 32 90 68\n"
    "CONTROL \"&Directories:\" -1 static SS_LEFT 110 6 92 9\n"
    "CONTROL \"\" 0x440 static SS_LEFT | SS_NOPREFIX 110 18 92 9\n"
    "CONTROL \"\" 0x461 listbox LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP 110 32 92 68\n"
    "CONTROL \"List Files of &Type:\" 0x441 static SS_LEFT 6 104 90 9\n"
    "CONTROL \"\" 0x470 combobox CBS_DROPDOWNLIST | WS_BORDER | WS_VSCROLL | WS_TABSTOP 6 114 90 36\n"
    "CONTROL \"Dri&ves:\" 0x443 static SS_LEFT 110 104 92 9\n"
    "CONTROL \"\" 0x471 combobox CBS_DROPDOWNLIST | CBS_SORT | WS_BORDER | WS_VSCROLL | WS_TABSTOP 110 114 92 68\n"
    "CONTROL \"OK\" 1 button BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP 208 6 50 14\n"
    "CONTROL \"Cancel\" 2 button BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP 208 24 50 14\n"
    "CONTROL \"&Help\" 0x40E button BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP 208 46 50 14\n"
    "CONTROL \"&Read Only\" 0x410 button BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP 208 68 50 12\n";

// Texts of these dialogs, in one place.
const char* const kOpenTitle = "Open";
const char* const kSaveTitle = "Save As";
const char* const kNotFound = "%s\nFile not found.\nPlease verify the correct filename was given.";
const char* const kPathNotFound = "%s\nPath does not exist.\nPlease verify the correct path was given.";
const char* const kReplace = "%s already exists.\nDo you want to replace it?";
const char* const kCreate = "%s\nThis file does not exist.\nCreate the file?";
const char* const kBadName = "%s\nThe above file name is invalid.";

// Lives on the stack of run for as long as the dialog does. While customPattern is not empty it
// outranks patterns.
struct Run {
  OPENFILENAME* ofn;
  bool save;
  std::vector<std::string> patterns;  // one entry per filter: "*.zip;*.arj"
  std::string startDir;
  std::string customPattern;           // a pattern typed into the name field
};

// Valid only once the dialog's data is known; FileDlgProc checks for that before it calls anything
// that uses this.
Run& runOf(HWND dlg) { return *static_cast<Run*>(commonDialogData(dlg)); }

std::string currentDir() {
  char cwd[MAX_PATH];
  return _getcwd(cwd, sizeof cwd) ? std::string(cwd) : std::string("C:\\");
}

// Avoids a doubled backslash at a root: "C:\" and "A.TXT" give "C:\A.TXT", "C:\DATA" and "A.TXT"
// give "C:\DATA\A.TXT".
std::string joinPath(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  return dir.back() == '\\' ? dir + name : dir + "\\" + name;
}

bool hasWildcards(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

// Drops empty parts and leading spaces: "*.zip; *.arj;" gives "*.zip" and "*.arj".
std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t k = s.find(sep, start);
    std::string part = s.substr(start, k == std::string::npos ? std::string::npos : k - start);
    while (!part.empty() && part.front() == ' ') part.erase(part.begin());
    if (!part.empty()) out.push_back(part);
    if (k == std::string::npos) return out;
    start = k + 1;
  }
}

// A typed pattern comes first, then that of the selected type, and "*.*" when there is neither.
std::string currentPattern(HWND dlg) {
  Run& r = runOf(dlg);
  if (!r.customPattern.empty()) return r.customPattern;
  int sel = int(SendDlgItemMessage(dlg, cmb1, CB_GETCURSEL, 0, 0));
  if (sel >= 0 && size_t(sel) < r.patterns.size()) return r.patterns[size_t(sel)];
  return "*.*";
}

// Rebuilds the directory line and the three lists from the current directory and pattern. Call it
// after any change to either, since nothing else brings them up to date.
void refresh(HWND dlg) {
  std::string dir = currentDir();
  SetDlgItemText(dlg, stc1, [&] {
    std::string s = dir;
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
  }().c_str());
  SendDlgItemMessage(dlg, lst1, LB_RESETCONTENT, 0, 0);
  // LB_DIR adds to what the list holds, so one call per pattern gathers the matches of all of
  // them; that is also why the list is emptied first.
  for (const std::string& p : split(currentPattern(dlg), ';'))
    SendDlgItemMessage(dlg, lst1, LB_DIR, DDL_READWRITE | DDL_READONLY | DDL_ARCHIVE,
                       reinterpret_cast<LPARAM>(joinPath(dir, p).c_str()));
  SendDlgItemMessage(dlg, lst2, LB_RESETCONTENT, 0, 0);
  SendDlgItemMessage(dlg, lst2, LB_DIR, DDL_DIRECTORY | DDL_EXCLUSIVE, reinterpret_cast<LPARAM>(joinPath(dir, "*.*").c_str()));
  SendDlgItemMessage(dlg, cmb2, CB_RESETCONTENT, 0, 0);
  SendDlgItemMessage(dlg, cmb2, CB_DIR, DDL_DRIVES | DDL_EXCLUSIVE, reinterpret_cast<LPARAM>("*.*"));
  char drive[8];
  // Drives are listed in the form "[-c-]", so the current one is selected by building the same
  // text from the first letter of the directory.
  std::snprintf(drive, sizeof drive, "[-%c-]", char(std::tolower(static_cast<unsigned char>(dir.empty() ? 'c' : dir[0]))));
  SendDlgItemMessage(dlg, cmb2, CB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(drive));
}

// A path that cannot be mapped to the host counts as not there. The error code overloads keep a
// failed lookup from throwing; it also gives false.
bool exists(const std::string& path, bool wantDirectory) {
  std::string host;
  std::error_code ec;
  if (!DosPathToHost(path, host)) return false;
  return wantDirectory ? std::filesystem::is_directory(host, ec) : std::filesystem::is_regular_file(host, ec);
}

std::string upperCase(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Names are shown in capitals, as the file system of DOS spells them.
int notice(HWND dlg, const char* format, const std::string& name, UINT flags) {
  char text[MAX_PATH + 160];
  std::snprintf(text, sizeof text, format, upperCase(name).c_str());
  char caption[64];
  GetWindowText(dlg, caption, sizeof caption);
  return MessageBox(dlg, text, caption, flags);
}

// After the view changed, what is typed next replaces the name field.
void selectName(HWND dlg) {
  // The range 0 to 0xFFFF covers the whole text.
  SendDlgItemMessage(dlg, edt1, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
  SetFocus(GetDlgItem(dlg, edt1));
}

// The name field names a file: check it, hand it back and end; or it names a place to look.
void accept(HWND dlg) {
  Run& r = runOf(dlg);
  OPENFILENAME& ofn = *r.ofn;
  std::string name = itemText(dlg, edt1);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  if (name.empty()) return;
  // A pattern never ends the dialog: its directory part becomes the current directory and the rest
  // filters the list. "C:\ZIP\*.zip" moves to "C:\ZIP" and leaves "*.zip".
  if (hasWildcards(name)) {
    size_t cut = name.find_last_of("\\:");
    if (cut != std::string::npos) {
      // A colon belongs to the directory part and is kept, a backslash is cut off: "A:*.zip" gives
      // "A:".
      if (_chdir(name.substr(0, name[cut] == ':' ? cut + 1 : cut).c_str()) != 0) {
        notice(dlg, kPathNotFound, name, MB_OK | MB_ICONEXCLAMATION);
        return;
      }
      name = name.substr(cut + 1);
    }
    r.customPattern = name;
    SetDlgItemText(dlg, edt1, name.c_str());
    refresh(dlg);
    selectName(dlg);
    return;
  }
  // A leading '/' is a host path: it is spelt as the drive that holds it.
  if (name[0] == '/') {
    std::string dos = HostPathToDos(name);
    if (dos.empty()) {
      notice(dlg, kPathNotFound, name, MB_OK | MB_ICONEXCLAMATION);
      return;
    }
    name = dos;
  }
  // A path with a drive or a leading backslash is used as it stands; anything else is taken from
  // the current directory.
  bool absolute = name.size() >= 2 && (name[1] == ':' || name[0] == '\\');
  std::string full = absolute ? name : joinPath(currentDir(), name);
  // Tested before the default extension is added, so typing "DOCS" opens a directory of that name
  // rather than naming DOCS.TXT.
  if (exists(full, true)) {
    _chdir(full.c_str());
    SetDlgItemText(dlg, edt1, currentPattern(dlg).c_str());
    refresh(dlg);
    selectName(dlg);
    return;
  }
  // With no separator find_last_of gives npos, and adding 1 wraps it to 0, the start of the text.
  size_t nameAt = full.find_last_of("\\:") + 1;
  // The dot is sought only in the name, so "C:\V1.0\README" still gets the default extension.
  if (full.find('.', nameAt) == std::string::npos && ofn.lpstrDefExt && *ofn.lpstrDefExt)
    full += std::string(".") + ofn.lpstrDefExt;
  std::string dir = full.substr(0, nameAt);
  if (full.substr(nameAt).find_first_of("\"<>|+=;,") != std::string::npos) {
    notice(dlg, kBadName, name, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // No file is opened or saved in a directory that is not there ("C:\" always is).
  std::string parent = dir.size() > 3 ? dir.substr(0, dir.size() - 1) : std::string();
  if (!parent.empty() && !exists(parent, true)) {
    notice(dlg, kPathNotFound, full, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  bool there = exists(full, false);
  if (!there && (ofn.Flags & OFN_FILEMUSTEXIST)) {
    notice(dlg, kNotFound, full, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // Any answer but Yes returns without EndDialog, so the user is back in the dialog with the name
  // still there. The same holds for the question about replacing a file.
  if (!there && (ofn.Flags & OFN_CREATEPROMPT) && notice(dlg, kCreate, full, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  if (there && r.save && (ofn.Flags & OFN_OVERWRITEPROMPT) &&
      notice(dlg, kReplace, full, MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
    return;
  // Handed back as the disk spells it, so that it names this file and no other whose name differs
  // only in case; a new file keeps the name as typed.
  std::string host, chosen = full;
  if (DosPathToHost(full, host)) {
    std::string exact = HostPathToDos(host);
    if (!exact.empty()) chosen = exact;
  }
  // nMaxFile must also hold the closing zero. When it is too small, the size needed goes into the
  // first two bytes of the buffer, and IDABORT makes run return FALSE with the error set.
  if (!ofn.lpstrFile || ofn.nMaxFile < chosen.size() + 1) {
    if (ofn.lpstrFile && ofn.nMaxFile >= 2) {
      WORD need = WORD(chosen.size() + 1);
      std::memcpy(ofn.lpstrFile, &need, sizeof need);
    }
    setCommonDialogError(FNERR_BUFFERTOOSMALL);
    EndDialog(dlg, IDABORT);
    return;
  }
  std::strcpy(ofn.lpstrFile, chosen.c_str());
  // Worked out again because the spelling from the disk may differ in length from the typed one.
  nameAt = chosen.find_last_of("\\:") + 1;
  ofn.nFileOffset = WORD(nameAt);
  size_t dot = chosen.find('.', nameAt);
  // Counts from the first dot of the name, so "A.TAR.GZ" has the extension "TAR.GZ". Without a dot
  // it points at the closing zero.
  ofn.nFileExtension = WORD(dot == std::string::npos ? chosen.size() : dot + 1);
  if (ofn.lpstrFileTitle && ofn.nMaxFileTitle > 0) {
    std::string title = chosen.substr(nameAt);
    std::strncpy(ofn.lpstrFileTitle, title.c_str(), ofn.nMaxFileTitle - 1);
    // strncpy writes no closing zero when it cuts a long title short, so it is set here.
    ofn.lpstrFileTitle[ofn.nMaxFileTitle - 1] = 0;
  }
  // With no filters the selection is -1, which gives 0.
  ofn.nFilterIndex = DWORD(SendDlgItemMessage(dlg, cmb1, CB_GETCURSEL, 0, 0) + 1);
  if (IsDlgButtonChecked(dlg, chx1)) ofn.Flags |= OFN_READONLY;
  else ofn.Flags &= ~OFN_READONLY;
  std::string ext = dot == std::string::npos ? "" : upperCase(chosen.substr(dot + 1));
  std::string def = upperCase(ofn.lpstrDefExt ? ofn.lpstrDefExt : "");
  // Compared in capitals, so "txt" and "TXT" are the same; a name without an extension differs
  // from any default that is not empty.
  if (ofn.lpstrDefExt && ext != def) ofn.Flags |= OFN_EXTENSIONDIFFERENT;
  EndDialog(dlg, IDOK);
}

void init(HWND dlg, Run& r) {
  OPENFILENAME& ofn = *r.ofn;
  SetWindowText(dlg, ofn.lpstrTitle ? ofn.lpstrTitle : r.save ? kSaveTitle : kOpenTitle);
  // Each turn takes a label and its pattern, and the empty text after the last pair ends the loop.
  // The type box is not sorted, so an entry's index is also its index in patterns.
  for (const char* p = ofn.lpstrFilter; p && *p;) {
    const char* pattern = p + std::strlen(p) + 1;
    SendDlgItemMessage(dlg, cmb1, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(p));
    r.patterns.push_back(pattern);
    p = pattern + std::strlen(pattern) + 1;
  }
  int index = ofn.nFilterIndex > 0 ? int(ofn.nFilterIndex) - 1 : 0;
  // An index past the end picks the last type: 5 with two filters selects entry 1. With no filters
  // it is -1, which selects nothing.
  SendDlgItemMessage(dlg, cmb1, CB_SETCURSEL, WPARAM(std::min<int>(index, int(r.patterns.size()) - 1)), 0);
  // Comes before the directory in lpstrFile is applied, so that one wins when both are given.
  if (ofn.lpstrInitialDir && *ofn.lpstrInitialDir) _chdir(ofn.lpstrInitialDir);
  std::string start = ofn.lpstrFile ? ofn.lpstrFile : "";
  if (!start.empty() && start.find_first_of("\\:") != std::string::npos) {
    size_t cut = start.find_last_of("\\:");
    std::string dir = start.substr(0, start[cut] == ':' ? cut + 1 : cut);
    // Drives are numbered from 1 for A, so 'C' gives 3.
    if (dir.size() >= 2 && dir[1] == ':') _chdrive(std::toupper(static_cast<unsigned char>(dir[0])) - 'A' + 1);
    _chdir(dir.c_str());
    start = start.substr(cut + 1);
  }
  // Set before refresh, so the first listing already follows the caller's pattern.
  if (hasWildcards(start)) r.customPattern = start;
  SetDlgItemText(dlg, edt1, start.empty() ? currentPattern(dlg).c_str() : start.c_str());
  // As long a name as the caller can take back.
  SendDlgItemMessage(dlg, edt1, EM_LIMITTEXT, std::max<WPARAM>(MAX_PATH, ofn.nMaxFile ? ofn.nMaxFile - 1 : 0), 0);
  // Hiding the box leaves its state alone: OFN_READONLY passed in is still read back from it in
  // accept.
  if (ofn.Flags & OFN_HIDEREADONLY) ShowWindow(GetDlgItem(dlg, chx1), SW_HIDE);
  CheckDlgButton(dlg, chx1, (ofn.Flags & OFN_READONLY) ? 1 : 0);
  if (!(ofn.Flags & OFN_SHOWHELP)) ShowWindow(GetDlgItem(dlg, pshHelp), SW_HIDE);
  refresh(dlg);
}

BOOL CALLBACK FileDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  void* data = commonDialogData(dlg);
  if (!data) return FALSE;
  Run& r = *static_cast<Run*>(data);
  LPOFNHOOKPROC hook = (r.ofn->Flags & OFN_ENABLEHOOK) ? r.ofn->lpfnHook : nullptr;
  if (msg == WM_INITDIALOG) {
    init(dlg, r);
    // The hook sees the structure, as the program passed it, and may move the dialog.
    if (hook) return BOOL(hook(dlg, msg, wParam, reinterpret_cast<LPARAM>(r.ofn)));
    return TRUE;
  }
  // A message the hook takes goes no further, not even OK or Cancel.
  if (hookTakes(hook, dlg, msg, wParam, lParam)) return TRUE;
  if (msg != WM_COMMAND) return FALSE;
  UINT code = HIWORD(lParam);
  switch (wParam) {
    case IDOK: accept(dlg); return TRUE;
    case IDCANCEL: EndDialog(dlg, IDCANCEL); return TRUE;
    case lst1:
      // A click only copies the name into the field; a double click also accepts it, with the same
      // checks as the OK button.
      if (code == LBN_SELCHANGE || code == LBN_DBLCLK) {
        char name[MAX_PATH];
        if (SendDlgItemMessage(dlg, lst1, LB_GETCURSEL, 0, 0) >= 0) {
          DlgDirSelect(dlg, name, lst1);
          SetDlgItemText(dlg, edt1, name);
        }
        if (code == LBN_DBLCLK) accept(dlg);
      }
      return TRUE;
    case lst2:
      if (code == LBN_DBLCLK) {
        char name[MAX_PATH];
        if (DlgDirSelect(dlg, name, lst2)) {
          std::string target = name;
          // "DOCS\" becomes "DOCS", while a lone "\" is kept because it names the root.
          if (target.size() > 1 && target.back() == '\\') target.pop_back();
          _chdir(target.c_str());
          refresh(dlg);
        }
      }
      return TRUE;
    case cmb1:
      if (code == CBN_SELCHANGE) {
        // Without this a pattern typed earlier would still outrank the type just chosen.
        r.customPattern.clear();
        SetDlgItemText(dlg, edt1, currentPattern(dlg).c_str());
        refresh(dlg);
      }
      return TRUE;
    case cmb2:
      if (code == CBN_SELCHANGE) {
        char drive[MAX_PATH];
        if (DlgDirSelectComboBox(dlg, drive, cmb2) && drive[0]) {
          _chdrive(std::toupper(static_cast<unsigned char>(drive[0])) - 'A' + 1);
          refresh(dlg);
        }
      }
      return TRUE;
    default: return FALSE;
  }
}

BOOL run(OPENFILENAME* ofn, bool save) {
  setCommonDialogError(0);
  if (!ofn || ofn->lStructSize != sizeof(OPENFILENAME)) {
    setCommonDialogError(CDERR_STRUCTSIZE);
    return FALSE;
  }
  char saved[MAX_PATH];
  // The directory is put back only if it could be read here.
  bool keepDir = (ofn->Flags & OFN_NOCHANGEDIR) && _getcwd(saved, sizeof saved);
  int savedDrive = _getdrive();
  Run r{ofn, save, {}, currentDir(), {}};
  int result = runCommonDialog(kTemplate, ofn->hwndOwner, FileDlgProc, &r);
  if (keepDir) {
    // The drive comes first, then the directory on it.
    _chdrive(savedDrive);
    _chdir(saved);
  }
  // Cancel, a buffer too small and a dialog that could not be made all give FALSE; the stored
  // error tells them apart.
  return result == IDOK;
}

}  // namespace
}  // namespace kx

BOOL WINAPI GetOpenFileName(OPENFILENAME* ofn) { return kx::run(ofn, false); }
BOOL WINAPI GetSaveFileName(OPENFILENAME* ofn) { return kx::run(ofn, true); }

// Returns -1 for a null path or one that ends in a separator, as "C:\DATA\" does. "C:\README.TXT"
// has a name of 10 characters, so a buffer below 11, or none, returns 11 and nothing is copied.
short WINAPI GetFileTitle(LPCSTR path, LPSTR title, WORD size) {
  if (!path) return -1;
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if (*p == '\\' || *p == '/' || *p == ':') name = p + 1;
  size_t n = std::strlen(name);
  if (!*name) return -1;
  if (!title || size < n + 1) return short(n + 1);
  std::memcpy(title, name, n + 1);
  return 0;
}
