/*
 * Wraps ReadArjCatalogueFile for a caller's list or listing file: the sink is chosen from the
 * arguments, and the read runs between EnterProgramDrive and LeaveProgramDrive. A given list takes
 * precedence over the output handle.
 */
#include "kx52/catalogue/arj_catalogue.h"

#include "kx52/catalogue/arj_reader.h"
#include "kx52/catalogue/window_sinks.h"
#include "kx52/core/records.h"
#include "kx52/core/window_words.h"
#include "platform/kernel.h"
#include "platform/user.h"

namespace {

// A null window or one without a slot does not count as untitled, so its archive is still read.
bool Untitled(HWND archiveWindow) {
  const WindowSlot* slot = archiveWindow ? SlotOfWindow(archiveWindow) : nullptr;
  return slot && FieldText(slot->archivePath).empty();
}

CatalogueSink SinkFor(HWND list, bool fullRows, HFILE output) {
  if (list) return fullRows ? ListSink(list) : DialogListSink(list);
  return ListingFileSink(output);
}

}  // namespace

int ReadArjCatalogue(HWND archiveWindow, std::string_view archivePath, HWND list, bool fullRows,
                     std::string_view mask, HFILE output) {
  if (archivePath.empty()) return 0;
  if (!list && (!output || output == HFILE_ERROR)) return 0;
  int result = 0;
  // Nothing below returns early, so redrawing is turned on again even when an untitled window
  // skips the read.
  if (list) SendMessage(list, WM_SETREDRAW, FALSE, 0);
  if (!(list && Untitled(archiveWindow))) {
    const int previousDrive = EnterProgramDrive(archiveWindow);
    result = ReadArjCatalogueFile(archivePath, SinkFor(list, fullRows, output), mask);
    LeaveProgramDrive(archiveWindow, previousDrive);
  }
  if (list) {
    SendMessage(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
  }
  return result;
}
