// Message filter hooks: a program sees the messages of the platform's own modal loops (dialogs,
// message boxes) before they are handled, as a key hook for F1 in dialogs needs.
#include <algorithm>
#include <vector>

#include "platform/user.h"

namespace {

struct Filter {
  HHOOK handle;
  HOOKPROC proc;
};

std::vector<Filter>& Filters() {
  static std::vector<Filter> filters;
  return filters;
}

HHOOK nextHandle = 1;

}  // namespace

HHOOK WINAPI SetWindowsHookEx(int kind, HOOKPROC proc, HINSTANCE, HTASK) {
  if ((kind != WH_MSGFILTER && kind != WH_SYSMSGFILTER) || !proc) return 0;
  Filters().push_back({nextHandle, proc});
  return nextHandle++;
}

BOOL WINAPI UnhookWindowsHookEx(HHOOK hook) {
  auto& filters = Filters();
  auto it = std::find_if(filters.begin(), filters.end(), [&](const Filter& f) { return f.handle == hook; });
  if (it == filters.end()) return FALSE;
  filters.erase(it);
  return TRUE;
}

BOOL WINAPI CallMsgFilter(LPMSG msg, int code) {
  if (!msg) return FALSE;
  // The newest hook first; a copy, so that a hook may unhook itself.
  std::vector<Filter> filters = Filters();
  for (auto it = filters.rbegin(); it != filters.rend(); ++it)
    if (it->proc(code, 0, reinterpret_cast<LPARAM>(msg))) return TRUE;
  return FALSE;
}
