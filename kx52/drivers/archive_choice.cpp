/*
 * Reads the selected rows of the list controls and turns them into what an archive command needs:
 * a full path, stored member names, or a byte total. RoomFor then holds such a total against the
 * free space before anything runs. Only SelectedPaneFile shows messages; the other functions
 * report through their results and leave the telling to the caller.
 */
#include "kx52/drivers/archive_choice.h"

#include <algorithm>
#include <cctype>

#include "kx52/catalogue/rows.h"
#include "kx52/core/messages.h"
#include "kx52/core/records.h"
#include "kx52/windows/list_control.h"
#include "platform/dos.h"

namespace {

// SelectedPaneFile only has to tell none, one and several apart, and uses just the first row.
constexpr size_t kMostLookedAt = 3;

bool OnFloppyDrive(std::string_view path) {
  if (path.size() < 2 || path[1] != ':') return false;
  char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
  return drive == 'A' || drive == 'B';
}

}  // namespace

std::string SelectedPaneFile(const WindowSlot& slot, int none, bool onlyOne) {
  std::vector<int> rows = SelectedRows(slot.directoryList);
  // The min keeps resize from growing the vector: an empty selection would otherwise become three
  // zeros and pass for row 0.
  rows.resize(std::min(rows.size(), kMostLookedAt));
  HWND owner = slot.childWindow;
  if (rows.empty()) {
    ShowStringMessage(owner, none);
    return {};
  }
  if (onlyOne && rows.size() > 1) {
    ShowStringMessage(owner, 3041);
    return {};
  }
  std::string row = ListRowText(slot.directoryList, rows[0]);
  // Silent, unlike the returns above, so a caller that wants a message here has to check the
  // selection count itself, as TitleArchive does.
  if (IsDirectoryRow(row) || IsCommentRow(row)) return {};
  std::string path = slot.directory;
  if (path.empty() || path.back() != '\\') path += '\\';
  return path + std::string(RowStoredName(row));
}

std::string WithExtension(std::string_view path, std::string_view extension) {
  size_t dot = path.rfind('.'), slash = path.rfind('\\');
  // A dot before the last backslash belongs to a directory: C:\A.B\FILE has no extension and with
  // EXE becomes C:\A.B\FILE.exe.
  bool none = dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash);
  // The first character alone decides the case: OLD.Zip gives OLD.ARJ, but OLD.7Z gives OLD.arj,
  // since a digit is not a capital.
  bool capitals = !none && dot + 1 < path.size() && std::isupper(static_cast<unsigned char>(path[dot + 1]));
  std::string out(none ? path : path.substr(0, dot));
  out += '.';
  for (char c : extension) out += capitals ? c : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::vector<std::string> SelectedStoredNames(HWND list) {
  std::vector<std::string> names;
  for (int index : SelectedRows(list)) {
    std::string row = ListRowText(list, index);
    if (!IsCommentRow(row) && !RowStoredName(row).empty()) names.emplace_back(RowStoredName(row));
  }
  return names;
}

uint64_t SelectedRowBytes(HWND list) {
  uint64_t bytes = 0;
  for (int index : SelectedRows(list)) {
    std::string row = ListRowText(list, index);
    // A negative size counts as 0; cast to unsigned it would become a huge number.
    if (!IsCommentRow(row)) bytes += static_cast<uint64_t>(std::max<int64_t>(RowSize(row), 0));
  }
  return bytes;
}

bool RoomFor(uint64_t need, std::string_view archive, std::string_view directory) {
  if (OnFloppyDrive(archive)) return true;
  for (std::string_view place : {std::string_view(Paths.tempDirectory), directory}) {
    uint64_t free = 0;
    // Each place must hold the whole need by itself: with 10 needed, 12 free on one and 9 on the
    // other gives false. A failed query counts as no room.
    if (!KxDirectoryFreeSpace(place, free) || need > free) return false;
  }
  return true;
}
