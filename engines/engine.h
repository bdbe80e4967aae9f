// The engine entries as the program calls them: KXDLL1.DLL exports `zip`, KXDLL2.DLL `unzip`.
#pragma once

#include <cstdint>

#include "platform/windef.h"

// The value the program passes unchanged in every call to both engines. An engine called with any
// other value changes nothing and answers KX_ENGINE_BAD_CALLER.
constexpr DWORD KX_ENGINE_CALLER = 0x4B583532;  // "KX52"

// Results of an engine call (the program stores them; the stand-ins exit with them).
enum : int16_t {
  KX_ENGINE_OK = 0,
  KX_ENGINE_WARNING = 1,       // done, but some files or members failed; each was reported
  KX_ENGINE_BAD_ARCHIVE = 2,   // the archive cannot be read
  KX_ENGINE_BAD_COMMAND = 3,   // unknown switch or missing operand; nothing was changed
  KX_ENGINE_NOTHING = 4,       // no file or member matched
  KX_ENGINE_WRITE_FAILED = 5,  // the archive or a file could not be written; the original is intact
  KX_ENGINE_CANCELLED = 6,     // the user stopped it; the original archive is intact
  KX_ENGINE_BAD_CALLER = 7,
};

#define KX_ENGINE_EXPORT __attribute__((visibility("default")))

typedef int16_t(WINAPI* KX_ENGINE_ENTRY)(HWND owner, const char* command, DWORD caller);

extern "C" {
int16_t WINAPI zip(HWND owner, const char* command, DWORD caller);
int16_t WINAPI unzip(HWND owner, const char* command, DWORD caller);
}
