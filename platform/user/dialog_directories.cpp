// Directory lists in dialogs: a list box or combo box filled from a path with wildcards, the
// current directory shown in a static, and the row chosen read back as a path.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "platform/dos.h"
#include "platform/user.h"

namespace {

// Splits "C:\DIR\*.ZIP" into the directory to change to and the pattern to list.
void splitSpec(const std::string& spec, std::string& dir, std::string& pattern) {
  size_t cut = spec.find_last_of("\\/:");
  bool wild = spec.find_first_of("*?") != std::string::npos;
  if (!wild) {
    dir = spec;
    pattern = "*.*";
    return;
  }
  if (cut == std::string::npos) {
    dir.clear();
    pattern = spec;
    return;
  }
  dir = spec.substr(0, spec[cut] == ':' ? cut + 1 : (cut == 0 || spec[cut - 1] == ':' ? cut + 1 : cut));
  pattern = spec.substr(cut + 1);
}

std::string lowerCase(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

int fill(HWND dialog, LPSTR pathSpec, int listId, int staticId, UINT fileType, bool combo) {
  if (!pathSpec) return FALSE;
  std::string dir, pattern;
  splitSpec(pathSpec, dir, pattern);
  bool driveOnly = dir.size() == 2 && dir[1] == ':';
  if (dir.size() >= 2 && dir[1] == ':' &&
      _chdrive(std::toupper(static_cast<unsigned char>(dir[0])) - 'A' + 1) != 0)
    return FALSE;
  if (!dir.empty() && !driveOnly && _chdir(dir.c_str()) != 0) {
    // A name without wildcards that is no directory is a pattern of the current one.
    if (dir.find_first_of("*?") == std::string::npos && pattern == "*.*" &&
        std::string(pathSpec).find_first_of("\\/:") == std::string::npos) {
      pattern = dir;
      dir.clear();
    } else {
      return FALSE;
    }
  }
  char cwd[MAX_PATH];
  if (!_getcwd(cwd, sizeof cwd)) return FALSE;
  if (listId) {
    HWND list = GetDlgItem(dialog, listId);
    if (!list) return FALSE;
    std::string full = std::string(cwd) + (cwd[std::strlen(cwd) - 1] == '\\' ? "" : "\\") + pattern;
    SendMessage(list, combo ? CB_RESETCONTENT : LB_RESETCONTENT, 0, 0);
    UINT attrs = fileType & ~DDL_POSTMSGS;
    if (SendMessage(list, combo ? CB_DIR : LB_DIR, attrs, reinterpret_cast<LPARAM>(full.c_str())) < 0 &&
        SendMessage(list, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0) == 0 && !(attrs & (DDL_DRIVES | DDL_DIRECTORY)))
      return FALSE;
  }
  if (staticId) SetDlgItemText(dialog, staticId, lowerCase(cwd).c_str());
  std::strcpy(pathSpec, pattern.c_str());
  return TRUE;
}

// The chosen row as a name: "[dir]" and "[-c-]" become "dir\" and "c:".
BOOL select(HWND dialog, LPSTR buffer, int id, bool combo) {
  HWND list = GetDlgItem(dialog, id);
  if (!list || !buffer) return FALSE;
  LRESULT sel = SendMessage(list, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0);
  if (sel < 0) return FALSE;
  LRESULT n = SendMessage(list, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, WPARAM(sel), 0);
  std::string row(size_t(std::max<LRESULT>(n, 0)) + 1, '\0');
  SendMessage(list, combo ? CB_GETLBTEXT : LB_GETTEXT, WPARAM(sel), reinterpret_cast<LPARAM>(row.data()));
  row.resize(size_t(std::max<LRESULT>(n, 0)));
  BOOL isDir = FALSE;
  std::string out = row;
  if (row.size() >= 4 && row[0] == '[' && row[1] == '-' && row[row.size() - 2] == '-') {
    out = std::string(1, row[2]) + ":";
    isDir = TRUE;
  } else if (row.size() >= 2 && row.front() == '[' && row.back() == ']') {
    out = row.substr(1, row.size() - 2) + "\\";
    isDir = TRUE;
  }
  std::strcpy(buffer, out.c_str());
  return isDir;
}

}  // namespace

int WINAPI DlgDirList(HWND dialog, LPSTR pathSpec, int listBoxId, int staticId, UINT fileType) {
  return fill(dialog, pathSpec, listBoxId, staticId, fileType, false);
}

int WINAPI DlgDirListComboBox(HWND dialog, LPSTR pathSpec, int comboId, int staticId, UINT fileType) {
  return fill(dialog, pathSpec, comboId, staticId, fileType, true);
}

BOOL WINAPI DlgDirSelect(HWND dialog, LPSTR buffer, int listBoxId) { return select(dialog, buffer, listBoxId, false); }

BOOL WINAPI DlgDirSelectComboBox(HWND dialog, LPSTR buffer, int comboId) {
  return select(dialog, buffer, comboId, true);
}
