// The file manager extension interface: what the host (tools/kxfilemanager) and an extension
// (KX52FM.DLL) say to each other. Both include this one header.
#pragma once

#include <cstdint>

#include "platform/user.h"

// Events the host sends to the extension procedure in place of a menu item number.
#define FMEVENT_LOAD 100
#define FMEVENT_UNLOAD 101
#define FMEVENT_INITMENU 102
#define FMEVENT_USER_REFRESH 103
#define FMEVENT_SELCHANGE 104

// An extension's own menu items are numbered 1 to 99; the host adds the load's menu delta.
#define FMMENU_FIRST 1
#define FMMENU_LAST 99

// Messages an extension sends to the host's window.
#define FM_GETSELCOUNT (WM_USER + 0x0202)
#define FM_GETSELCOUNTLFN (WM_USER + 0x0203)
#define FM_GETFILESEL (WM_USER + 0x0204)
#define FM_GETFILESELLFN (WM_USER + 0x0205)

#define FM_MENU_TEXT_LEN 40

// lParam of FMEVENT_LOAD: the host fills menuDelta, the extension the rest.
struct FMS_LOAD {
  DWORD size;
  char menuName[FM_MENU_TEXT_LEN];
  HMENU menu;
  WORD menuDelta;
};
static_assert(sizeof(FMS_LOAD) == 48, "the load record is 48 bytes");

// lParam of FM_GETFILESELLFN (wParam: index among the selected files). The size is 64-bit so a
// file past 4 GiB counts whole, and the name holds a whole host-length path.
#define FM_NAME_LEN 4096
struct FMS_GETFILESEL {
  WORD time;  // DOS time and date of the last change
  WORD date;
  uint64_t size;
  BYTE attributes;
  char name[FM_NAME_LEN];
};

// lParam is pointer-wide: the load event and the init-menu event pass a record or a menu in it.
typedef LRESULT (*FM_EXT_PROC)(HWND host, WORD message, LPARAM lParam);
