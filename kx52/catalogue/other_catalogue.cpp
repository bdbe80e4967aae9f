/*
 * Lists the members of an archive through ListOtherArchive and delivers them to a catalogue sink
 * as ZIP-style rows. Each member that passes the mask is turned into a CatalogueEntry, added to
 * the totals and sent on in the form the sink's kind asks for. Headers and totals follow only
 * after a complete read. LoadOtherCatalogue wraps this for a list window.
 */
#include "kx52/catalogue/other_catalogue.h"

#include <sys/stat.h>

#include <ctime>
#include <string>

#include "kx52/catalogue/window_sinks.h"
#include "kx52/core/file_mask.h"
#include "kx52/drivers/other_archive.h"
#include "platform/dos.h"
#include "platform/user.h"

namespace {

constexpr int kCannotOpen = 3006;
constexpr int kDamaged = 3035;

CatalogueEntry EntryOf(const OtherMember& member) {
  CatalogueEntry e;
  e.storedName = member.storedName;
  // Tar's "./" before every name of `tar -C dir .` says nothing to the user.
  std::string_view shown = e.storedName;
  while (shown.size() > 2 && shown.substr(0, 2) == "./") shown.remove_prefix(2);
  // Only the shown name loses the prefix: a stored "./src/Main.C" is shown as "src\main.c", while
  // storedName keeps the spelling that names the member in the archive.
  ShownMemberName(shown, e.name);
  // Equal sizes go with the ratio left at 0, so the row reads 00%.
  e.uncompressed = e.compressed = member.size;
  std::tm local{};
  localtime_r(&member.modified, &local);
  // std::tm counts months from 0 and years from 1900, while the entry holds calendar values.
  e.month = local.tm_mon + 1;
  e.day = local.tm_mday;
  e.year = local.tm_year + 1900;
  e.hour = local.tm_hour;
  e.minute = local.tm_min;
  return e;
}

}  // namespace

int ReadOtherCatalogueFile(std::string_view archivePath, const CatalogueSink& sink, std::string_view mask) {
  if (archivePath.empty()) return 0;
  auto fail = [&](int stringId) {
    SinkCall(sink.report, stringId, archivePath, 0u);
    if (sink.kind == SinkKind::ArchivePane) SinkCall(sink.zeroMemberCount);
    return -1;
  };
  std::string host;
  struct stat st;
  if (!DosPathToHost(archivePath, host) || stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return fail(kCannotOpen);
  const SplitMask split = SplitFileMask(mask);
  CatalogueTotals totals;
  std::string row;
  std::string problem;
  bool read = ListOtherArchive(host, [&](const OtherMember& member) {
    // Directories are no rows, as a ZIP's "dir/" entries are none: 7z and ISO store them without
    // the slash that keeps them out of a mask.
    if (member.directory) return;
    CatalogueEntry e = EntryOf(member);
    // The mask is matched against the shown name, lower case with backslashes, and before the
    // totals, so rejected members count nowhere.
    if (MatchFileMask(e.name, split) != 1) return;
    totals.unpackedBytes += e.uncompressed;
    ++totals.memberCount;
    if (sink.kind == SinkKind::DialogList) {
      SinkCall(sink.addRow, e.name);
      return;
    }
    ZipMemberRow(e, row);
    SinkCall(sink.kind == SinkKind::ArchivePane ? sink.addRow : sink.writeLine, row);
  }, problem);
  if (!read) return fail(kDamaged);
  if (sink.kind == SinkKind::ArchivePane) {
    SinkCall(sink.setPaneHeader, kZipPaneHeader);
    SinkCall(sink.setInfoHeaders, kZipInfoHeader, "");
    totals.archiveBytes = totals.packedBytes = static_cast<int64_t>(st.st_size);
    SinkCall(sink.setTotals, totals);
  }
  // A good read gives 1 even when the mask accepted no member; this is not a count.
  return 1;
}

int LoadOtherCatalogue(std::string_view archivePath, HWND list, std::string_view mask) {
  if (!list) return 0;
  HWND window = GetParent(list);
  int previousDrive = EnterProgramDrive(window);
  SendMessage(list, WM_SETREDRAW, FALSE, 0);
  int result = ReadOtherCatalogueFile(archivePath, ListSink(list), mask);
  // The result is held until redrawing and the drive are restored, so a failed read undoes both as
  // well. The list is then invalidated to paint the rows added while drawing was off.
  SendMessage(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
  LeaveProgramDrive(window, previousDrive);
  return result;
}
