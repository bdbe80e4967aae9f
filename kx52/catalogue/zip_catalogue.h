// The ZIP catalogue as the program's windows and the printed listing ask for it.
#pragma once

#include <string_view>

#include "platform/windef.h"

// Reads an archive (kind KIND_ZIP) into a list (an archive pane or a list in a dialog) or, without a
// list, into an open listing file. 1 on success; 0 for an empty path or when there is neither list
// nor file; -1 after a failure (shown in a message box, a listing that could not be written among
// them) or when the file does not exist.
int ReadZipCatalogue(std::string_view archivePath, int kind, HWND list, std::string_view mask, HFILE output);

// ReadZipCatalogue on the program's drive with the list's redrawing off; the list is redrawn after.
int LoadZipCatalogue(int kind, std::string_view archivePath, HWND list, std::string_view mask, HFILE output);
