// SHELL services: the registration database and dropped files.
#pragma once

#include <string>
#include <vector>

#include "platform/windef.h"

// ---- Registration database ----------------------------------------------------------------------
// One tree of keys under HKEY_CLASSES_ROOT, each with one text value. It is the platform's own store
// (kestrix.reg in the settings directory, replaced whole on every change) laid over the desktop's own
// associations, which it shows read only: an extension known to the MIME database whose type has a
// default application appears as a key ".ext" naming a class, the MIME type, whose value describes the
// type and whose shell\open\command starts that application. What is written goes to the store and
// wins; deleting a key the desktop shows hides it.
#define HKEY_CLASSES_ROOT ((HKEY)1)
#define REG_SZ 1

#define ERROR_SUCCESS 0L
#define ERROR_BADDB 1L
#define ERROR_BADKEY 2L
#define ERROR_CANTOPEN 3L
#define ERROR_CANTREAD 4L
#define ERROR_CANTWRITE 5L
#define ERROR_OUTOFMEMORY 14L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_ACCESS_DENIED 8L
// A value or name longer than the caller's buffer: the buffer holds as much as fits.
#define ERROR_MORE_DATA 234L
#define ERROR_NO_MORE_ITEMS 259L

LONG RegOpenKey(HKEY key, LPCSTR subKey, HKEY* result);
LONG RegCreateKey(HKEY key, LPCSTR subKey, HKEY* result);
LONG RegCloseKey(HKEY key);
// Deletes the key and everything below it.
LONG RegDeleteKey(HKEY key, LPCSTR subKey);
// On entry *size is the buffer's size; on return the value's size, terminating zero included.
LONG RegQueryValue(HKEY key, LPCSTR subKey, LPSTR value, LONG* size);
LONG RegSetValue(HKEY key, LPCSTR subKey, DWORD type, LPCSTR value, DWORD size);
// The index-th subkey, in order of their names without regard to case.
LONG RegEnumKey(HKEY key, DWORD index, LPSTR name, DWORD size);

// ---- Dropped files ------------------------------------------------------------------------------
// A dropped-files block (HDROP) is a global memory block: a KxDropHeader, then the dropped files as
// DOS paths, each ending in a zero byte, the list ending in a second one. It travels as the wParam of
// WM_DROPFILES; the receiver reads it with DragQueryFile and DragQueryPoint and frees it with
// DragFinish.
#ifndef WM_DROPFILES
#define WM_DROPFILES 0x0233
#endif

struct KxDropHeader {
  WORD size;      // bytes of this header; the names follow it
  POINT point;    // where the drop happened, in the target window's client coordinates
  BOOL nonClient; // TRUE when it happened outside the client area
};

// Builds a block for WM_DROPFILES from DOS paths, or 0 when memory runs out.
HDROP KxCreateDrop(const std::vector<std::string>& dosPaths, POINT point, BOOL nonClient);
// The same from host paths (a desktop drop), each given its DOS spelling.
HDROP KxCreateDropFromHost(const std::vector<std::string>& hostPaths, POINT point, BOOL nonClient);

// Marks a window as taking dropped files (or no longer): its WS_EX_ACCEPTFILES style.
void DragAcceptFiles(HWND window, BOOL accept);
// index 0xFFFF gives the count of files; else copies the index-th path and returns its length (0 when
// there is no such file). With a null buffer, returns the length the path needs (zero not counted).
UINT DragQueryFile(HDROP drop, UINT index, LPSTR buffer, UINT size);
// The drop point; TRUE when it lies in the client area.
BOOL DragQueryPoint(HDROP drop, POINT* point);
// Frees the block.
void DragFinish(HDROP drop);

// ---- One instance per user and display ----------------------------------------------------------
// FindWindow of a top-level class also finds the frame of another running copy of the program (same
// user, same display) through a socket in the user's runtime directory ($XDG_RUNTIME_DIR/kestrix, or
// a private /tmp/kestrix-UID), mode 0700. The copy that finds no window anywhere becomes the first and
// answers the later ones; a socket left by a copy that died is cleaned up, and a copy whose windows
// are gone (it is shutting down) gives the place up to the next one. Messages sent to another copy's
// window travel with their wParam and lParam as numbers, except KXM_OPENCOMMANDLINE, whose lParam is
// a zero-terminated text and arrives as one.
#ifndef KXM_OPENCOMMANDLINE
#define KXM_OPENCOMMANDLINE (0x0400 + 130)
#endif

// Whether this process answers for its windows (it found no other copy).
BOOL KxIsFirstInstance();
// The window manager's FindWindow asks here when it finds no window of its own: 0, or a local window
// that stands for the other copy's (sending to it reaches that window).
HWND KxFindOtherInstanceWindow(LPCSTR className, LPCSTR windowName);
