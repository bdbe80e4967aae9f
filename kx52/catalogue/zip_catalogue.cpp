#include "kx52/catalogue/zip_catalogue.h"

#include "kx52/catalogue/window_sinks.h"
#include "kx52/catalogue/zip_reader.h"
#include "platform/kernel.h"
#include "platform/user.h"

int ReadZipCatalogue(std::string_view archivePath, int, HWND list, std::string_view mask, HFILE output) {
  if (archivePath.empty()) return 0;
  if (list) return ReadZipCatalogueFile(archivePath, ListSink(list), mask);
  if (output && output != HFILE_ERROR) return ReadZipCatalogueFile(archivePath, ListingFileSink(output), mask);
  return 0;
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
  LeaveProgramDrive(window, previousDrive);
  return result;
}
