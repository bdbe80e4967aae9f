// Facts about the system the program asks for.
#include <atomic>

#include "platform/backend/backend.h"
#include "platform/kernel.h"
#include "platform/user.h"

namespace {

std::atomic<UINT> errorMode{0};

}  // namespace

// The message queue's clock, so ticks and timers agree (virtual on the headless back end).
DWORD GetTickCount() { return GetCurrentTime(); }

void KxSleep(DWORD ms) { kx::backend().sleep(ms); }

DWORD GetWinFlags() { return WF_PMODE | WF_CPU486 | WF_ENHANCED | WF_80x87 | WF_PAGING; }

DWORD GetVersion() { return static_cast<DWORD>(MAKELONG(0x0A03, 0x0600)); }

UINT SetErrorMode(UINT mode) { return errorMode.exchange(mode); }
