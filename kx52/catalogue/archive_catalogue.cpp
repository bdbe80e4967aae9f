/*
 * Chooses the catalogue reader by archive kind, once for a list in a window and once for a
 * caller's sink, and hands back the reader's result unchanged.
 */
#include "kx52/catalogue/archive_catalogue.h"

#include "kx52/catalogue/arj_catalogue.h"
#include "kx52/catalogue/arj_reader.h"
#include "kx52/catalogue/other_catalogue.h"
#include "kx52/catalogue/zip_catalogue.h"
#include "kx52/catalogue/zip_reader.h"
#include "kx52/core/records.h"

int LoadArchiveCatalogue(HWND window, int kind, std::string_view archivePath, HWND list, std::string_view mask) {
  switch (kind) {
    // True asks for full rows; 0 means no listing file, which is not needed with a list.
    case KIND_ARJ: return ReadArjCatalogue(window, archivePath, list, true, mask, 0);
    case KIND_OTHER: return LoadOtherCatalogue(archivePath, list, mask);
    default: return LoadZipCatalogue(kind, archivePath, list, mask, 0);
  }
}

int ReadArchiveCatalogueFile(int kind, std::string_view archivePath, const CatalogueSink& sink, std::string_view mask) {
  switch (kind) {
    case KIND_ARJ: return ReadArjCatalogueFile(archivePath, sink, mask);
    case KIND_OTHER: return ReadOtherCatalogueFile(archivePath, sink, mask);
    // Any kind other than the two above is read as ZIP.
    default: return ReadZipCatalogueFile(archivePath, sink, mask);
  }
}
