// Real archive windows in a frame: their columns before any row, the split as the window's width
// changes, and the status bar's selection pane as the directory pane moves.
#include "kx52/windows/archive_window.h"

#include <gtest/gtest.h>

#include "kx52/windows/directory_pane.h"
#include "tests/windows/archive_frame_fixture.h"

namespace {

using ArchiveWindow = fixtures::ArchiveFrame;

TEST_F(ArchiveWindow, AWindowWithoutRowsHasItsColumnsPlaced) {
  HWND untitled = Open("");
  ASSERT_NE(untitled, 0);
  const std::array<WORD, 6>& columns = SlotOf(untitled).zipColumns;
  EXPECT_GT(columns[0], 0);
  for (int i = 1; i < 5; ++i) EXPECT_GT(columns[i], columns[i - 1]) << "column " << i;
}

}  // namespace
