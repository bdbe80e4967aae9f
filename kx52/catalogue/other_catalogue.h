// The catalogue of the read-only formats (tar family, 7z, rar, cpio, ISO 9660): rows in the ZIP
// columns, so that their windows show, total and count members as a ZIP window does. Directories
// give no rows; their files carry their paths.
#pragma once

#include <string_view>

#include "kx52/catalogue/rows.h"
#include "platform/windef.h"

// Reads the archive at a DOS path into a sink; only members the mask accepts reach it. Members
// carry no packed size of their own: each row's size is its length (ratio 0%) and the packed total
// is the archive file's size. 1 on success, -1 after a failure reported through the sink, 0 for an
// empty path.
int ReadOtherCatalogueFile(std::string_view archivePath, const CatalogueSink& sink, std::string_view mask);

// The same into a list (archive pane or dialog list), on the program's drive with the list's
// redrawing off.
int LoadOtherCatalogue(std::string_view archivePath, HWND list, std::string_view mask);
