// Start-up: the entry's steps and the frame's WM_CREATE steps, in order.
#include "kx52/core/startup.h"

#include <algorithm>
#include <string>

#include "kx52/bars/bars.h"
#include "kx52/bars/status_bar.h"
#include "kx52/core/associations.h"
#include "kx52/core/busy.h"
#include "kx52/core/dispatch.h"
#include "kx52/core/frame.h"
#include "kx52/core/loaded_pictures.h"
#include "kx52/core/messages.h"
#include "kx52/core/modal_dialog.h"
#include "kx52/core/paths.h"
#include "kx52/core/records.h"
#include "kx52/core/settings.h"
#include "kx52/core/texts.h"
#include "kx52/drivers/switch_settings.h"
#include "kx52/drivers/temp_directory.h"
#include "kx52/integration/mapi_library.h"
#include "kx52/integration/printer_settings.h"
#include "kx52/options/default_zip.h"
#include "kx52/windows/archive_window.h"
#include "kx52/windows/list_classes.h"
#include "platform/ctl3d.h"
#include "platform/dos.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/shell.h"
#include "platform/user.h"

namespace {

constexpr int kToolbarItem = 970;
constexpr int kDrivebarItem = 1005;
// Zero-based positions for GetSubMenu, so 8 is the ninth popup of the menu bar. The MDI client
// appends its list of child windows to the popup found there, so moving popups in either menu
// means changing these numbers too.
constexpr int kWindowMenuManager = 8;
constexpr int kWindowMenuExpress = 3;
// The setting's "use the default" value.
constexpr int kDefaultPlace = -32768;

// Reports a missing menu resource to the user and still returns the null handle, so callers carry
// on without a menu.
HMENU LoadProgramMenu(HWND owner, HINSTANCE instance, const char* name) {
  HMENU menu = LoadMenu(instance, name);
  if (!menu) ReportStringError(owner, 102, name, MB_OK | MB_ICONEXCLAMATION);
  return menu;
}

// Creates the list and header fonts and measures the list font. CreateStatusBar takes the font and
// PlaceMdiClient the line height, so this has to run before both.
void CreateFonts(HWND frame) {
  FontSettings settings = ReadScreenFontSettings();
  LOGFONT logical = LogFontOf(settings);
  Frame.listFont = CreateFontIndirect(&logical);
  HDC dc = GetDC(frame);
  HGDIOBJ old = SelectObject(dc, Frame.listFont);
  TEXTMETRIC metrics{};
  GetTextMetrics(dc, &metrics);
  Frame.charWidth = metrics.tmAveCharWidth;
  Frame.lineHeight = metrics.tmHeight + metrics.tmExternalLeading;
  const bool narrow = GetDeviceCaps(dc, HORZRES) <= 800;
  // The old font goes back into the device context before its release, so that the list font does
  // not stay selected in it.
  SelectObject(dc, old);
  ReleaseDC(frame, dc);
  Frame.headerFont = CreateFont(8, 0, 0, 0, narrow ? 100 : 700, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Helv");
}

// The client is created with no size and without WS_VISIBLE; PlaceMdiClient gives it its real
// place once the bars exist.
void CreateMdiClient(HWND frame, HINSTANCE instance) {
  HMENU menu = GetMenu(frame);
  CLIENTCREATESTRUCT client{menu ? GetSubMenu(menu, managerMode ? kWindowMenuManager : kWindowMenuExpress) : HMENU(0),
                            kFirstMdiChildId};
  mdiClient = CreateWindow("mdiclient", nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_BORDER | WS_VSCROLL | WS_HSCROLL, 0,
                           0, 0, 0, frame, static_cast<HMENU>(kMdiClientId), instance, &client);
  if (ReadModeSetting() == ModeSetting::Manager) ShowWindow(mdiClient, SW_SHOW);
}

// Fits the client between the bars and the status strip, which is lineHeight + 8 high. With both
// bars on and a line height of 16, the top is 2 * kBarHeight + 1 and the bottom edge lands exactly
// 24 pixels above the frame's.
void PlaceMdiClient(HWND frame) {
  RECT client;
  GetClientRect(frame, &client);
  int bars = (Frame.toolbarOn ? 1 : 0) + (Frame.drivebarOn ? 1 : 0);
  MoveWindow(mdiClient, 0, bars * kBarHeight + 1, client.right,
             client.bottom - bars * kBarHeight - (Frame.lineHeight + 8) - 1, TRUE);
}

// The directory of ARJ.EXE's full path beside the program; the Windows directory when that path
// has no backslash.
std::string ProgramDirectory() {
  std::string arj = ProgramFilePath("ARJ.EXE");
  size_t slash = arj.find_last_of('\\');
  if (slash != std::string::npos && slash > 0) return arj.substr(0, slash);
  // Called with no buffer, GetWindowsDirectory returns the size needed including the terminator;
  // the second call returns the length without it, so the resize drops the terminator from the
  // string.
  std::string windows(GetWindowsDirectory(nullptr, 0), '\0');
  windows.resize(GetWindowsDirectory(windows.data(), static_cast<UINT>(windows.size())));
  return windows;
}

// Turns the stored -32768 into the value CreateWindowEx understands; other numbers pass unchanged.
int Placed(int value) { return value == kDefaultPlace ? CW_USEDEFAULT : value; }

// The archive window class is registered for every instance, the others only by the first. The
// chain stops at the first failure, and false makes KestrixMain end before any window is created.
bool RegisterClasses(HINSTANCE instance, HINSTANCE previous) {
  if (!RegisterArchiveWindowClass(instance)) return false;
  if (previous) return true;
  return RegisterListClasses(instance) && RegisterBarClasses(instance) && RegisterResizeClass(instance) &&
         RegisterStatusClasses(instance) && RegisterFrameClass(instance);
}

}  // namespace

// Order matters here: paths come before everything that reads Paths, switches before the menu item
// that depends on them, fonts before the bars, and the client before windows are reopened in it.
// False means the keyboard program was not found.
bool CreateFrame(HWND frame, HINSTANCE instance) {
  frameWindow = frame;
  Frame.instance = instance;
  if (!AllocatePrinterSettings()) ShowOutOfMemory();
  SaveArrowImage();
  std::string programDirectory = ProgramDirectory();
  LoadPathSettings(programDirectory);
  std::string work(FieldText(Paths.workDirectory));
  ChangeToDirectory(work.data());

  unsigned attributes = 0;
  // Serves as an existence test: a nonzero result means the file cannot be reached, and the
  // attributes are not used. WM_CLOSE is posted rather than sent, so it is handled after creation
  // has returned.
  if (_dos_getfileattr(Paths.keyboardProgram.data(), &attributes) != 0) {
    std::string text = StringMessage(3031, FieldText(Paths.keyboardProgram));
    ShowMessage(frame, text.c_str(), kTextCaption, MB_OK | MB_ICONSTOP);
    PostMessage(frame, WM_CLOSE, 0, 0);
    return false;
  }
  LoadSwitchSettings(programDirectory);
  LoadConfirmFlags();

  Frame.managerMenu = GetMenu(frame);
  if (!Frame.managerMenu) Frame.managerMenu = LoadProgramMenu(frame, instance, "MANAGER");
  Frame.toolbarOn = ReadSettingFlag(Setting::Toolbar);
  Frame.drivebarOn = ReadSettingFlag(Setting::Drivebar);
  if (Frame.toolbarOn) CheckMenuItem(Frame.managerMenu, kToolbarItem, MF_CHECKED);
  if (Frame.drivebarOn) CheckMenuItem(Frame.managerMenu, kDrivebarItem, MF_CHECKED);
  FillUserMenus(Frame.managerMenu, 0);
  EnableZipOptions(Switches.usePkzip);
  DrawMenuBar(frame);

  LoadToolbarPictures();
  CreateFonts(frame);
  LoadListPictures();
  CreateMdiClient(frame, instance);
  CreateBars(frame, instance);
  CreateStatusBar(frame, instance, Frame.listFont);
  PrepareTempDirectory(FieldText(Paths.programDirectory));
  GreyMailCommands(GetMenu(frame), kMapiLoaded);

  const bool haveCommandLine = !CommandLineBuffer.empty();
  // With Mode set to Express, a start with a command line still opens in manager mode; without one
  // it stays Express. managerMode is tested below, after this switch.
  SwitchMode(frame, StartInManagerMode(ReadModeSetting(), haveCommandLine) ? "Manager" : "Express");
  RegisterProgram(ProgramPath());
  BuildAssociationTable();
  // Placed before the saved windows are reopened, so that they open in a client that already has
  // its size.
  PlaceMdiClient(frame);
  if (ConfirmFlags & SAVE_ARCHIVE_NAMES) ReopenSavedWindows();
  if (managerMode) {
    ShowWindow(mdiClient, SW_SHOW);
    UpdateWindow(mdiClient);
  }
  std::string commandLine(FieldText(CommandLineBuffer));
  OpenCommandLine(commandLine, false);
  // Files dropped from the desktop open as archives or are added to one.
  DragAcceptFiles(frame, TRUE);
  // The next WM_SIZE of the frame lays the client out; one is posted so that there is a next one
  // even when showing the frame does not change its size.
  MoveWindow(mdiClient, 0, 0, 0, 0, FALSE);
  RECT client;
  GetClientRect(frame, &client);
  PostMessage(frame, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
  return true;
}

// MDI system keys are tried first, then the accelerators of the current mode. A message taken by
// either is not dispatched as well, or one key press would act twice.
void DispatchProgramMessage(MSG& message) {
  if (mdiClient && TranslateMDISysAccel(mdiClient, &message)) return;
  if (frameWindow && Frame.currentAccelerators && TranslateAccelerator(frameWindow, Frame.currentAccelerators, &message))
    return;
  TranslateMessage(&message);
  DispatchMessage(&message);
}

int KestrixMain(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int show) {
  if (GetWinFlags() & WF_WINNT) {
    MessageBox(0, kTextHostCheck, kTextCaption, MB_OK | MB_ICONQUESTION);
    return 0;
  }
  // A second start hands its command line to the running frame and ends with 0.
  if (HWND running = FindWindow(kFrameClass, nullptr)) {
    SendMessage(running, KXM_OPENCOMMANDLINE, 0, reinterpret_cast<LPARAM>(commandLine));
    return 0;
  }
  SetField(CommandLineBuffer, commandLine);
  // Clears the whole record, so it must come before the assignments below.
  Frame = FrameRecord{};
  Frame.instance = instance;
  Frame.managerAccelerators = LoadAccelerators(instance, "MANAGER");
  Frame.expressAccelerators = LoadAccelerators(instance, "EXPRESS");
  Frame.currentAccelerators = Frame.managerAccelerators;
  Frame.expressMenu = LoadMenu(instance, "EXPRESS");
  LoadDrivePictures();
  if (!RegisterClasses(instance, previous)) return 0;
  Ctl3dRegister(instance);
  Ctl3dAutoSubclass(instance);
  InstallDialogHelpKey();

  SetIniPath(ProgramDirectory());
  FramePlacement place = ReadFramePlacement();
  // WM_CREATE is handled inside this call, so the command line and the window classes must be
  // ready before it.
  HWND frame = CreateWindowEx(WS_EX_ACCEPTFILES, kFrameClass, kTextFrameTitle,
                              WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, Placed(place.x), Placed(place.y),
                              Placed(place.width), Placed(place.height), 0, 0, instance, nullptr);
  if (!frame) return 0;
  if (IsWindow(frame)) {
    // A stored minimized or maximized state wins over the caller's show value, which counts only
    // for a normal frame.
    if (place.show == FrameShow::Minimized) {
      ShowWindow(frame, SW_SHOWMINIMIZED);
    } else if (place.show == FrameShow::Maximized) {
      ShowWindow(frame, SW_SHOWMAXIMIZED);
      RECT client;
      GetClientRect(frame, &client);
      // Sent, so the layout is done before UpdateWindow paints; the WM_SIZE posted by CreateFrame
      // waits for the message loop.
      SendMessage(frame, WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(client.right, client.bottom));
    } else {
      ShowWindow(frame, show);
    }
    UpdateWindow(frame);
  }
  GreyMailCommands(Frame.managerMenu, LoadMapi());
  MSG message;
  while (GetMessage(&message, 0, 0, 0)) DispatchProgramMessage(message);
  UnloadMapi();
  // The exit code carried by WM_QUIT, which ended the loop.
  return static_cast<int>(message.wParam);
}
