// The program's copies of the system list, combo box, static and button classes.
#pragma once

#include "platform/windef.h"

// Registers kxlistbox, kxcombobox, kxstatic and kxtoolbutton: each a system class with 20 more
// bytes of window words. False when one cannot be registered.
bool RegisterListClasses(HINSTANCE instance);

// Where word `word` (an offset into the 20 added bytes) of a control of these classes lies; -1
// for a control of another class.
int ListWordOffset(HWND control, int word);

// The ArchiveKind word of a kxlistbox or kxstatic control.
void SetListKind(HWND control, int kind);
int ListKind(HWND control);
