// Making directories: every missing level of a path at once, and the Make Directory dialog
// (CREATEDIR) on the active archive window's directory pane.
#pragma once

#include <string_view>

#include "platform/windef.h"

enum MakeDirectoryControl : int {
  IDC_CREATEDIR_NAME = 177,
  IDC_CREATEDIR_CURRENT = 179,
};

// Creates each level of `path` (separated by '\' or '/') that does not exist yet. True when the
// last level was created by this call, so a path naming an existing directory fails.
bool MakeDirectories(std::string_view path);

BOOL CALLBACK CREATEDIRDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Make Directory (964): a name relative to the pane's directory, or a whole path.
void MakeDirectoryCommand(HWND owner);
