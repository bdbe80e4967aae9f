/*
 * Keeps dropped-file blocks in one handle table, made on first use: createDrop copies the paths in
 * and returns the handle, and a pointer from findDrop must not be used after freeDrop.
 */
#include "platform/user/drop.h"

#include "platform/user/handles.h"

namespace kx {
namespace {

HandleTable<DropBlock>& drops() {
  static HandleTable<DropBlock> t(0x0100);
  return t;
}

}  // namespace

HDROP createDrop(const std::vector<std::string>& hostPaths, POINT point, bool inClient) {
  auto block = std::make_unique<DropBlock>();
  block->hostPaths = hostPaths;
  block->point = point;
  block->inClient = inClient;
  return drops().add(std::move(block));
}

const DropBlock* findDrop(HDROP drop) { return drops().get(drop); }

void freeDrop(HDROP drop) { drops().remove(drop); }

}  // namespace kx
