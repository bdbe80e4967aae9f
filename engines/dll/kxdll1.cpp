// KXDLL1.DLL: the zip engine's entry.
#include "engines/dll/window_ui.h"
#include "engines/engine.h"

extern "C" KX_ENGINE_EXPORT int16_t WINAPI zip(HWND owner, const char* command, DWORD caller) {
  return kxengine::RunEntry(owner, command, caller, true);
}
