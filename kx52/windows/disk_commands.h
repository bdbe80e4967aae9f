// The File commands on the directory pane's disk files: Copy (with its progress dialog), Move,
// Delete and Rename, each on the active archive window's pane and its directory.
#pragma once

#include <string>
#include <vector>

#include "platform/windef.h"

void CopyFilesCommand(HWND frame);
void MoveFilesCommand(HWND frame);
void DeleteFilesCommand(HWND frame);
void RenameCommand(HWND frame);

// Copies, or for `move` moves, `names` from DOS directory `from` to `to` inside the "Copying Files"
// dialog ("Moving Files" for a move), which `owner` (the frame) waits on, taking no other input, and
// which closes itself at the end. False when its Cancel was pressed.
bool TransferWithProgress(HWND owner, const std::string& from, const std::vector<std::string>& names,
                          const std::string& to, bool move);
