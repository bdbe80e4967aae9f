// The ARJ catalogue as the program's windows, dialogs and the printed listing ask for it.
#pragma once

#include <string_view>

#include "platform/windef.h"

// Reads an ARJ archive into a list (an archive pane, or with fullRows 0 a list in a dialog, which
// gets the names of the files) or, without a list, into an open listing file. archiveWindow owns
// the messages; an untitled one (no archivePath) leaves its list empty. Runs on the program's drive
// with the list's redrawing off. Returns the number of files the mask accepted, 0 when there was
// nothing to read, -1 after a failure shown in a message box.
int ReadArjCatalogue(HWND archiveWindow, std::string_view archivePath, HWND list, bool fullRows,
                     std::string_view mask, HFILE output);
