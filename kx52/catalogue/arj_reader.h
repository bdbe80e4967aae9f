// The ARJ catalogue: every header of an ARJ archive, from the main header to the end marker,
// handed to a catalogue sink as rows.
#pragma once

#include <string_view>

#include "kx52/catalogue/rows.h"
#include "kx52/catalogue/zip_reader.h"  // ByteSource

// Reads the ARJ archive at archivePath (a DOS path) into sink: an archive pane gets member,
// comment, directory and volume-label rows with comment positions, its header texts and the
// totals; a dialog list the names of the files; a listing file full rows with comment texts. The
// list is emptied first. Only entries whose name the mask accepts reach the sink. Returns the number
// of files accepted by the mask, 0 for an empty path, or -1 after a failure reported through the
// sink (rows already delivered stay).
int ReadArjCatalogueFile(std::string_view archivePath, const CatalogueSink& sink, std::string_view mask);

// The same over an archive already open: from its first header on, without emptying the list.
int ReadArjCatalogueFrom(const ByteSource& source, const CatalogueSink& sink, std::string_view mask);

// True when the file at archivePath (a DOS path) starts with an ARJ header id.
bool IsArjArchive(std::string_view archivePath);
