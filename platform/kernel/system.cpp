// Facts about the system the program asks for.
#include <atomic>
#include <chrono>

#include "platform/kernel.h"

namespace {

std::atomic<DWORD (*)()> tickSource{nullptr};
std::atomic<UINT> errorMode{0};

}  // namespace

DWORD GetTickCount() {
  if (DWORD (*source)() = tickSource.load()) return source();
  auto since = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

DWORD GetCurrentTime() { return GetTickCount(); }

void KxSetTickSource(DWORD (*source)()) { tickSource.store(source); }

DWORD GetWinFlags() { return WF_PMODE | WF_CPU486 | WF_ENHANCED | WF_80x87 | WF_PAGING; }

DWORD GetVersion() { return static_cast<DWORD>(MAKELONG(0x0A03, 0x0600)); }

UINT SetErrorMode(UINT mode) { return errorMode.exchange(mode); }
