// KX52FM.DLL: the file manager extension. It adds the "&Kestrix" menu, starts the program through
// its registered open command, estimates the size of an archive of the selection and shows an
// About box. Its resources live under "KX52FM/" so that no host's resource of the same name hides
// them.
#include <cinttypes>
#include <cstdio>
#include <string>

#include "fmext/fm_interface.h"
#include "fmext/open_command.h"
#include "fmext/texts.h"
#include "platform/ctl3d.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/shell.h"
#include "platform/user.h"

// C linkage keeps the names unmangled, so a host can look them up by their plain spelling.
#define KX52FM_EXPORT extern "C" __attribute__((visibility("default")))

KX52FM_EXPORT BOOL CALLBACK ESTARCHIVEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
KX52FM_EXPORT BOOL CALLBACK ABOUTDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
KX52FM_EXPORT LRESULT CALLBACK STATUSWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

namespace {

using namespace kx52fm;

constexpr const char* kStatusClass = "ExtenStatusWClass";
constexpr const char* kMenuResource = "KX52FM/KX5FMExtMenu";
constexpr const char* kCalculatorDialog = "KX52FM/EstArchive";
constexpr const char* kAboutDialog = "KX52FM/About";
constexpr const char* kOpenCommandKey = "Kestrix\\shell\\open\\command";
// A registered command longer than this is refused whole rather than started cut.
constexpr LONG kCommandBuffer = 8192;

// The ITEM_ values are the menu item numbers that FMExtensionProc receives; they must stay below
// 100, where the host's events begin. The ID_ values are control numbers, and kStatusDelay is in
// milliseconds.
enum : int {
  ITEM_CALCULATOR = 15,
  ITEM_ABOUT = 20,
  ITEM_RUN = 25,
  ITEM_RUN_MINIMISED = 30,
  ID_STATUS_TEXT = 1,
  ID_SELECTED = 201,
  ID_CURRENT_SIZE = 202,
  ID_ARCHIVE_SIZE = 203,
  TIMER_STATUS = 99,
  kStatusDelay = 1500,
};

HINSTANCE instance = 0;
HMENU extensionMenu = 0;
WORD menuDelta = 0;
HWND statusWindow = 0;
HWND statusText = 0;

// Finds the module through the address of this very function, so no load-time entry has to supply
// the handle. The result is kept for later calls.
HINSTANCE Instance() {
  if (!instance) instance = KxModuleOfAddress(reinterpret_cast<const void*>(&Instance));
  return instance;
}

void RestartStatusTimer() {
  // Setting a timer that already runs under the same number restarts its countdown, so the text is
  // cleared 1.5 seconds after the last event, not the first.
  if (statusWindow) SetTimer(statusWindow, TIMER_STATUS, kStatusDelay, nullptr);
}

bool CreateStatusWindow(HWND host) {
  // A second load without an unload keeps the existing window.
  if (statusWindow) return true;
  WNDCLASS wc{};
  wc.lpfnWndProc = STATUSWNDPROC;
  wc.hInstance = Instance();
  wc.hIcon = LoadIcon(0, IDI_APPLICATION);
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.hbrBackground = HBRUSH(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = kStatusClass;
  if (!RegisterClass(&wc)) return false;
  // Created without WS_VISIBLE, so it starts hidden.
  statusWindow = CreateWindowEx(WS_EX_TOPMOST, kStatusClass, kCaption, WS_POPUP | WS_CAPTION | WS_DLGFRAME,
                                0, 0, 400, 100, host, 0, Instance(), nullptr);
  if (!statusWindow) {
    // Gives the class back, so that a later attempt can register it again.
    UnregisterClass(kStatusClass, Instance());
    return false;
  }
  statusText = CreateWindow("static", "", WS_CHILD | WS_VISIBLE | SS_LEFT, 10, 20, 300, 18, statusWindow,
                            HMENU(ID_STATUS_TEXT), Instance(), nullptr);
  return true;
}

// The window has to go before its class, which cannot be unregistered while a window uses it. The
// cleared handles make RestartStatusTimer do nothing and let the next load build the window anew.
void DestroyStatusWindow() {
  if (!statusWindow) return;
  DestroyWindow(statusWindow);
  statusWindow = statusText = 0;
  // A later load registers the class again.
  UnregisterClass(kStatusClass, Instance());
}

// Returns the menu handle, or 0 after telling the user that the extension did not load. The status
// window comes first, so a failure there leaves the host's record untouched.
LRESULT Load(HWND host, FMS_LOAD* load) {
  if (!load || !CreateStatusWindow(host)) {
    MessageBox(host, kNotLoaded, kCaption, MB_OK | MB_ICONINFORMATION);
    return 0;
  }
  extensionMenu = LoadMenu(Instance(), kMenuResource);
  load->size = sizeof(FMS_LOAD);
  // Cuts a longer name to fit the record's 40 bytes and always ends it with a null.
  std::snprintf(load->menuName, sizeof load->menuName, "%s", kMenuName);
  load->menu = extensionMenu;
  menuDelta = load->menuDelta;
  Ctl3dRegister(Instance());
  Ctl3dAutoSubclass(Instance());
  return extensionMenu;
}

// A missing key ends this silently; a key whose value cannot be read shows a message.
void StartProgram(HWND host, bool minimised) {
  HKEY key;
  if (RegOpenKey(HKEY_CLASSES_ROOT, kOpenCommandKey, &key) != ERROR_SUCCESS) return;
  std::string value(size_t(kCommandBuffer), '\0');
  LONG size = kCommandBuffer;
  if (RegQueryValue(key, nullptr, value.data(), &size) != ERROR_SUCCESS) {
    MessageBox(host, kProgramNotFound, kCaption, MB_OK | MB_ICONEXCLAMATION);
    RegCloseKey(key);
    return;
  }
  // The buffer is 8192 characters long whatever was read, so it is cut at the first null before
  // StartCommand looks for the end of the text.
  value.resize(std::char_traits<char>::length(value.c_str()));
  WinExec(kx52fm::StartCommand(value, minimised).c_str(), minimised ? SW_SHOWMINNOACTIVE : SW_SHOWNORMAL);
  RegCloseKey(key);
}

std::string Bytes(uint64_t n) {
  char text[32];
  std::snprintf(text, sizeof text, "%" PRIu64 " bytes", n);
  return text;
}

// Runs once while the dialog is being set up. The host is asked for the count and then for each
// selected file by index, so the figures do not follow later changes of the selection.
void FillCalculator(HWND dialog, HWND host) {
  LRESULT count = SendMessage(host, FM_GETSELCOUNTLFN, 0, 0);
  // A negative answer counts as nothing selected, so the loop does not run.
  if (count < 0) count = 0;
  SetDlgItemText(dialog, ID_SELECTED, std::to_string(count).c_str());
  uint64_t total = 0;
  for (LRESULT i = 0; i < count; ++i) {
    // Cleared for each file, so an entry the host leaves unfilled adds 0 rather than the size of
    // the one before.
    FMS_GETFILESEL file{};
    SendMessage(host, FM_GETFILESELLFN, WPARAM(i), reinterpret_cast<LPARAM>(&file));
    total += file.size;
  }
  // The estimate is half the total: 1001 bytes give 500. A total of 1 would give 0, so the total
  // itself is shown instead.
  uint64_t estimate = total >> 1;
  if (estimate == 0) estimate = total;
  SetDlgItemText(dialog, ID_CURRENT_SIZE, Bytes(total).c_str());
  SetDlgItemText(dialog, ID_ARCHIVE_SIZE, Bytes(estimate).c_str());
}

// OK and Escape end both dialogs with 1.
bool EndsDialog(HWND dialog, UINT message, WPARAM wParam) {
  if (message != WM_COMMAND || (wParam != IDOK && wParam != IDCANCEL)) return false;
  EndDialog(dialog, 1);
  return true;
}

}  // namespace

KX52FM_EXPORT BOOL CALLBACK ESTARCHIVEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // lParam is the host's window, passed on by DialogBoxParam, which FillCalculator needs for its
    // questions.
    FillCalculator(dialog, HWND(lParam));
    return TRUE;
  }
  return EndsDialog(dialog, message, wParam);
}

KX52FM_EXPORT BOOL CALLBACK ABOUTDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) return TRUE;
  return EndsDialog(dialog, message, wParam);
}

KX52FM_EXPORT LRESULT CALLBACK STATUSWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == TIMER_STATUS) {
    // A window timer repeats until it is killed, and the text needs clearing only once.
    KillTimer(hwnd, TIMER_STATUS);
    if (statusText) SetWindowText(statusText, "");
    return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

// Menu items and host events arrive through the same message number: items are below 100, events
// start there. Unknown numbers are ignored with 0.
KX52FM_EXPORT LRESULT FMExtensionProc(HWND host, WORD message, LPARAM lParam) {
  switch (message) {
    case FMEVENT_LOAD: return Load(host, reinterpret_cast<FMS_LOAD*>(lParam));
    case FMEVENT_UNLOAD:
      RestartStatusTimer();
      // Pairs with the registration in Load.
      Ctl3dUnregister(Instance());
      DestroyStatusWindow();
      return 0;
    case FMEVENT_INITMENU:
    case FMEVENT_USER_REFRESH:
    case FMEVENT_SELCHANGE: RestartStatusTimer(); return 0;
    case ITEM_CALCULATOR:
      DialogBoxParam(Instance(), kCalculatorDialog, host, ESTARCHIVEDLGPROC, LPARAM(host));
      return 0;
    case ITEM_ABOUT:
      DialogBox(Instance(), kAboutDialog, host, ABOUTDLGPROC);
      return 0;
    case ITEM_RUN: StartProgram(host, false); return 0;
    case ITEM_RUN_MINIMISED: StartProgram(host, true); return 0;
    default: return 0;
  }
}

// The published spelling of the entry, for hosts that look it up in capitals.
KX52FM_EXPORT LRESULT FMEXTENSIONPROC(HWND host, WORD message, LPARAM lParam) {
  return FMExtensionProc(host, message, lParam);
}

// The exit procedure that 16-bit Windows expects of a DLL; the clean-up is done on FMEVENT_UNLOAD,
// so nothing is left to do here.
KX52FM_EXPORT BOOL WEP(int) { return TRUE; }
