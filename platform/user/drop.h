// Dropped-file blocks: what WM_DROPFILES carries (wParam is the HDROP). The SHELL services'
// DragQueryFile, DragQueryPoint and DragFinish read and free them through these functions.
#pragma once

#include <string>
#include <vector>

#include "platform/windef.h"

namespace kx {

// Host paths as dropped, and the drop point in the client coordinates of the receiving window.
struct DropBlock {
  std::vector<std::string> hostPaths;
  POINT point{0, 0};
  bool inClient = true;
};

HDROP createDrop(const std::vector<std::string>& hostPaths, POINT point, bool inClient);
// Null for a handle that names no live block.
const DropBlock* findDrop(HDROP drop);
void freeDrop(HDROP drop);

}  // namespace kx
