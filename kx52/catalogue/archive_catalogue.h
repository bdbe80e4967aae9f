// The catalogue reader an archive window's kind calls for.
#pragma once

#include <string_view>

#include "platform/windef.h"

// Reads the archive into the window's pane `list` with the reader of `kind` (KIND_ZIP, KIND_ARJ or
// KIND_OTHER). As the readers return: 1 or a member count on success, -1 after a failure.
int LoadArchiveCatalogue(HWND window, int kind, std::string_view archivePath, HWND list, std::string_view mask);
