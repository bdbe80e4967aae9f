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
    "Contents shows the list of the main topics of the help file: click one to read it.\n"
    "\n"
    "Search finds topics by their keywords: type the first letters of a word and choose a topic.\n"
    "\n"
    "Back returns to the topic shown before this one. Esc closes the help window.\n";
// Stands in for a path when the built-in text is wanted. windowFor and readFile test for it before
// any path conversion, and it also serves as the key in byFile.
const char* const kHelpOnHelpKey = "<help on help>";

const int kButtonW = 80, kButtonH = 24, kPad = 4;
const int kHelpWidth = 520, kHelpHeight = 480, kScreenMargin = 8;
// Posted after a click in the text, once the text has put its caret where the click was.
const UINT kFollowLink = WM_USER + 1;

// The history keeps context numbers, not pointers, and the topic is looked up again on the way
// back. A shown of 0 means that no topic has been put up yet, which WinHelp uses to tell a new
// window from one in use.
struct HelpWindow {
  std::string key;  // the help file's host path, lower case
  HelpFile file;
  std::vector<DWORD> history;
  DWORD shown = 0;
};

// The state of each help window by its handle, and the window of each open help file by its key.
// windowFor fills both and WM_NCDESTROY empties both, so they must change together.
ControlStates<HelpWindow> windows;
std::unordered_map<std::string, HWND> byFile;

// Buttons stand in a row at x 4, 88 and 172; the title follows at y 32 and the text at y 56,
// taking what is left. The max with 0 keeps sizes from going negative in a tiny window.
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

// Back passes remember as false, or the topic being left would be pushed again and Back would
// swing between two topics. The Back button is set after the push so that it reflects the new
// history.
bool showTopic(HWND hwnd, HelpWindow& w, const HelpTopic* t, bool remember) {
  if (!t) return false;
  if (remember && w.shown && w.shown != t->context) w.history.push_back(w.shown);
  w.shown = t->context;
  SetDlgItemText(hwnd, KXHELP_TOPIC_TITLE, t->title.c_str());
  SetDlgItemText(hwnd, KXHELP_TOPIC_TEXT, t->text.c_str());
  EnableWindow(GetDlgItem(hwnd, KXHELP_BACK), !w.history.empty());
  return true;
}

// The rows stand in the same order as the list box entries, so a list index is also an index into
// rows. The topic pointers belong to the help window's file.
struct Search {
  const HelpFile* file;
  std::string start;
  std::vector<std::pair<std::string, const HelpTopic*>> rows;
  const HelpTopic* chosen = nullptr;
};

// The edit 0x480 and the list 0x460 are the edt1 and lst1 of the code below. The list has no sort
// style, which would break the match between its entries and the rows.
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

// Widens the list (and the dialog, whose buttons move along) until every row of the file's
// keywords shows whole, as far as the screen allows.
void fitSearchList(HWND dlg, const Search& s, int tabUnits) {
  HWND list = GetDlgItem(dlg, lst1);
  HDC dc = GetDC(list);
  HGDIOBJ old = SelectObject(dc, HFONT(SendMessage(list, WM_GETFONT, 0, 0)));
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  // Tab stops are given in quarters of the average character width: 80 units at a width of 6 are
  // 120 pixels. The lower bound of 1 keeps the division below from dividing by zero.
  int tab = std::max(1, tabUnits * std::max(1, int(tm.tmAveCharWidth)) / 4);
  int widest = 0;
  // Measures all keywords, not just those matching the typed text, so the dialog gets its width
  // once and stays put while the user types.
  for (const auto& [k, t] : s.file->byKeyword("", false)) {
    SIZE key, title;
    GetTextExtentPoint(dc, k.c_str(), int(k.size()), &key);
    GetTextExtentPoint(dc, t->title.c_str(), int(t->title.size()), &title);
    // The title starts at the next tab stop after the keyword: with stops 120 pixels apart, a
    // keyword 50 wide puts it at 120, one 130 wide at 240.
    widest = std::max(widest, 2 + (int(key.cx) / tab + 1) * tab + int(title.cx));
  }
  SelectObject(dc, old);
  ReleaseDC(list, dc);
  RECT c;
  GetClientRect(list, &c);
  int grow = widest + 4 - c.right;
  RECT d;
  GetWindowRect(dlg, &d);
  // The dialog may grow to the width of the screen at most; a negative result here ends in the
  // return below and leaves the layout as it was.
  grow = std::min(grow, GetSystemMetrics(SM_CXSCREEN) - int(d.right - d.left));
  if (grow <= 0) return;
  RECT lr;
  GetWindowRect(list, &lr);
  SetWindowPos(list, 0, 0, 0, lr.right - lr.left + grow, lr.bottom - lr.top, SWP_NOMOVE | SWP_NOZORDER);
  HWND edit = GetDlgItem(dlg, edt1);
  RECT er;
  GetWindowRect(edit, &er);
  SetWindowPos(edit, 0, 0, 0, er.right - er.left + grow, er.bottom - er.top, SWP_NOMOVE | SWP_NOZORDER);
  for (int id : {IDOK, IDCANCEL}) {
    HWND b = GetDlgItem(dlg, id);
    RECT br;
    GetWindowRect(b, &br);
    // The window rectangle is in screen coordinates, but a child is placed in its parent's client
    // coordinates, hence the conversion.
    POINT at{br.left + grow, br.top};
    ScreenToClient(dlg, &at);
    SetWindowPos(b, 0, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  }
  // Moves the dialog left when the wider one would pass the right edge: at 300 on a 640 screen, a
  // dialog 300 wide growing by 100 goes to 240.
  int left = std::max(0, std::min(int(d.left), GetSystemMetrics(SM_CXSCREEN) - int(d.right - d.left) - grow));
  SetWindowPos(dlg, 0, left, d.top, d.right - d.left + grow, d.bottom - d.top, SWP_NOZORDER);
}

void fillSearch(HWND dlg, Search& s) {
  s.rows = s.file->byKeyword(itemText(dlg, edt1), false);
  // Stable, so topics sharing a keyword stay in file order.
  std::stable_sort(s.rows.begin(), s.rows.end(),
                   [](const auto& a, const auto& b) { return strcasecmp(a.first.c_str(), b.first.c_str()) < 0; });
  // Drawing is off while the list is refilled, since this runs again at each change of the typed
  // text.
  SendDlgItemMessage(dlg, lst1, WM_SETREDRAW, FALSE, 0);
  SendDlgItemMessage(dlg, lst1, LB_RESETCONTENT, 0, 0);
  for (const auto& [k, t] : s.rows)
    SendDlgItemMessage(dlg, lst1, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>((k + "\t" + t->title).c_str()));
  SendDlgItemMessage(dlg, lst1, WM_SETREDRAW, TRUE, 0);
  // Selects the first row so that Go To works without a click. With no rows nothing is selected,
  // and SearchProc finds no valid index.
  SendDlgItemMessage(dlg, lst1, LB_SETCURSEL, 0, 0);
}

BOOL CALLBACK SearchProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  void* data = commonDialogData(dlg);
  if (!data) return FALSE;
  Search& s = *static_cast<Search*>(data);
  if (msg == WM_INITDIALOG) {
    int tab = 80;
    // The tab stop is set and the width fitted from the same value; if they differed, the measured
    // rows would not match the drawn ones.
    SendDlgItemMessage(dlg, lst1, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&tab));
    fitSearchList(dlg, s, tab);
    SetDlgItemText(dlg, edt1, s.start.c_str());
    fillSearch(dlg, s);
    return TRUE;
  }
  if (msg != WM_COMMAND) return FALSE;
  // The control's id comes in wParam and the notification code in the high word of lParam.
  if (wParam == edt1 && HIWORD(lParam) == EN_CHANGE) fillSearch(dlg, s);
  if (wParam == IDOK || (wParam == lst1 && HIWORD(lParam) == LBN_DBLCLK)) {
    LRESULT sel = SendDlgItemMessage(dlg, lst1, LB_GETCURSEL, 0, 0);
    // Without a row to go to, the dialog beeps and stays open for another try.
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
  // The dialog handles messages while it runs, so the help window may be closed meanwhile. Its
  // state is therefore looked up again; w must not be used after the dialog returns.
  if (runCommonDialog(kSearchTemplate, hwnd, SearchProc, &s) == IDOK && IsWindow(hwnd))
    if (HelpWindow* still = windows.get(hwnd)) showTopic(hwnd, *still, s.chosen, true);
}

// The entries of the contents are links: the name under the caret (between semicolons on its
// line) opens the topic it names.
void followLink(HWND hwnd, HelpWindow& w) {
  const HelpTopic* contents = w.file.contentsTopic();
  // Only the contents topic has links; a click in any other topic does nothing.
  if (!contents || w.shown != contents->context) return;
  HWND text = GetDlgItem(hwnd, KXHELP_TOPIC_TEXT);
  int caret = LOWORD(SendMessage(text, EM_GETSEL, 0, 0));
  int line = int(SendMessage(text, EM_LINEFROMCHAR, WPARAM(caret), 0));
  int start = int(SendMessage(text, EM_LINEINDEX, WPARAM(line), 0));
  // EM_GETLINE reads the buffer's capacity from its first two bytes, so even an empty line needs
  // room for a WORD: max(1, 0) + 1 gives 2. The message returns the length copied, to which the
  // buffer is then cut.
  std::string buf(size_t(std::max(1, int(SendMessage(text, EM_LINELENGTH, WPARAM(start), 0)))) + 1, '\0');
  *reinterpret_cast<WORD*>(buf.data()) = WORD(buf.size());
  buf.resize(size_t(SendMessage(text, EM_GETLINE, WPARAM(line), reinterpret_cast<LPARAM>(buf.data()))));
  size_t at = std::min(buf.size(), size_t(std::max(0, caret - start)));
  // In "Files; Printing; Help" a caret at 8 finds the semicolons at 5 and 15 and yields
  // "Printing". The search starts one before the caret, so a caret right before a semicolon
  // belongs to the name on its left.
  size_t from = buf.rfind(';', at == 0 ? 0 : at - 1);
  from = from == std::string::npos || from >= at ? 0 : from + 1;
  size_t to = buf.find(';', at);
  std::string name = buf.substr(from, to == std::string::npos ? std::string::npos : to - from);
  // A name of blanks only becomes empty here, and named() answers null for it, so clicking empty
  // space opens nothing.
  name.erase(0, name.find_first_not_of(" \t"));
  name.erase(name.find_last_not_of(" \t\r\n") + 1);
  if (const HelpTopic* t = w.file.named(name); t && t != contents) showTopic(hwnd, w, t, true);
}

// Keys of the help window, which keeps the focus: Esc closes it, the arrows and pages scroll the
// text, the buttons' letters press them.
bool helpKey(HWND hwnd, WPARAM key) {
  struct Scroll {
    WPARAM key;
    int code;
  } const scrolls[] = {{VK_UP, SB_LINEUP}, {VK_DOWN, SB_LINEDOWN}, {VK_PRIOR, SB_PAGEUP},
                       {VK_NEXT, SB_PAGEDOWN}, {VK_HOME, SB_TOP},    {VK_END, SB_BOTTOM}};
  if (key == VK_ESCAPE) {
    DestroyWindow(hwnd);
    return true;
  }
  for (const Scroll& s : scrolls)
    if (s.key == key) {
      SendDlgItemMessage(hwnd, KXHELP_TOPIC_TEXT, WM_VSCROLL, WPARAM(s.code), 0);
      return true;
    }
  return false;
}

LRESULT CALLBACK HelpProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Null while the window is being created, because windowFor attaches the state only after
  // CreateWindow returns; handlers that need it check first.
  HelpWindow* w = windows.get(hwnd);
  switch (msg) {
    case WM_CREATE: {
      HINSTANCE inst = 0;
      HFONT font = HFONT(GetStockObject(SYSTEM_FONT));
      const char* labels[] = {"&Contents", "&Search", "&Back"};
      int ids[] = {KXHELP_CONTENTS, KXHELP_SEARCH, KXHELP_BACK};
      // The children are made without a size; layOut finds them by id and places them.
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
        // Taken off before the topic is shown, so that showTopic disables Back when this was the
        // last entry.
        w->history.pop_back();
        showTopic(hwnd, *w, w->file.find(back), false);
      }
      // A search may have ended with the window closed. Otherwise the focus comes back from the
      // clicked button, since the keys are handled by this window.
      if (IsWindow(hwnd)) SetFocus(hwnd);
      return 0;
    case WM_PARENTNOTIFY:
      if (LOWORD(wParam) == WM_LBUTTONDOWN) PostMessage(hwnd, kFollowLink, 0, 0);
      return 0;
    case kFollowLink:
      if (w) followLink(hwnd, *w);
      // The click may have given the focus to the text, so it is taken back whether or not a link
      // was followed.
      SetFocus(hwnd);
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) SetFocus(hwnd);
      return 0;
    case WM_KEYDOWN:
      if (helpKey(hwnd, wParam)) return 0;
      break;
    case WM_CHAR:
    case WM_SYSCHAR: {
      // The buttons' underlined letters.
      struct Letter {
        char c;
        int id;
      } const letters[] = {{'c', KXHELP_CONTENTS}, {'s', KXHELP_SEARCH}, {'b', KXHELP_BACK}};
      // Handling both character messages makes the letters work with and without Alt. A disabled
      // Back is passed over, and the rest goes through WM_COMMAND as a click does.
      for (const Letter& l : letters)
        if (std::tolower(int(wParam)) == l.c && IsWindowEnabled(GetDlgItem(hwnd, l.id))) {
          SendMessage(hwnd, WM_COMMAND, WPARAM(l.id), 0);
          return 0;
        }
      break;
    }
    // Gives the title and buttons the same face colour as the window's background; the text keeps
    // its default colours.
    case WM_CTLCOLOR:
      if (HIWORD(lParam) == CTLCOLOR_STATIC || HIWORD(lParam) == CTLCOLOR_BTN) {
        SetBkColor(HDC(wParam), GetSysColor(COLOR_BTNFACE));
        return GetSysColorBrush(COLOR_BTNFACE);
      }
      break;
    case WM_NCDESTROY:
      // The key lives in the state, so the entry in byFile must go before the state is dropped.
      if (w) byFile.erase(w->key);
      windows.drop(hwnd);
      break;
    default: break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// The constructor of the one static object registers the class during static initialization,
// before windowFor needs it.
struct Registration {
  Registration() {
    WNDCLASS wc{};
    wc.lpfnWndProc = HelpProc;
    // A system colour used as a class brush is given as its number plus one, which keeps colour 0
    // apart from no brush.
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
  // The key is the lower-case host path, the same form windowFor looks up, so different spellings
  // of one file in upper and lower case share a window.
  key = lowerCase(host);
  text = bytes.str();
  return true;
}

// A help window of its own at the right of the screen, its top below the owner's menu bar so
// that the program's menus stay in reach.
RECT helpPlacement(HWND owner) {
  // On a 640 by 480 screen with the owner's client area at y 60, the window gets top 68, left 112,
  // width 520 and height 404. Without an owner, or without a menu, the top is 8.
  int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
  int top = kScreenMargin;
  HWND frame = owner;
  while (frame && (GetWindowLong(frame, GWL_STYLE) & WS_CHILD)) frame = GetParent(frame);
  if (frame) {
    // The client area starts below the menu bar, so its origin on the screen tells where the menus
    // end.
    POINT client{0, 0};
    ClientToScreen(frame, &client);
    if (GetMenu(frame)) top = std::max(top, int(client.y) + kScreenMargin);
  }
  int width = std::min(kHelpWidth, cx - 2 * kScreenMargin);
  int height = std::max(GetSystemMetrics(SM_CYMINTRACK), std::min(kHelpHeight, cy - top - kScreenMargin));
  int left = std::max(0, cx - width - kScreenMargin);
  return RECT{left, top, left + width, top + height};
}

// The window of a help file, opened (and read) when needed; 0 when the file cannot be read.
HWND windowFor(HWND owner, const std::string& dosPath, bool open) {
  std::string key, text;
  if (dosPath != kHelpOnHelpKey) {
    std::string host;
    if (DosPathToHost(dosPath, host)) {
      // An open file is found before anything is read, so its window keeps its history and the
      // contents topic set by HELP_SETCONTENTS. IsWindow guards against an entry whose window is
      // gone.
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
  RECT place = helpPlacement(owner);
  // Created without WS_VISIBLE, so the topic can be filled in before bringUp shows the window.
  HWND hwnd = CreateWindow(KXHELP_CLASS, title.c_str(), WS_OVERLAPPEDWINDOW, place.left, place.top, place.right - place.left,
                           place.bottom - place.top, 0, 0, 0, nullptr);
  if (!hwnd) return 0;
  HelpWindow* w = windows.make(hwnd);
  w->key = key;
  w->file = std::move(file);
  byFile[key] = hwnd;
  // The children are placed explicitly now that the state is attached, before the first showing.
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
  // Help on help ignores the file name and takes the built-in text; a null file counts as an empty
  // path and fails.
  std::string path = command == HELP_HELPONHELP ? kHelpOnHelpKey : (file ? file : "");
  if (path.empty()) return FALSE;
  if (command == HELP_QUIT) {
    if (HWND h = windowFor(owner, path, false)) DestroyWindow(h);
    // Quitting succeeds even when no window of that file is open.
    return TRUE;
  }
  // From here on each command opens the file if needed, even one that only sets the contents
  // topic; such a new window stays hidden until a later command brings it up.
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
        // A window opened just for this request has nothing to show and is closed again; one
        // already in use keeps its topic.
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
      // Several hits still count as one when they lead to the same topic: the partial key "pri"
      // matching "print" and "printer" of a single topic opens it directly. Several topics, no hit
      // or an empty key lead to the search dialog.
      bool unique = !hits.empty() && std::all_of(hits.begin(), hits.end(), [&](const auto& h) { return h.second == hits[0].second; });
      if (!key.empty() && unique) {
        topic = hits[0].second;
        break;
      }
      // A new window gets the contents topic behind the dialog, so that cancelling the search does
      // not leave it blank.
      if (!w->shown) showTopic(hwnd, *w, w->file.contentsTopic(), false);
      bringUp(hwnd);
      search(hwnd, *w, key);
      // Returns at once because the window has been brought up already and may have been closed
      // during the search.
      return TRUE;
    }
    case HELP_COMMAND:
    case HELP_FORCEFILE:
    case HELP_SETWINPOS:
      // These commands leave a topic already on show alone; only a new window is given the
      // contents topic.
      if (!w->shown) topic = w->file.contentsTopic();
      break;
    // HELP_CONTENTS arrives here, along with any command not listed above.
    default: topic = w->file.contentsTopic(); break;
  }
  if (topic) showTopic(hwnd, *w, topic, true);
  bringUp(hwnd);
  return TRUE;
}
