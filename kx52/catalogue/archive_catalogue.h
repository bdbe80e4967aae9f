// The catalogue reader an archive window's kind calls for.
#pragma once

#include <string_view>

#include "kx52/catalogue/rows.h"
#include "platform/windef.h"

// Reads the archive into the window's pane `list` with the reader of `kind` (KIND_ZIP, KIND_ARJ or
// KIND_OTHER). As the readers return: 1 or a member count on success, -1 after a failure.
int LoadArchiveCatalogue(HWND window, int kind, std::string_view archivePath, HWND list, std::string_view mask);

// Reads the archive at a DOS path into a sink with the reader of `kind`; only members the mask
// accepts reach it. As the readers return.
int ReadArchiveCatalogueFile(int kind, std::string_view archivePath, const CatalogueSink& sink, std::string_view mask);
