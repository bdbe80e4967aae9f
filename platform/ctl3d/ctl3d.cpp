// Registrations of modules with CTL3D; the drawing itself is the controls' own.
#include "platform/ctl3d.h"

#include <set>

#include "platform/user.h"
#include "platform/user/controls/control.h"

namespace {

// Keeps the modules that have registered and, among them, those that asked for the automatic look.
// The switch the controls follow is on exactly when the second set is not empty, so update runs
// after each change to it. A module must register before Ctl3dAutoSubclass accepts it, and
// unregistering drops it from both sets.
struct Registrations {
  std::set<HINSTANCE> registered;
  std::set<HINSTANCE> automatic;
};

Registrations& regs() {
  static Registrations r;
  return r;
}

void update() { kx::setCtl3d(!regs().automatic.empty()); }

void repaintAll() {
  EnumWindows([](HWND h, LPARAM) -> BOOL {
    RedrawWindow(h, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    return TRUE;
  }, 0);
}

}  // namespace

BOOL WINAPI Ctl3dRegister(HINSTANCE inst) {
  // A set counts a repeated registration once, so a single Ctl3dUnregister undoes them all.
  regs().registered.insert(inst);
  return TRUE;
}

BOOL WINAPI Ctl3dUnregister(HINSTANCE inst) {
  bool known = regs().registered.erase(inst) > 0;
  regs().automatic.erase(inst);
  update();
  return known;
}

BOOL WINAPI Ctl3dAutoSubclass(HINSTANCE inst) {
  if (!regs().registered.count(inst)) return FALSE;
  regs().automatic.insert(inst);
  update();
  return TRUE;
}

// The look is the controls' own while CTL3D is on, so a single dialog needs nothing more.
BOOL WINAPI Ctl3dSubclassDlg(HWND dialog, WORD) { return IsWindow(dialog) && Ctl3dEnabled(); }
BOOL WINAPI Ctl3dSubclassDlgEx(HWND dialog, DWORD) { return IsWindow(dialog) && Ctl3dEnabled(); }
BOOL WINAPI Ctl3dSubclassCtl(HWND control) { return IsWindow(control) && Ctl3dEnabled(); }

HBRUSH WINAPI Ctl3dCtlColorEx(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg != WM_CTLCOLOR || !Ctl3dEnabled()) return 0;
  int type = HIWORD(lParam);
  // Returning 0 leaves these types without a brush or colours from here; the remaining types get
  // the button face.
  if (type == CTLCOLOR_EDIT || type == CTLCOLOR_LISTBOX || type == CTLCOLOR_SCROLLBAR) return 0;
  SetBkColor(HDC(wParam), GetSysColor(COLOR_BTNFACE));
  SetTextColor(HDC(wParam), GetSysColor(COLOR_BTNTEXT));
  return GetSysColorBrush(COLOR_BTNFACE);
}

BOOL WINAPI Ctl3dColorChange(void) {
  repaintAll();
  return TRUE;
}

WORD WINAPI Ctl3dGetVer(void) { return 0x0220; }
BOOL WINAPI Ctl3dEnabled(void) { return kx::ctl3dOn(); }
