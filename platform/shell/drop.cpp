// Dropped-files blocks and the windows that take them.
#include <cstring>

#include "platform/dos.h"
#include "platform/kernel.h"
#include "platform/kernel/text_out.h"
#include "platform/shell.h"
#include "platform/user.h"

namespace {

// The names of a locked block, one after the other; null past the last.
const char* NameAt(const char* block, UINT index) {
  const char* p = block + reinterpret_cast<const KxDropHeader*>(block)->size;
  for (UINT i = 0; *p; ++i) {
    if (i == index) return p;
    p += std::strlen(p) + 1;
  }
  return nullptr;
}

// Locks a block that really is a dropped-files block: the header fits and the list is closed by two
// zero bytes (one when it is empty) inside the block, so reading names cannot run past its end.
const char* LockDrop(HDROP drop) {
  DWORD size = GlobalSize(drop);
  const char* data = static_cast<const char*>(GlobalLock(drop));
  if (!data) return nullptr;
  WORD names = size >= sizeof(KxDropHeader) + 1 ? reinterpret_cast<const KxDropHeader*>(data)->size : 0;
  bool valid = names >= sizeof(KxDropHeader) && names < size && data[size - 1] == '\0' &&
               (size - 1 == names || data[size - 2] == '\0');
  if (!valid) {
    GlobalUnlock(drop);
    return nullptr;
  }
  return data;
}

}  // namespace

HDROP KxCreateDrop(const std::vector<std::string>& dosPaths, POINT point, BOOL nonClient) {
  size_t bytes = sizeof(KxDropHeader) + 1;
  for (const std::string& p : dosPaths) bytes += p.size() + 1;
  HGLOBAL block = GlobalAlloc(GHND | GMEM_SHARE, static_cast<DWORD>(bytes));
  if (!block) return 0;
  char* data = static_cast<char*>(GlobalLock(block));
  KxDropHeader header{sizeof(KxDropHeader), point, nonClient};
  std::memcpy(data, &header, sizeof header);
  char* p = data + sizeof header;
  for (const std::string& path : dosPaths) {
    std::memcpy(p, path.c_str(), path.size() + 1);
    p += path.size() + 1;
  }
  GlobalUnlock(block);
  return block;
}

HDROP KxCreateDropFromHost(const std::vector<std::string>& hostPaths, POINT point, BOOL nonClient) {
  std::vector<std::string> dos;
  for (const std::string& h : hostPaths) dos.push_back(HostPathToDos(h));
  return KxCreateDrop(dos, point, nonClient);
}

void DragAcceptFiles(HWND window, BOOL accept) {
  // The window manager sends desktop drops to the nearest window with this style.
  LONG style = GetWindowLong(window, GWL_EXSTYLE);
  SetWindowLong(window, GWL_EXSTYLE, accept ? style | WS_EX_ACCEPTFILES : style & ~WS_EX_ACCEPTFILES);
}

UINT DragQueryFile(HDROP drop, UINT index, LPSTR buffer, UINT size) {
  const char* data = LockDrop(drop);
  if (!data) return 0;
  UINT result = 0;
  if (index == 0xFFFF) {
    while (NameAt(data, result)) ++result;
  } else if (const char* name = NameAt(data, index)) {
    result = buffer ? static_cast<UINT>(KxCopyOut(name, buffer, static_cast<int>(size))) : static_cast<UINT>(std::strlen(name));
  }
  GlobalUnlock(drop);
  return result;
}

BOOL DragQueryPoint(HDROP drop, POINT* point) {
  const KxDropHeader* header = reinterpret_cast<const KxDropHeader*>(LockDrop(drop));
  if (!header) return FALSE;
  if (point) *point = header->point;
  BOOL client = header->nonClient ? FALSE : TRUE;
  GlobalUnlock(drop);
  return client;
}

void DragFinish(HDROP drop) { GlobalFree(drop); }
