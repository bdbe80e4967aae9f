// Disk files of the directory pane: copying and moving one file, deleting the pane's selection
// (files and whole directory trees), and renaming an entry, with their confirmations.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/windef.h"

// Set by the progress dialog's Cancel; cleared when a file copy starts.
extern int copyAborted;

// `directory` and `name` with one backslash between them.
std::string JoinDosPath(std::string_view directory, std::string_view name);

enum class CopyOutcome {
  Copied,   // the destination holds the source's contents, mode and times
  Skipped,  // the user kept the existing destination; the batch goes on
  Stopped,  // refused, failed or cancelled (with its message); the batch stops
};

// Copies `source` to `destination` (DOS paths; a new file takes the name as given). The source is
// never harmed: a destination that is the source by another name is refused, and the new contents
// are written beside the destination and put in its place only when whole, so a failure or Cancel
// leaves any old file as it was. An existing destination is confirmed (the `copy` setting); a
// missing directory is offered to be made. Between reads one message of `progress` (0 for none) is
// handled, so that its Cancel can be pressed.
CopyOutcome CopyDiskFile(HWND owner, HWND progress, const std::string& source, const std::string& destination);

// Moves a file: renamed when the destination is new and on the same file system, else copied as
// above and the source deleted once the copy is in place. Stopped when the source cannot be deleted.
CopyOutcome MoveDiskFile(HWND owner, const std::string& source, const std::string& destination);

// Copies, or for `move` moves, each of `names` (on-disk names) from DOS directory `from` to `to`, one
// batch: an overwrite answered "Yes to All" holds for the rest. The number of names dealt with
// (copied, moved or skipped) before the batch stopped; a move that stopped says which file.
size_t TransferDiskFiles(HWND owner, HWND progress, const std::string& from, const std::vector<std::string>& names,
                         const std::string& to, bool move);

// Deletes a directory and everything in it, links as links, stopping at another file system. False
// with message 3037 (and what is left) when the tree is still there.
bool DeleteDiskTree(HWND owner, const std::string& path);

// Deletes the selected rows of the archive window's directory pane in order, each confirmed by the
// `delete` and `del_dir` settings; a drive or "[..]" row stops the loop. True when the loop ran to
// its end or was cancelled (the window then reloaded), false when it stopped on a failure.
bool DeleteDirectorySelection(HWND window);

// Renames `oldName` in DOS directory `directory` to `newName`, spelt as given. False with its
// message when the name is empty or the rename fails.
bool RenameDiskEntry(HWND owner, const std::string& directory, const std::string& oldName, const std::string& newName);
