// What the archive utilities share: the file chosen in a directory pane, and the room a command
// that writes an archive anew needs on the temp directory's drive and the archive's.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/windef.h"

struct WindowSlot;

// The first selected row of the slot's directory pane (at most three looked at) as a path in the
// pane's directory, the file's name spelt exactly as on disk. `none` is shown when nothing is
// selected; with `onlyOne`, several selected rows give 3041. A directory row gives an empty path
// without a message. Empty after a message too.
std::string SelectedPaneFile(const WindowSlot& slot, int none, bool onlyOne);

// `path` with everything after its last dot replaced by `extension` (given in capitals), in the
// case of the extension it replaces: OLD.ZIP gives OLD.ARJ, old.zip old.arj. A name without an
// extension gets one in small letters.
std::string WithExtension(std::string_view path, std::string_view extension);

// The stored names of a list's selected member rows (comment rows skipped): how the archivers
// address members, whatever the path storage.
std::vector<std::string> SelectedStoredNames(HWND list);

// The sum of the size column of a list's selected rows, comment rows skipped, in 64 bits.
uint64_t SelectedRowBytes(HWND list);

// True when `need` bytes fit on the temp directory's drive and on the drive of `directory`; always
// true for an archive on drive A or B, whose disk may be changed. A read-only disk has no room.
bool RoomFor(uint64_t need, std::string_view archive, std::string_view directory);
