// Plain copies of the system classes under the program's names; their own procedures replace the
// system's as the panes are built.
#include "kx52/windows/list_classes.h"

#include "platform/user.h"

namespace {

constexpr int kExtraWords = 20;

bool RegisterCopy(HINSTANCE instance, const char* systemClass, const char* name, HBRUSH background) {
  WNDCLASS wc{};
  if (!GetClassInfo(0, systemClass, &wc)) return false;
  wc.cbWndExtra += kExtraWords;
  wc.hInstance = instance;
  wc.lpszClassName = name;
  if (background) wc.hbrBackground = background;
  return RegisterClass(&wc) != 0;
}

}  // namespace

bool RegisterListClasses(HINSTANCE instance) {
  return RegisterCopy(instance, "listbox", "kxlistbox", 0) && RegisterCopy(instance, "combobox", "kxcombobox", 0) &&
         RegisterCopy(instance, "static", "kxstatic", static_cast<HBRUSH>(COLOR_WINDOW + 1)) &&
         RegisterCopy(instance, "button", "kxtoolbutton", 0);
}

namespace {

// The program's words follow the system class's own; the kind is the second of them.
int KindOffset(HWND control) {
  char name[32];
  WNDCLASS wc{};
  if (!GetClassName(control, name, sizeof name) || !GetClassInfo(0, name, &wc)) return -1;
  return wc.cbWndExtra - kExtraWords + 4;
}

}  // namespace

void SetListKind(HWND control, int kind) {
  int offset = KindOffset(control);
  if (offset >= 0) SetWindowLong(control, offset, kind);
}

int ListKind(HWND control) {
  int offset = KindOffset(control);
  return offset >= 0 ? static_cast<int>(GetWindowLong(control, offset)) : 0;
}
