// KERNEL services: profile files, modules and libraries, programs, memory, system facts.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/windef.h"

// ---- Private profile files ----------------------------------------------------------------------
// A file name without a directory lives in the Windows directory (the platform's settings directory);
// any other name is a DOS path. Sections and keys match without regard to case; comments and lines the
// reader does not understand survive every write, and a write replaces the file only when complete.
//
// A null section lists the section names, a null key the keys of a section: each name ends with a
// zero byte and the list with a second one. The result is the count of characters copied, the final
// zero(s) not counted; a list cut short by the buffer returns size - 2.
int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size,
                            LPCSTR fileName);
UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR fileName);
// A null key deletes the section, a null value deletes the key. Returns FALSE when the file cannot be
// written or a name or value holds a line break (which would change the file's structure).
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);

// The same on WIN.INI.
int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size);
UINT GetProfileInt(LPCSTR section, LPCSTR key, int defaultValue);
BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value);

// ---- Directories and modules --------------------------------------------------------------------
// The platform's settings directory as a host path: $KX_WINDIR when set, else $XDG_CONFIG_HOME/kestrix
// (~/.config/kestrix). Created on first use with private permissions.
std::string KxSettingsDirectory();
// The Windows directory is the settings directory, in its DOS spelling. Returns the length copied,
// or the size needed (terminating zero included) when the buffer is too small.
UINT GetWindowsDirectory(LPSTR buffer, UINT size);
UINT GetSystemDirectory(LPSTR buffer, UINT size);

// The program directory as a host path: the directory of the running executable, or, when that is not
// writable, a per-user directory ($XDG_DATA_HOME/kestrix) holding links to the installed files.
std::string KxProgramDirectory();
// The running program's own path (host spelling) inside the program directory.
std::string KxProgramPath();
// The full DOS path of a module: the library that a handle of LoadLibrary or KxModuleOfAddress names,
// the program for any other handle (0, the program's instance). Returns the length copied.
int GetModuleFileName(HINSTANCE module, LPSTR buffer, int size);

// ---- Libraries ----------------------------------------------------------------------------------
// Loads the named file (a DOS path, or a bare name looked for without regard to case in the current
// directory, the program directory, the Windows directory and PATH; ".DLL" is added to a name without
// extension). Loading a library twice gives the same handle and counts the uses. Below 32 on failure:
// 2 the file was not found, 11 it is not a loadable library.
HINSTANCE LoadLibrary(LPCSTR name);
// A function of a loaded library by name; null when there is none.
FARPROC GetProcAddress(HINSTANCE module, LPCSTR name);
// Ends one use; the library is unloaded with its last.
void FreeLibrary(HINSTANCE module);
// The handle of the library holding `address` (for a library asking for its own file name); 0 for the
// program itself.
HINSTANCE KxModuleOfAddress(const void* address);

// ---- Global memory ------------------------------------------------------------------------------
// Blocks are always zero-filled (new bytes of a grown block too) and known by a 16-bit handle; a
// locked block does not move, except when GlobalReAlloc is given GMEM_MOVEABLE.
#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_NOCOMPACT 0x0010
#define GMEM_NODISCARD 0x0020
#define GMEM_ZEROINIT 0x0040
#define GMEM_MODIFY 0x0080
#define GMEM_DISCARDABLE 0x0100
#define GMEM_NOT_BANKED 0x1000
#define GMEM_SHARE 0x2000
#define GMEM_DDESHARE 0x2000
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

HGLOBAL GlobalAlloc(UINT flags, DWORD bytes);
// 0 when the block cannot grow (out of memory, or locked and not allowed to move).
HGLOBAL GlobalReAlloc(HGLOBAL block, DWORD bytes, UINT flags);
LPVOID GlobalLock(HGLOBAL block);
// TRUE while the block stays locked by an earlier GlobalLock.
BOOL GlobalUnlock(HGLOBAL block);
// 0 on success, else the handle.
HGLOBAL GlobalFree(HGLOBAL block);
DWORD GlobalSize(HGLOBAL block);
// The memory the host can still give, in bytes (at most 4 GB - 1).
DWORD GetFreeSpace(UINT flags);

// ---- Files --------------------------------------------------------------------------------------
#define HFILE_ERROR ((HFILE)-1)
#define OF_READ 0x0000
#define OF_WRITE 0x0001
#define OF_READWRITE 0x0002
#define OF_SHARE_COMPAT 0x0000
#define OF_SHARE_EXCLUSIVE 0x0010
#define OF_SHARE_DENY_WRITE 0x0020
#define OF_SHARE_DENY_READ 0x0030
#define OF_SHARE_DENY_NONE 0x0040
#define OF_PARSE 0x0100
#define OF_DELETE 0x0200
#define OF_VERIFY 0x0400
#define OF_SEARCH 0x0400
#define OF_CANCEL 0x0800
#define OF_CREATE 0x1000
#define OF_PROMPT 0x2000
#define OF_EXIST 0x4000
#define OF_REOPEN 0x8000

// The path field holds a full DOS path, long names included.
struct OFSTRUCT {
  BYTE cBytes;
  BYTE fFixedDisk;
  UINT nErrCode;  // a DOS error code: 2 not found, 3 path not found, 4 too many files, 5 access
                  // denied, 32 sharing violation
  BYTE reserved[4];
  char szPathName[MAX_PATH];
};

// Opens, creates (OF_CREATE: an existing file keeps its name and is emptied), deletes (OF_DELETE),
// tests (OF_EXIST) or only names (OF_PARSE) a file. OF_SEARCH looks for a bare name as LoadLibrary
// does. Share modes hold between the files this process has open. HFILE_ERROR on failure with the
// reason in nErrCode; never an exception and never a box.
HFILE OpenFile(LPCSTR fileName, OFSTRUCT* info, UINT style);
HFILE _lopen(LPCSTR path, int readWrite);
// Creates or empties a file, open for reading and writing; attribute 1 makes it read-only once closed.
HFILE _lcreat(LPCSTR path, int attribute);
// Bytes read or written, (UINT)-1 on failure. Writing 0 bytes cuts the file at the current position.
UINT _lread(HFILE file, LPVOID buffer, UINT count);
UINT _lwrite(HFILE file, LPCSTR buffer, UINT count);
LONG _hread(HFILE file, LPVOID buffer, LONG count);
LONG _hwrite(HFILE file, LPCSTR buffer, LONG count);
// Origin 0 the start, 1 the current position, 2 the end. The new position, or -1.
LONG _llseek(HFILE file, LONG offset, int origin);
// 0, or HFILE_ERROR for a handle that is not open.
HFILE _lclose(HFILE file);

// Creates a new file private to the user (0600 whatever the umask), open for reading and writing.
// Nothing that exists at the name is used: an existing file or a symbolic link there (even a
// dangling one) is never followed, opened or emptied (error 80). HFILE_ERROR with a DOS error code
// in `error` (when given) on failure.
HFILE KxCreatePrivateFile(LPCSTR path, UINT* error);

// Overwriting a file whole, so a failure midway never leaves it half written: the new contents go to
// a private file beside it (same directory, created exclusively), which then takes its place in one
// rename. The file takes the old file's permissions (a new one the usual ones); a symbolic link at
// the name is replaced itself, its target untouched.
struct KxReplacement {
  HFILE file = HFILE_ERROR;  // open for writing the new contents
  std::string target, temp;  // host paths
};
// HFILE_ERROR with a DOS error code in `error` (when given) when the file beside cannot be made.
HFILE KxBeginReplace(LPCSTR path, KxReplacement* replacement, UINT* error);
// Closes the file and puts it in place. FALSE when that fails: the file beside is removed and the
// old file untouched.
BOOL KxCommitReplace(KxReplacement* replacement);
// Closes and removes the file beside; the old file is untouched.
void KxAbandonReplace(KxReplacement* replacement);

// ---- Programs -----------------------------------------------------------------------------------
// Starts a program detached, never through a shell. The command line is a program and its arguments,
// split at blanks, double quotes grouping; a program path with blanks needs no quotes when the words
// up to some blank name no file but more words do. The program is a DOS path, or a bare name looked
// for in the current directory, the program directory and PATH (".EXE" is tried first for a name
// without extension); a DOS name ending in .EXE, .COM or .BAT whose file does not exist runs the host
// command of that base name. Programs of the program directory get their arguments as given; any other
// program is a host program and gets arguments that are DOS paths on a drive ("C:\X") as host paths.
// The show state reaches the program as KX_SHOWSTATE. 32 or more on success; else 0 out of memory,
// 2 file not found, 3 path not found, 5 access denied, 11 not a program this system can run.
UINT WinExec(LPCSTR commandLine, UINT show);

// The environment a started program gets, as NAME=value strings: this process's own, less the
// variables that belong to this process alone (its show state, its automation socket, which a
// child serving automation too would take from its parent), with `set` added over it.
std::vector<std::string> KxChildEnvironment(const std::vector<std::pair<std::string, std::string>>& set);

// ---- System -------------------------------------------------------------------------------------
#define WF_PMODE 0x0001
#define WF_CPU286 0x0002
#define WF_CPU386 0x0004
#define WF_CPU486 0x0008
#define WF_STANDARD 0x0010
#define WF_WIN286 0x0010
#define WF_ENHANCED 0x0020
#define WF_WIN386 0x0020
#define WF_CPU086 0x0040
#define WF_CPU186 0x0080
#define WF_LARGEFRAME 0x0100
#define WF_SMALLFRAME 0x0200
#define WF_80x87 0x0400
#define WF_PAGING 0x0800
#define WF_WINNT 0x4000

#define SEM_FAILCRITICALERRORS 0x0001
#define SEM_NOGPFAULTERRORBOX 0x0002
#define SEM_NOOPENFILEERRORBOX 0x8000

// Milliseconds since an arbitrary start: the message queue's clock (GetCurrentTime), which is virtual
// on the headless back end.
DWORD GetTickCount();
// Waits `ms` milliseconds of that clock without taking messages and without spinning: real time on
// a display, an immediate step of the virtual clock on the headless back end (timers due by then
// come with the next messages taken).
void KxSleep(DWORD ms);
// Enhanced mode on a 486 with a coprocessor: never Windows NT.
DWORD GetWinFlags();
// Windows 3.10 on DOS 6.00.
DWORD GetVersion();
// Keeps the mode and returns the previous one. The platform never shows a system error box in any
// mode: failures come back as results.
UINT SetErrorMode(UINT mode);
