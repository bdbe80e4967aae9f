// Catalogue reads run on the drive of the program's files: a test layout for them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "kx52/core/records.h"
#include "platform/dos.h"
#include "platform/kernel.h"

namespace fixtures {

// Drive P: is hostRoot and holds the program's files; the window of `slot` last showed P:\SUB
// there. The current drive is C: (the whole file system), at its root.
inline void UseProgramDriveP(const std::filesystem::path& hostRoot, WindowSlot& slot) {
  std::filesystem::create_directories(hostRoot / "SUB");
  ASSERT_TRUE(WritePrivateProfileString("Drives", "C", "/", "PLATFORM.INI"));
  ASSERT_TRUE(WritePrivateProfileString("Drives", "P", hostRoot.c_str(), "PLATFORM.INI"));
  SetField(Paths.programDirectory, "P:\\");
  RememberDriveDirectory(slot, "P:\\SUB");
  ASSERT_EQ(_chdrive(3), 0);
  ASSERT_EQ(_chdir("C:\\"), 0);
}

// Back on C: at its root, so that no later test starts on a drive whose files went with this test.
inline void LeaveProgramDrive() {
  _chdrive(3);
  _chdir("C:\\");
}

}  // namespace fixtures
