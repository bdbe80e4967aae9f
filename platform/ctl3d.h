// CTL3D: the 3-D look of dialogs and controls. A module registers, turns on the automatic
// look for its dialogs and unregisters at exit; the look stays while any module keeps it on.
#pragma once

#include "platform/windef.h"

#define CTL3D_ALL 0xFFFF
#define CTL3D_BUTTONS 0x0001
#define CTL3D_LISTBOXES 0x0002
#define CTL3D_EDITS 0x0004
#define CTL3D_COMBOS 0x0008
#define CTL3D_STATICTEXTS 0x0010
#define CTL3D_STATICFRAMES 0x0020

BOOL WINAPI Ctl3dRegister(HINSTANCE inst);
BOOL WINAPI Ctl3dUnregister(HINSTANCE inst);
BOOL WINAPI Ctl3dAutoSubclass(HINSTANCE inst);
BOOL WINAPI Ctl3dSubclassDlg(HWND dialog, WORD grbit);
BOOL WINAPI Ctl3dSubclassDlgEx(HWND dialog, DWORD grbit);
BOOL WINAPI Ctl3dSubclassCtl(HWND control);
// The brush and colours of a control in the 3-D look, for a WM_CTLCOLOR handler; 0 for none.
HBRUSH WINAPI Ctl3dCtlColorEx(UINT msg, WPARAM wParam, LPARAM lParam);
BOOL WINAPI Ctl3dColorChange(void);
WORD WINAPI Ctl3dGetVer(void);
BOOL WINAPI Ctl3dEnabled(void);
