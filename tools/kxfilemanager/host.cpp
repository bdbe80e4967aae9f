/*
 * Runs a small file manager window that hosts extension libraries, either on screen or hidden for
 * a single command. CreateHost makes the window and its list box, Fill keeps the list box and the
 * entries in step, and LoadExtension adds a library with its own range of menu numbers. Extensions
 * get events through SendEvent and picked items through ForwardPick, and ask back for the
 * selection with FM_ messages to the window. The state lives in one global `host`, which
 * WM_DESTROY resets, so code that calls an extension must allow for it changing.
 */
#include "tools/kxfilemanager/host.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "platform/dos.h"
#include "platform/kernel.h"

namespace kxfm {
namespace {

namespace fs = std::filesystem;

// One row of the list. `path` is used to open or examine it, `shown` is the text in the list box.
struct Entry {
  std::string path;  // host path
  std::string shown;
  bool directory = false;
  // Set on the "[..]" row alone, which can be opened but does not count as selected.
  bool parent = false;
};

struct Extension {
  HINSTANCE module = 0;
  FM_EXT_PROC proc = nullptr;
  // The distance from an item's own number to its number in the host: a delta of 100 would turn
  // item 25 into 125.
  WORD delta = 0;
};

struct Host {
  HWND window = 0;
  HWND list = 0;
  std::string directory;
  // An index here is also the list box index, so the two must be changed together, through Fill.
  std::vector<Entry> entries;  // in list order
  std::vector<Extension> extensions;
  bool endsProgram = false;  // closing it ends the message loop
};

Host host;

constexpr const char* kAddonsSection = "Addons";
constexpr const char* kProfile = "WINFILE.INI";
constexpr int kListTop = 0;

// Over a copy: an extension's call may run a modal loop in which the host goes away.
void SendEvent(WORD event, LPARAM lParam = 0) {
  // Read before the calls because a WM_DESTROY handled inside one of them resets `host`.
  HWND window = host.window;
  for (Extension e : std::vector<Extension>(host.extensions)) e.proc(window, event, lParam);
}

// The extension whose items include `id`, told its own item number.
void ForwardPick(HWND window, UINT id) {
  // Loops over a copy, and returns right after the call, since the extension may close the host.
  // The ranges are disjoint as long as kFirstDelta is at least FMMENU_LAST; a number outside them
  // all is dropped.
  for (Extension e : std::vector<Extension>(host.extensions))
    if (id > e.delta + 0u && id <= e.delta + 0u + FMMENU_LAST) {
      e.proc(window, WORD(id - e.delta), 0);
      return;
    }
}

// Replaces the entries and rebuilds the list box in the same order. Pointers from Selected do not
// survive this. Redrawing is off meanwhile, so the rows appear at once.
void Fill(std::vector<Entry> entries) {
  host.entries = std::move(entries);
  SendMessage(host.list, WM_SETREDRAW, FALSE, 0);
  SendMessage(host.list, LB_RESETCONTENT, 0, 0);
  for (const Entry& e : host.entries)
    SendMessage(host.list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.shown.c_str()));
  SendMessage(host.list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(host.list, nullptr, TRUE);
}

// The directory's parent link, then its directories, then its files, each by name.
void List(const std::string& directory) {
  std::error_code ec;
  // Normalising can leave a final slash, as when "/home/a/../b/" becomes "/home/b/". It is cut off
  // because parent_path would otherwise give "/home/b" again instead of "/home". The root keeps
  // its slash.
  host.directory = fs::absolute(directory, ec).lexically_normal().string();
  if (host.directory.size() > 1 && host.directory.back() == '/') host.directory.pop_back();
  std::vector<Entry> dirs, files;
  // A directory that cannot be read ends the loop without an exception, and the list shows what
  // was gathered, at least the parent link below the root.
  for (fs::directory_iterator it(host.directory, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    // A link to a directory is listed as a file, so a double click does not follow it.
    bool isDir = it->is_directory(ec) && !it->is_symlink(ec);
    (isDir ? dirs : files).push_back({it->path().string(), isDir ? "[" + name + "]" : name, isDir, false});
  }
  auto byName = [](const Entry& a, const Entry& b) { return a.shown < b.shown; };
  std::sort(dirs.begin(), dirs.end(), byName);
  std::sort(files.begin(), files.end(), byName);
  std::vector<Entry> all;
  // The parent link must stay first, because CMD_PARENT looks for it at the front. The root has
  // none.
  if (host.directory != "/") all.push_back({fs::path(host.directory).parent_path().string(), "[..]", true, true});
  all.insert(all.end(), dirs.begin(), dirs.end());
  all.insert(all.end(), files.begin(), files.end());
  Fill(std::move(all));
  std::string title = "Kestrix File Manager - " + host.directory;
  SetWindowText(host.window, title.c_str());
}

// The selected entries that name files or directories (the parent link is none).
std::vector<const Entry*> Selected() {
  // The pointers lead into host.entries and hold until the next Fill.
  std::vector<const Entry*> out;
  LRESULT n = SendMessage(host.list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n && size_t(i) < host.entries.size(); ++i)
    if (SendMessage(host.list, LB_GETSEL, WPARAM(i), 0) > 0 && !host.entries[size_t(i)].parent)
      out.push_back(&host.entries[size_t(i)]);
  return out;
}

// `index` counts selected entries, not rows: with rows 2 and 5 selected, index 1 means row 5. An
// index past the end returns 0 with the record cleared. When stat fails, the name is still given
// and the rest stays zero.
LRESULT FileSelection(WPARAM index, FMS_GETFILESEL* record) {
  if (!record) return 0;
  *record = FMS_GETFILESEL{};
  std::vector<const Entry*> selected = Selected();
  if (index >= selected.size()) return 0;
  const Entry& e = *selected[index];
  struct stat st;
  if (stat(e.path.c_str(), &st) == 0) {
    record->size = S_ISREG(st.st_mode) ? uint64_t(st.st_size) : 0;
    std::tm t{};
    localtime_r(&st.st_mtime, &t);
    // DOS time keeps the hour from bit 11, the minute from bit 5 and the seconds halved: 13:45:30
    // gives 13 << 11 | 45 << 5 | 15 = 28079.
    record->time = WORD(t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec / 2);
    // DOS years count from 1980 and tm_year from 1900, so tm_year 124 is stored as 44. Earlier
    // years are held at 0, since a negative one would spoil the field.
    record->date = WORD(std::max(t.tm_year - 80, 0) << 9 | (t.tm_mon + 1) << 5 | t.tm_mday);
    // The DOS attribute bits are 0x10 for a directory, 0x20 for archive and 0x01 for read-only,
    // taken from the owner's write permission.
    record->attributes = BYTE((S_ISDIR(st.st_mode) ? 0x10 : 0x20) | ((st.st_mode & S_IWUSR) ? 0 : 0x01));
  }
  std::snprintf(record->name, sizeof record->name, "%s", HostPathToDos(e.path).c_str());
  return 1;
}

// Gives the extension's items (1 to 99) the numbers of the host's bar, popups included.
void Renumber(HMENU menu, WORD delta) {
  for (int i = 0, n = GetMenuItemCount(menu); i < n; ++i) {
    if (HMENU sub = GetSubMenu(menu, i)) {
      Renumber(sub, delta);
      continue;
    }
    UINT id = GetMenuItemID(menu, i);
    // Leaves separators and numbers outside the extension's range alone.
    if (id < FMMENU_FIRST || id > FMMENU_LAST) continue;
    // ModifyMenu replaces an item's flags, so the grey, disabled and checked states are read first
    // and passed back in.
    UINT state = GetMenuState(menu, UINT(i), MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
    char text[256] = {};
    GetMenuString(menu, UINT(i), text, sizeof text, MF_BYPOSITION);
    ModifyMenu(menu, UINT(i), MF_BYPOSITION | MF_STRING | state, id + delta, text);
  }
}

// Lists `directory` afresh (a copy: the entries it may come from are replaced).
void Open(std::string directory) {
  List(directory);
  // Sent after List, so an extension that asks for the selection sees the new directory.
  SendEvent(FMEVENT_USER_REFRESH);
}

LRESULT CALLBACK FILEMANAGERWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      // A size message can arrive while the window is being created, before the list box exists.
      if (host.list) MoveWindow(host.list, 0, kListTop, LOWORD(lParam), HIWORD(lParam) - kListTop, TRUE);
      return 0;
    case WM_INITMENU: SendEvent(FMEVENT_INITMENU, LPARAM(wParam)); return 0;
    case WM_COMMAND: {
      UINT id = UINT(wParam);
      if (id == ID_FILE_LIST) {
        // The notification code is in the high word of lParam, and the id alone fills wParam.
        if (HIWORD(lParam) == LBN_SELCHANGE) SendEvent(FMEVENT_SELCHANGE);
        LRESULT caret = SendMessage(host.list, LB_GETCARETINDEX, 0, 0);
        // The caret row is the one double-clicked. The bounds are tested because the list box may
        // report an error as a negative number.
        if (HIWORD(lParam) == LBN_DBLCLK && caret >= 0 && size_t(caret) < host.entries.size() &&
            host.entries[size_t(caret)].directory)
          Open(host.entries[size_t(caret)].path);
        return 0;
      }
      // The host's own commands are tested first; what remains is taken as an extension's item.
      if (id == CMD_EXIT) DestroyWindow(hwnd);
      else if (id == CMD_REFRESH) Open(host.directory);
      else if (id == CMD_PARENT) {
        if (!host.entries.empty() && host.entries.front().parent) Open(host.entries.front().path);
      } else {
        ForwardPick(hwnd, id);
      }
      return 0;
    }
    case FM_GETSELCOUNT:
    case FM_GETSELCOUNTLFN: return LRESULT(Selected().size());
    case FM_GETFILESEL:
    case FM_GETFILESELLFN: return FileSelection(wParam, reinterpret_cast<FMS_GETFILESEL*>(lParam));
    case WM_DESTROY:
      // Extensions hear of the unload while their code is still loaded, and the libraries are
      // freed after that. The reset comes last because the steps before it read `host`; it also
      // lets a later CreateHost start afresh.
      SendEvent(FMEVENT_UNLOAD);
      for (const Extension& e : host.extensions) FreeLibrary(e.module);
      if (host.endsProgram) PostQuitMessage(0);
      host = Host{};
      return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

HMENU HostMenu() {
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  AppendMenu(file, MF_STRING, CMD_PARENT, "&Up One Level");
  AppendMenu(file, MF_SEPARATOR, 0, nullptr);
  AppendMenu(file, MF_STRING, CMD_EXIT, "E&xit");
  HMENU view = CreatePopupMenu();
  AppendMenu(view, MF_STRING, CMD_REFRESH, "&Refresh");
  AppendMenu(bar, MF_POPUP, file, "&File");
  AppendMenu(bar, MF_POPUP, view, "&View");
  return bar;
}

}  // namespace

// Makes the window and its list box. A hidden host gets no menu and no directory listing;
// SelectFiles fills its list instead.
HWND CreateHost(const std::string& directory, bool visible) {
  WNDCLASS wc{};
  wc.lpfnWndProc = FILEMANAGERWNDPROC;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.hIcon = LoadIcon(0, IDI_APPLICATION);
  wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
  wc.lpszClassName = kHostClass;
  WNDCLASS known;
  // The class outlives the window, so a second host finds it registered and goes on.
  if (!GetClassInfo(0, kHostClass, &known) && !RegisterClass(&wc)) return 0;
  host.window = CreateWindow(kHostClass, "Kestrix File Manager", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                             CW_USEDEFAULT, CW_USEDEFAULT, 560, 400, 0, visible ? HostMenu() : 0, 0, nullptr);
  if (!host.window) return 0;
  RECT r;
  GetClientRect(host.window, &r);
  host.list = CreateWindow("listbox", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_BORDER | LBS_NOTIFY |
                           LBS_EXTENDEDSEL | LBS_NOINTEGRALHEIGHT, 0, kListTop, r.right, r.bottom - kListTop,
                           host.window, HMENU(ID_FILE_LIST), 0, nullptr);
  if (!host.list) {
    // Goes through WM_DESTROY, which also clears the handle stored in `host`.
    DestroyWindow(host.window);
    return 0;
  }
  if (visible) {
    List(directory);
    ShowWindow(host.window, SW_SHOWNORMAL);
    UpdateWindow(host.window);
    SetFocus(host.list);
  }
  return host.window;
}

bool LoadExtension(HWND window, const std::string& library) {
  // A name with a slash is a host path and must become a DOS path; without one it goes to
  // LoadLibrary as it is.
  std::string name = library.find('/') != std::string::npos ? HostPathToDos(library) : library;
  HINSTANCE module = LoadLibrary(name.c_str());
  // LoadLibrary reports failure with a value below 32, so there is no module to free.
  if (module < 32) return false;
  FARPROC entry = GetProcAddress(module, "FMExtensionProc");
  if (!entry) entry = GetProcAddress(module, "FMEXTENSIONPROC");
  auto proc = reinterpret_cast<FM_EXT_PROC>(reinterpret_cast<void*>(entry));
  // The first extension gets kFirstDelta, the second twice that. A library that is refused uses up
  // no range, as the list has not grown.
  WORD delta = WORD(kFirstDelta * (host.extensions.size() + 1));
  FMS_LOAD load{};
  load.menuDelta = delta;
  // An extension is accepted when it answers the load event with non-zero and supplies a menu. It
  // is not in the list yet, so no other event goes to it through SendEvent during this call.
  if (!proc || !proc(window, FMEVENT_LOAD, reinterpret_cast<LPARAM>(&load)) || !load.menu) {
    FreeLibrary(module);
    return false;
  }
  host.extensions.push_back({module, proc, delta});
  // Without a menu bar the items keep their own numbers; picks still work because ForwardPick uses
  // the delta alone.
  if (HMENU bar = GetMenu(window)) {
    Renumber(load.menu, delta);
    // The extension filled in this name, so its end is enforced before it is read as a string.
    load.menuName[FM_MENU_TEXT_LEN - 1] = 0;
    AppendMenu(bar, MF_POPUP, load.menu, load.menuName);
    DrawMenuBar(window);
  }
  return true;
}

int LoadAddons(HWND window) {
  std::vector<char> keys(32768);
  // A null key asks for the section's key names, one after another, each ended by a zero byte and
  // the list by one more.
  int n = GetPrivateProfileString(kAddonsSection, nullptr, "", keys.data(), int(keys.size()), kProfile);
  int loaded = 0;
  for (const char* key = keys.data(); key < keys.data() + n && *key; key += std::strlen(key) + 1) {
    char path[4096] = {};
    GetPrivateProfileString(kAddonsSection, key, "", path, sizeof path, kProfile);
    // Empty values and libraries that fail to load are passed over, so one bad entry does not stop
    // the rest.
    if (*path && LoadExtension(window, path)) ++loaded;
  }
  return loaded;
}

void SelectFiles(HWND, const std::vector<std::string>& files) {
  std::vector<Entry> entries;
  std::error_code ec;
  for (const std::string& f : files) entries.push_back({fs::absolute(f, ec).string(), f, fs::is_directory(f, ec), false});
  Fill(std::move(entries));
  // Index -1 selects every row, which needs the list box's multiple selection. No row here is a
  // parent link, so all the files count as selected.
  SendMessage(host.list, LB_SETSEL, TRUE, -1);
}

int RunHost(const std::string& directory) {
  HWND window = CreateHost(directory, true);
  if (!window) {
    std::fprintf(stderr, "kxfilemanager: the window cannot be made\n");
    return 1;
  }
  // Set here and not in CreateHost, so closing a host made on its own does not post a quit
  // message.
  host.endsProgram = true;
  LoadAddons(window);
  MSG msg;
  while (GetMessage(&msg, 0, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return int(msg.wParam);
}

WORD ExtensionDelta(size_t index) { return index < host.extensions.size() ? host.extensions[index].delta : 0; }

std::string ListedDirectory() { return host.directory; }

// Returns 2 when a file is missing, 1 when the host or the extension cannot be set up, and 0
// otherwise, even when `item` is out of range and nothing is run.
int RunWindowless(const std::string& library, int item, const std::vector<std::string>& files) {
  for (const std::string& f : files) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(f, ec))) {
      std::fprintf(stderr, "kxfilemanager: %s: no such file\n", f.c_str());
      return 2;
    }
  }
  HWND window = CreateHost("", false);
  if (!window) return 1;
  // The files are selected before the extension loads, so it can already ask for them during its
  // load event.
  SelectFiles(window, files);
  if (!LoadExtension(window, library)) {
    std::fprintf(stderr, "kxfilemanager: %s is not a file manager extension that loads\n", library.c_str());
    DestroyWindow(window);
    return 1;
  }
  // SendMessage returns after the item has run, so no message loop is needed before the window is
  // destroyed. The delta is added because ForwardPick takes it off again.
  if (item >= FMMENU_FIRST && item <= FMMENU_LAST) SendMessage(window, WM_COMMAND, WPARAM(ExtensionDelta(0) + item), 0);
  DestroyWindow(window);
  return 0;
}

}  // namespace kxfm
