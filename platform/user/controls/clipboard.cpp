// The clipboard of the program: one block for each format, owned by the clipboard once set.
#include <map>

#include "platform/kernel.h"
#include "platform/user.h"

namespace {

// Keeps one memory block per format in a single program-wide object that the exported calls share.
// Setting, reading and emptying need the clipboard opened first and fail otherwise, while the
// availability check works at any time. Blocks outlive a close and are freed on replacement,
// emptying or program exit.
struct Clipboard {
  HWND openedBy = 0;
  bool open = false;
  std::map<UINT, HANDLE> blocks;
  ~Clipboard() {
    for (auto& [format, block] : blocks) GlobalFree(block);
  }
};

Clipboard& clip() {
  static Clipboard c;
  return c;
}

}  // namespace

BOOL WINAPI OpenClipboard(HWND hwnd) {
  Clipboard& c = clip();
  if (c.open) return FALSE;
  c.open = true;
  c.openedBy = hwnd;
  return TRUE;
}

BOOL WINAPI CloseClipboard(void) {
  Clipboard& c = clip();
  if (!c.open) return FALSE;
  c.open = false;
  return TRUE;
}

BOOL WINAPI EmptyClipboard(void) {
  Clipboard& c = clip();
  if (!c.open) return FALSE;
  for (auto& [format, block] : c.blocks) GlobalFree(block);
  c.blocks.clear();
  return TRUE;
}

HANDLE WINAPI SetClipboardData(UINT format, HANDLE data) {
  Clipboard& c = clip();
  if (!c.open) return 0;
  auto it = c.blocks.find(format);
  // Setting the same handle again must not free it, since the map would then keep a block already
  // released.
  if (it != c.blocks.end() && it->second != data) GlobalFree(it->second);
  c.blocks[format] = data;
  return data;
}

HANDLE WINAPI GetClipboardData(UINT format) {
  Clipboard& c = clip();
  if (!c.open) return 0;
  auto it = c.blocks.find(format);
  return it == c.blocks.end() ? 0 : it->second;
}

BOOL WINAPI IsClipboardFormatAvailable(UINT format) { return clip().blocks.count(format) > 0; }
