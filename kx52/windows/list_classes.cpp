// The program's copies of the system list, combo box, static and button classes: kxlistbox runs
// LISTBOXPROC, kxcombobox KXCOMBOPROC, kxstatic KXSTATICPROC and kxtoolbutton KXTOOLBUTTONPROC in
// front of the system classes.
#include "kx52/windows/list_classes.h"

#include "kx52/bars/toolbar.h"
#include "kx52/windows/column_header.h"
#include "kx52/windows/combo_control.h"
#include "kx52/windows/list_control.h"
#include "platform/user.h"

namespace {

// Copies a system class under a new name, changing only what the arguments ask for; a null `proc`
// or zero `background` keeps the system's own.
bool RegisterCopy(HINSTANCE instance, const char* systemClass, const char* name, HBRUSH background,
                  WNDPROC proc = nullptr, WNDPROC* systemProc = nullptr) {
  WNDCLASS wc{};
  if (!GetClassInfo(0, systemClass, &wc)) return false;
  // Saved before the next line replaces it, because the new procedure passes messages on to it.
  if (systemProc) *systemProc = wc.lpfnWndProc;
  if (proc) wc.lpfnWndProc = proc;
  // The added bytes follow the system class's own window words, whose offsets must not move.
  wc.cbWndExtra += kListExtraBytes;
  wc.hInstance = instance;
  wc.lpszClassName = name;
  if (background) wc.hbrBackground = background;
  return RegisterClass(&wc) != 0;
}

}  // namespace

bool RegisterListClasses(HINSTANCE instance) {
  // The first failure ends the chain; classes registered before it stay registered.
  return RegisterCopy(instance, "listbox", "kxlistbox", 0, LISTBOXPROC, &systemListBoxProc) &&
         RegisterCopy(instance, "combobox", "kxcombobox", 0, KXCOMBOPROC, &systemComboProc) &&
         RegisterCopy(instance, "static", "kxstatic", static_cast<HBRUSH>(COLOR_WINDOW + 1), KXSTATICPROC,
                      &systemStaticProc) &&
         RegisterCopy(instance, "button", "kxtoolbutton", 0, KXTOOLBUTTONPROC, &systemButtonProc);
}

int ListWordOffset(HWND control, int word) {
  char name[32];
  WNDCLASS wc{};
  if (!GetClassName(control, name, sizeof name) || !GetClassInfo(0, name, &wc)) return -1;
  // The added bytes are the last 20: with 28 in all, word 4 lies at 28 - 20 + 4 = 12.
  return wc.cbWndExtra - kListExtraBytes + word;
}

void SetListKind(HWND control, int kind) {
  int offset = ListWordOffset(control, kListWordKind);
  // Negative offsets would address the window's built-in attributes, so -1 must not reach
  // SetWindowLong.
  if (offset >= 0) SetWindowLong(control, offset, kind);
}

int ListKind(HWND control) {
  int offset = ListWordOffset(control, kListWordKind);
  // A control whose kind was never set also gives 0, since window words start zeroed.
  return offset >= 0 ? static_cast<int>(GetWindowLong(control, offset)) : 0;
}
