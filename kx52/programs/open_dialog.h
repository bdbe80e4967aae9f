// The Open dialog ("Select An Archive File"), shared by the Open command and every command that asks
// for an archive without a window, and the Open command itself.
#pragma once

#include <string>

#include "platform/windef.h"

// Centres the dialog when it opens.
UINT CALLBACK OPENDIALOGHOOKPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Shows the dialog. True with the chosen file's full path; false when cancelled (dialogCancelled
// set) or when the dialog failed.
bool ChooseArchiveFile(HWND owner, std::string& path);

// A file chosen in a "Browse" open dialog listing `filter` (pairs of texts and patterns) with the
// extra OFN_ flags; false when cancelled.
bool BrowseForFile(HWND owner, const char* filter, DWORD flags, std::string& chosen);

// Open (972): the dialog, then the chosen file opened by what it is.
void OpenCommand(HWND owner);
