// The help window and WinHelp: topics by context number, keyword search, help on help, quit.
#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <strings.h>
#include <unordered_map>

#include "platform/commdlg/common.h"
#include "platform/dos.h"
#include "platform/help.h"
#include "platform/help/help_file.h"
#include "platform/user/controls/control.h"

namespace kx {
namespace {

// Texts of the help window, in one place.
const char* const kNoFile = "Cannot open the help file %s.";
const char* const kNoTopic = "Help topic does not exist.";
const char* const kHelpCaption = "Help";
const char* const kHelpOnHelp =
    "TITLE \"How to Use Help\"\n"
    "TOPIC 1 \"How to Use Help\"\n"
    "KEYWORDS \"help\" \"search\" \"contents\"\n"
    "Help shows one topic at a time.\n"
    "\n"
    "Contents shows the list of the main topics of the help file.\n"
    "Search finds topics by their keywords: type the first letters of a word and choose a topic.\n"
    "Back returns to the topic shown before this one.\n";
const char* const kHelpOnHelpKey = "<help on help>";

const int kButtonW = 80, kButtonH = 24, kPad = 4;

struct HelpWindow {
  std::string key;  // the help file's host path, lower case
  HelpFile file;
  std::vector<DWORD> history;
  DWORD shown = 0;
};

ControlStates<HelpWindow> windows;
std::unordered_map<std::string, HWND> byFile;

void layOut(HWND hwnd) {
  RECT c;
  GetClientRect(hwnd, &c);
  int x = kPad;
  for (int id : {KXHELP_CONTENTS, KXHELP_SEARCH, KXHELP_BACK}) {
    MoveWindow(GetDlgItem(hwnd, id), x, kPad, kButtonW, kButtonH, TRUE);
    x += kButtonW + kPad;
  }
  int y = kPad * 2 + kButtonH;
  MoveWindow(GetDlgItem(hwnd, KXHELP_TOPIC_TITLE), kPad, y, std::max(0, int(c.right) - 2 * kPad), 22, TRUE);
  y += 24;
  MoveWindow(GetDlgItem(hwnd, KXHELP_TOPIC_TEXT), kPad, y, std::max(0, int(c.right) - 2 * kPad),
             std::max(0, int(c.bottom) - y - kPad), TRUE);
}

bool showTopic(HWND hwnd, HelpWindow& w, const HelpTopic* t, bool remember) {
  if (!t) return false;
  if (remember && w.shown && w.shown != t->context) w.history.push_back(w.shown);
  w.shown = t->context;
  SetDlgItemText(hwnd, KXHELP_TOPIC_TITLE, t->title.c_str());
  SetDlgItemText(hwnd, KXHELP_TOPIC_TEXT, t->text.c_str());
  EnableWindow(GetDlgItem(hwnd, KXHELP_BACK), !w.history.empty());
  return true;
}

struct Search {
  const HelpFile* file;
  std::string start;
  std::vector<std::pair<std::string, const HelpTopic*>> rows;
  const HelpTopic* chosen = nullptr;
};

const char kSearchTemplate[] =
    "DIALOG 20 20 220 130\n"
    "STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU\n"
    "CAPTION \"Search\"\n"
    "FONT 8 \"MS Sans Serif\"\n"
    "CONTROL \"Type a &word, or select one from the list.\" -1 static SS_LEFT 6 6 150 9\n"
    "CONTROL \"\" 0x480 edit ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP 6 18 150 12\n"
    "CONTROL \"\" 0x460 listbox LBS_NOTIFY | LBS_USETABSTOPS | WS_VSCROLL | WS_BORDER | WS_TABSTOP 6 34 150 90\n"
    "CONTROL \"&Go To\" 1 button BS_DEFPUSHBUTTON | WS_TABSTOP 164 18 50 14\n"
    "CONTROL \"Cancel\" 2 button BS_PUSHBUTTON | WS_TABSTOP 164 36 50 14\n";

void fillSearch(HWND dlg, Search& s) {
  s.rows = s.file->byKeyword(itemText(dlg, edt1), false);
  std::stable_sort(s.rows.begin(), s.rows.end(),
                   [](const auto& a, const auto& b) { return strcasecmp(a.first.c_str(), b.first.c_str()) < 0; });
  SendDlgItemMessage(dlg, lst1, WM_SETREDRAW, FALSE, 0);
  SendDlgItemMessage(dlg, lst1, LB_RESETCONTENT, 0, 0);
  for (const auto& [k, t] : s.rows)
    SendDlgItemMessage(dlg, lst1, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>((k + "\t" + t->title).c_str()));
  SendDlgItemMessage(dlg, lst1, WM_SETREDRAW, TRUE, 0);
  SendDlgItemMessage(dlg, lst1, LB_SETCURSEL, 0, 0);
}

BOOL CALLBACK SearchProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  void* data = commonDialogData(dlg);
  if (!data) return FALSE;
  Search& s = *static_cast<Search*>(data);
  if (msg == WM_INITDIALOG) {
    int tab = 80;
    SendDlgItemMessage(dlg, lst1, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&tab));
    SetDlgItemText(dlg, edt1, s.start.c_str());
    fillSearch(dlg, s);
    return TRUE;
  }
  if (msg != WM_COMMAND) return FALSE;
  if (wParam == edt1 && HIWORD(lParam) == EN_CHANGE) fillSearch(dlg, s);
  if (wParam == IDOK || (wParam == lst1 && HIWORD(lParam) == LBN_DBLCLK)) {
    LRESULT sel = SendDlgItemMessage(dlg, lst1, LB_GETCURSEL, 0, 0);
    if (sel < 0 || size_t(sel) >= s.rows.size()) {
      MessageBeep(0);
      return TRUE;
    }
    s.chosen = s.rows[size_t(sel)].second;
    EndDialog(dlg, IDOK);
  }
  if (wParam == IDCANCEL) EndDialog(dlg, IDCANCEL);
  return TRUE;
}

void search(HWND hwnd, HelpWindow& w, const std::string& start) {
  Search s{&w.file, start, {}, nullptr};
  if (runCommonDialog(kSearchTemplate, hwnd, SearchProc, &s) == IDOK && IsWindow(hwnd))
    if (HelpWindow* still = windows.get(hwnd)) showTopic(hwnd, *still, s.chosen, true);
}

LRESULT CALLBACK HelpProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  HelpWindow* w = windows.get(hwnd);
  switch (msg) {
    case WM_CREATE: {
      HINSTANCE inst = 0;
      HFONT font = HFONT(GetStockObject(SYSTEM_FONT));
      const char* labels[] = {"&Contents", "&Search", "&Back"};
      int ids[] = {KXHELP_CONTENTS, KXHELP_SEARCH, KXHELP_BACK};
      for (int i = 0; i < 3; ++i) {
        HWND b = CreateWindow("button", labels[i], WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 0, 0, 0, hwnd, HMENU(ids[i]), inst, nullptr);
        SendMessage(b, WM_SETFONT, font, FALSE);
      }
      CreateWindow("static", "", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 0, 0, 0, hwnd, HMENU(KXHELP_TOPIC_TITLE), inst, nullptr);
      HWND text = CreateWindow("edit", "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY, 0, 0, 0, 0,
                               hwnd, HMENU(KXHELP_TOPIC_TEXT), inst, nullptr);
      SendMessage(text, WM_SETFONT, font, FALSE);
      return 0;
    }
    case WM_SIZE: layOut(hwnd); return 0;
    case WM_COMMAND:
      if (!w) return 0;
      if (wParam == KXHELP_CONTENTS) showTopic(hwnd, *w, w->file.contentsTopic(), true);
      if (wParam == KXHELP_SEARCH) search(hwnd, *w, "");
      if (wParam == KXHELP_BACK && !w->history.empty()) {
        DWORD back = w->history.back();
        w->history.pop_back();
        showTopic(hwnd, *w, w->file.find(back), false);
      }
      return 0;
    case WM_CTLCOLOR:
      if (HIWORD(lParam) == CTLCOLOR_STATIC || HIWORD(lParam) == CTLCOLOR_BTN) {
        SetBkColor(HDC(wParam), GetSysColor(COLOR_BTNFACE));
        return GetSysColorBrush(COLOR_BTNFACE);
      }
      break;
    case WM_NCDESTROY:
      if (w) byFile.erase(w->key);
      windows.drop(hwnd);
      break;
    default: break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

struct Registration {
  Registration() {
    WNDCLASS wc{};
    wc.lpfnWndProc = HelpProc;
    wc.hbrBackground = HBRUSH(COLOR_BTNFACE + 1);
    wc.lpszClassName = KXHELP_CLASS;
    RegisterClass(&wc);
  }
} registration;

std::string lowerCase(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool readFile(const std::string& dosPath, std::string& key, std::string& text) {
  if (dosPath == kHelpOnHelpKey) {
    key = dosPath;
    text = kHelpOnHelp;
    return true;
  }
  std::string host;
  if (!DosPathToHost(dosPath, host)) return false;
  std::ifstream in(host, std::ios::binary);
  if (!in) return false;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  key = lowerCase(host);
  text = bytes.str();
  return true;
}

// The window of a help file, opened (and read) when needed; 0 when the file cannot be read.
HWND windowFor(HWND owner, const std::string& dosPath, bool open) {
  std::string key, text;
  if (dosPath != kHelpOnHelpKey) {
    std::string host;
    if (DosPathToHost(dosPath, host)) {
      auto it = byFile.find(lowerCase(host));
      if (it != byFile.end() && IsWindow(it->second)) return it->second;
    }
  } else if (auto it = byFile.find(dosPath); it != byFile.end() && IsWindow(it->second)) {
    return it->second;
  }
  if (!open) return 0;
  HelpFile file;
  std::string error;
  if (!readFile(dosPath, key, text) || !parseHelpFile(text, file, error)) {
    char msg[MAX_PATH + 64];
    std::snprintf(msg, sizeof msg, kNoFile, dosPath.c_str());
    MessageBox(owner, msg, kHelpCaption, MB_OK | MB_ICONEXCLAMATION);
    return 0;
  }
  std::string title = file.title.empty() ? kHelpCaption : file.title;
  HWND hwnd = CreateWindow(KXHELP_CLASS, title.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 480, 360, 0, 0, 0, nullptr);
  if (!hwnd) return 0;
  HelpWindow* w = windows.make(hwnd);
  w->key = key;
  w->file = std::move(file);
  byFile[key] = hwnd;
  layOut(hwnd);
  return hwnd;
}

void bringUp(HWND hwnd) {
  ShowWindow(hwnd, IsIconic(hwnd) ? SW_RESTORE : SW_SHOWNORMAL);
  SetActiveWindow(hwnd);
}

}  // namespace
}  // namespace kx

using namespace kx;

BOOL WINAPI WinHelp(HWND owner, LPCSTR file, UINT command, LPARAM data) {
  std::string path = command == HELP_HELPONHELP ? kHelpOnHelpKey : (file ? file : "");
  if (path.empty()) return FALSE;
  if (command == HELP_QUIT) {
    if (HWND h = windowFor(owner, path, false)) DestroyWindow(h);
    return TRUE;
  }
  HWND hwnd = windowFor(owner, path, true);
  HelpWindow* w = hwnd ? windows.get(hwnd) : nullptr;
  if (!w) return FALSE;
  const HelpTopic* topic = nullptr;
  switch (command) {
    case HELP_CONTEXT:
    case HELP_CONTEXTPOPUP:
      topic = w->file.find(DWORD(data));
      if (!topic) {
        MessageBox(owner, kNoTopic, kHelpCaption, MB_OK | MB_ICONEXCLAMATION);
        if (!w->shown) DestroyWindow(hwnd);
        return FALSE;
      }
      break;
    case HELP_SETCONTENTS:
      w->file.contents = DWORD(data);
      return TRUE;
    case HELP_KEY:
    case HELP_MULTIKEY:
    case HELP_PARTIALKEY: {
      std::string key = data ? reinterpret_cast<const char*>(data) : "";
      auto hits = w->file.byKeyword(key, command != HELP_PARTIALKEY);
      bool unique = !hits.empty() && std::all_of(hits.begin(), hits.end(), [&](const auto& h) { return h.second == hits[0].second; });
      if (!key.empty() && unique) {
        topic = hits[0].second;
        break;
      }
      if (!w->shown) showTopic(hwnd, *w, w->file.contentsTopic(), false);
      bringUp(hwnd);
      search(hwnd, *w, key);
      return TRUE;
    }
    case HELP_COMMAND:
    case HELP_FORCEFILE:
    case HELP_SETWINPOS:
      if (!w->shown) topic = w->file.contentsTopic();
      break;
    default: topic = w->file.contentsTopic(); break;
  }
  if (topic) showTopic(hwnd, *w, topic, true);
  bringUp(hwnd);
  return TRUE;
}
