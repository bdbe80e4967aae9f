/*
 * Chooses where a ZIP catalogue goes and wraps the read in the window and drive handling it needs.
 * LoadZipCatalogue does the wrapping and calls ReadZipCatalogue, which prefers the list over the
 * file when both are given.
 */
#include "kx52/catalogue/zip_catalogue.h"

#include "kx52/catalogue/window_sinks.h"
#include "kx52/catalogue/zip_reader.h"
#include "kx52/core/messages.h"
#include "kx52/core/records.h"
#include "platform/kernel.h"
#include "platform/user.h"

namespace {

// "Insufficient disk space available, or a read only disk was selected."
constexpr int kListingNotWritten = 3005;

}  // namespace

int ReadZipCatalogue(std::string_view archivePath, int, HWND list, std::string_view mask, HFILE output) {
  if (archivePath.empty()) return 0;
  if (list) return ReadZipCatalogueFile(archivePath, ListSink(list), mask);
  if (!output || output == HFILE_ERROR) return 0;
  bool writeFailed = false;
  int result = ReadZipCatalogueFile(archivePath, ListingFileSink(output, &writeFailed), mask);
  // The reader does not see failed writes, so a finished read still has to be turned into a
  // failure here. When the read itself failed, this second message is left out.
  if (result == 1 && writeFailed) {
    ShowStringMessage(activeChild, kListingNotWritten);
    return -1;
  }
  return result;
}

int LoadZipCatalogue(int kind, std::string_view archivePath, HWND list, std::string_view mask, HFILE output) {
  HWND window = list ? GetParent(list) : 0;
  int previousDrive = EnterProgramDrive(window);
  if (list) SendMessage(list, WM_SETREDRAW, FALSE, 0);
  int result = ReadZipCatalogue(archivePath, kind, list, mask, output);
  if (list) {
    SendMessage(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
  }
  // Reached whatever the read returned, so drive and redrawing are restored after failures too.
  LeaveProgramDrive(window, previousDrive);
  return result;
}
