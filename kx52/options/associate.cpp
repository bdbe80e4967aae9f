/*
 * Lets the user tie a file extension to a program or to a registered class. The command checks the
 * selection and passes the file name to the dialog, which fills its list from the registration
 * database and falls back on the association table for the current program. The program field
 * links the steps: choosing a row or browsing fills it, and accepting matches its text against the
 * list rows to find the class. Row layout, description text and quoting must therefore stay in
 * step across these functions.
 */
#include "kx52/options/associate.h"

#include <strings.h>

#include <algorithm>
#include <array>
#include <climits>
#include <vector>

#include "kx52/core/associations.h"
#include "kx52/core/centre_dialog.h"
#include "kx52/core/messages.h"
#include "kx52/core/modal_dialog.h"
#include "kx52/core/records.h"
#include "kx52/core/settings.h"
#include "kx52/core/texts.h"
#include "kx52/core/window_words.h"
#include "kx52/options/dialog_fields.h"
#include "kx52/programs/open_dialog.h"
#include "kx52/windows/list_control.h"
#include "platform/commdlg.h"
#include "platform/kernel.h"
#include "platform/shell.h"
#include "platform/user.h"

namespace {

constexpr int kHelpContext = 7007;
constexpr int kClasses = 305, kProgram = 306, kExtension = 307, kBrowse = 308;
constexpr int kNothingSelected = 3045, kOnlyOne = 3041, kNoDirectories = 3055, kNoPrograms = 3074;
// Used both as a list row and as program text, where it asks for the association to be removed.
constexpr char kNone[] = "(None)";
constexpr char kOpenCommandFormat[] = "%s\\shell\\open\\command";
// Host programs mostly have no extension, so all files are offered too.
constexpr char kBrowseFilter[] = "Programs *.Exe *.Com *.Bat *.Pif\0*.exe;*.com;*.bat;*.pif\0All Files *.*\0*.*\0";
constexpr const char* kProgramExtensions[] = {"EXE", "COM", "PIF", "BAT"};

std::string OpenCommandKey(const std::string& className) {
  // The format's size already counts the terminating zero and the two characters of %s, so the
  // buffer is always large enough.
  std::vector<char> key(className.size() + sizeof kOpenCommandFormat);
  std::snprintf(key.data(), key.size(), kOpenCommandFormat, className.c_str());
  return key.data();
}

bool KeyExists(const std::string& key) {
  HKEY opened = 0;
  if (RegOpenKey(HKEY_CLASSES_ROOT, key.c_str(), &opened) != ERROR_SUCCESS) return false;
  RegCloseKey(opened);
  return true;
}

void SetRootValue(const std::string& key, const std::string& value) {
  RegSetValue(HKEY_CLASSES_ROOT, key.c_str(), REG_SZ, value.c_str(), static_cast<DWORD>(value.size()));
}

void AddRow(HWND list, const std::string& row) { SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str())); }

// The first row that begins with `text`, searched from `from` on; -1 when none.
int RowBeginningWith(HWND list, const std::string& text, int from) {
  // The comparison is case-sensitive and accepts the first row with this prefix, so a short text
  // can match a longer description.
  for (int i = from, n = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0)); i < n; ++i)
    if (ListItemText(list, i).compare(0, text.size(), text) == 0) return i;
  return -1;
}

// Lists every class that has a description and an open command; true when the registration
// database associates `extension`, whose class's description then goes into the program field.
bool ListClasses(HWND dialog, const std::string& extension) {
  HWND list = GetDlgItem(dialog, kClasses);
  bool associated = false;
  std::string key;
  for (DWORD index = 0; RootKeyName(index, key); ++index) {
    // Keys that start with a dot are extensions; the one that matches, in any letter case,
    // supplies the program text and is not listed as a class.
    if (key[0] == '.' && strcasecmp(key.c_str() + 1, extension.c_str()) == 0) {
      std::string className = RootValue(key);
      associated = !className.empty();
      if (associated) SetDlgItemText(dialog, kProgram, RootValue(className).c_str());
      continue;
    }
    std::string description = RootValue(key);
    std::string command = RootValue(OpenCommandKey(key));
    if (description.empty() || command.empty()) continue;
    // " %1" and all behind it go.
    size_t percent = command.find('%');
    // For "notepad.exe %1" the percent sign is at 12, so the text is cut from 11 and "notepad.exe"
    // remains.
    if (percent != std::string::npos) command.erase(percent == 0 ? 0 : percent - 1);
    // The class name sits behind the tabs, and Accept reads it back as the text after the last
    // one.
    AddRow(list, description + " (" + command + ")\t\t\t\t\t\t" + key);
  }
  return associated;
}

void Open(HWND dialog, const char* fileName) {
  CentreDialog(dialog);
  std::string extension = FileExtension(fileName);
  SetDlgItemText(dialog, kExtension, extension.c_str());
  HWND list = GetDlgItem(dialog, kClasses);
  // Without an extension there is nothing to look up, so the list holds just the one row and the
  // extension is left for the user to type.
  if (extension.empty()) {
    AddRow(list, kNone);
    return;
  }
  for (const char* program : kProgramExtensions)
    if (strcasecmp(extension.c_str(), program) == 0) {
      ShowStringMessage(dialog, kNoPrograms);
      FinishDialog(dialog, IDCANCEL);
      return;
    }
  bool associated = ListClasses(dialog, extension);
  // The table is consulted when the database has no class for the extension. The loop does not
  // stop at a match, so the last matching record wins.
  if (!associated)
    for (const AssociationRecord& record : AssociationTable)
      if (strcasecmp(record.extension.c_str(), extension.c_str()) == 0) {
        SetDlgItemText(dialog, kProgram, record.command.c_str());
        associated = true;
      }
  // Inserted at index 0 after the classes are listed, so it heads the list; the search below
  // therefore starts at row 1.
  SendMessage(list, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(kNone));
  int selected = 0;
  if (associated) {
    selected = RowBeginningWith(list, DialogItemText(dialog, kProgram), 1);
    // A program that matches no listed row leaves "(None)" selected, while the program field keeps
    // its text.
    if (selected < 0) selected = 0;
  }
  SendMessage(list, LB_SETCURSEL, selected, 0);
  dialogCancelled = 0;
}

void RowChosen(HWND dialog) {
  HWND list = GetDlgItem(dialog, kClasses);
  int index = static_cast<int>(SendMessage(list, LB_GETCURSEL, 0, 0));
  if (index < 0) return;
  std::string row = ListItemText(list, index);
  if (row == kNone) {
    SetDlgItemText(dialog, kProgram, kNone);
    return;
  }
  // Takes the text before the first parenthesis: "Text (notepad.exe)" gives "Text " and, without
  // the blank, "Text".
  std::string description = row.substr(0, row.find('('));
  if (!description.empty() && description.back() == ' ') description.pop_back();
  SetDlgItemText(dialog, kProgram, description.c_str());
}

void Browse(HWND dialog) {
  std::string program;
  if (!BrowseForFile(dialog, kBrowseFilter, OFN_FILEMUSTEXIST, program)) return;
  // Quotes keep a path with blanks together as one word in the open command.
  if (program.find(' ') != std::string::npos) program = "\"" + program + "\"";
  SetDlgItemText(dialog, kProgram, program.c_str());
}

void Accept(HWND dialog) {
  // Typing "report.txt", ".txt" or "txt" leads to the same extension, "txt".
  std::string typed = DialogItemText(dialog, kExtension);
  // Every key below is made of the extension after the typed text's last dot, so that what is
  // looked up, removed and created is one key.
  std::string extension = typed.substr(typed.rfind('.') == std::string::npos ? 0 : typed.rfind('.') + 1);
  // An empty key would remove the whole [Extensions] section, and a backslash would name a key
  // below another.
  if (extension.empty() || extension.find('\\') != std::string::npos) {
    ShowMessage(dialog, kTextBadExtension, kTextCaption, MB_OK);
    SetFocus(GetDlgItem(dialog, kExtension));
    return;
  }
  // Database keys carry the leading dot, while the profile entries use the bare extension.
  const std::string extensionKey = "." + extension;
  std::string program = QuotedProgram(DialogItemText(dialog, kProgram));
  // An empty program or "(None)" removes the association from both places.
  if (program.empty() || program == kNone) {
    RegDeleteKey(HKEY_CLASSES_ROOT, extensionKey.c_str());
    WriteProfileString(kExtensionsSection, extension.c_str(), nullptr);
  } else {
    HWND list = GetDlgItem(dialog, kClasses);
    int row = RowBeginningWith(list, program, 0);
    std::string className;
    if (row >= 0) {
      std::string text = ListItemText(list, row);
      // A row without tabs yields its whole text, because npos plus one wraps to 0; the test below
      // then turns "(None)" away.
      className = text.substr(text.rfind('\t') + 1);
    }
    if (className.empty() || className == kNone) className = ClassNameOfProgram(program);
    // An existing class keeps its description and command. A new one gets both, since ListClasses
    // skips a class that lacks either.
    if (!KeyExists(className)) {
      SetRootValue(className, className);
      SetRootValue(OpenCommandKey(className), program + " %1");
    }
    // Must be read before the next line stores a class under this key, or it would no longer show
    // the earlier state.
    const bool hadClass = !RootValue(extensionKey).empty();
    SetRootValue(extensionKey, className);
    if (hadClass) WriteProfileString(kExtensionsSection, extension.c_str(), nullptr);
  }
  // Tells the running programs that the [Extensions] section may have changed.
  SendMessage(HWND_BROADCAST, WM_WININICHANGE, 0, reinterpret_cast<LPARAM>(kExtensionsSection));
  FinishDialog(dialog, IDOK);
}

}  // namespace

std::string FileExtension(std::string_view name) {
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return std::string(name.substr(dot + 1));
}

std::string ClassNameOfProgram(std::string_view program) {
  size_t cut = program.find_last_of("\\/");
  // A quoted "C:\Tools\My Edit.exe" is cut to the part after the last separator, loses its closing
  // quote and becomes My_Edit.exe.
  std::string name(program.substr(cut == std::string_view::npos ? 0 : cut + 1));
  name.erase(std::remove(name.begin(), name.end(), '"'), name.end());
  std::replace(name.begin(), name.end(), ' ', '_');
  return name;
}

std::string QuotedProgram(std::string_view program) {
  const bool quoted = !program.empty() && program.front() == '"';
  // A blank without a backslash may be a class description such as "Text Document", which must
  // stay unquoted to match its list row.
  if (quoted || program.find(' ') == std::string_view::npos || program.find('\\') == std::string_view::npos)
    return std::string(program);
  std::string inQuotes(1, '"');
  return inQuotes.append(program).append(1, '"');
}

BOOL CALLBACK ASSOCIATEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: Open(dialog, reinterpret_cast<const char*>(lParam)); return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kClasses:
          if (HIWORD(lParam) == LBN_SELCHANGE) RowChosen(dialog);
          return TRUE;
        case kBrowse: Browse(dialog); return TRUE;
        case IDOK: Accept(dialog); return TRUE;
        default: return CancelOrHelpCommand(dialog, wParam, kHelpContext);
      }
    default: return FALSE;
  }
}

void AssociateCommand(HWND frame) {
  WindowSlot* slot = ActiveWindowSlot();
  HWND list = slot ? slot->directoryList : HWND(0);
  const LRESULT selected = list ? SendMessage(list, LB_GETSELCOUNT, 0, 0) : 0;
  int first = -1;
  if (selected > 0) SendMessage(list, LB_GETSELITEMS, 1, reinterpret_cast<LPARAM>(&first));
  const std::string row = first >= 0 ? ListRowText(list, first) : std::string();
  // Refusals are tested in this order: nothing selected, more than one row, then a directory,
  // whose row starts with a bracket.
  const int refusal = selected <= 0 || first < 0 ? kNothingSelected : selected > 1 ? kOnlyOne : row.starts_with('[') ? kNoDirectories : 0;
  if (refusal) {
    ShowStringMessage(frame, refusal);
    dialogCancelled = 1;
    return;
  }
  // The file name is the row's text up to the first tab. The dialog gets a pointer into this
  // string, which lives until the modal call returns.
  const std::string name = row.substr(0, row.find('\t'));
  int result = RunModalDialog(frame, "Associate", ASSOCIATEDLGPROC, reinterpret_cast<LPARAM>(name.c_str()));
  if (result != IDCANCEL) dialogCancelled = 0;
}
