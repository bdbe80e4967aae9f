// The File commands on the directory pane's disk files: Copy (with its progress dialog), Move,
// Delete and Rename, each on the active archive window's pane and its directory.
#pragma once

#include "platform/windef.h"

void CopyFilesCommand(HWND frame);
void MoveFilesCommand(HWND frame);
void DeleteFilesCommand(HWND frame);
void RenameCommand(HWND frame);
