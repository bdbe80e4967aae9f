// Extraction: the selected members of an archive window to a target directory, whole archives
// selected in a directory pane, and the members of a drag out of an archive pane.
#pragma once

#include <string>
#include <vector>

#include "platform/windef.h"

// Edit > Extract (907) on the active archive window.
void ExtractSelectedCommand(HWND frame);

// The selected members of the active window's archive pane to the directory the user confirms (or
// the default target), or ExtractArchivesCommand when the directory pane has the focus. The target
// goes to `target` when given. True when the engine ran and reported success.
bool ExtractCommand(HWND owner, std::string* target);

// Every archive selected in the directory pane, whole, into the confirmed target directory.
bool ExtractArchivesCommand(HWND owner);

// Where the members of a drag go: into the directory of a directory pane, of a drive button
// (the directory the source window last used on that drive, else the drive's current one), or
// into the temp directory (a drag onto an archive, or onto nothing).
struct DragTarget {
  enum Kind { TempDirectory, DirectoryPane, DriveButton } kind = TempDirectory;
  HWND pane = 0;    // DirectoryPane: the target pane's list
  char drive = 0;   // DriveButton: its letter
};

// How a drag's extraction ended. Complete: the engine reported success and every member asked for
// is on disk in the target, so a move may now take the members out of the source archive (for an
// archive target, after its add). Failed: the engine ran but did not deliver, and nothing may be
// taken from the source. NotRun: nothing was started (no selection, a file that could not be
// written, a missing engine, a cancelled password).
enum class DragExtraction { NotRun, Failed, Complete };

// The selection of the archive pane of `source` (an archive window) by PKUNZIP or the unzip
// engine, and by ARJ. With `move`, a Complete extraction into a directory is followed by the
// delete of the same selection from the source archive; for the temp directory (an archive
// target) the caller deletes once its add has succeeded.
DragExtraction ZipExtractByDrag(HWND source, const DragTarget& target, bool move = false);
DragExtraction ArjExtractByDrag(HWND source, const DragTarget& target, bool move = false);

// The directory a drag target stands for, whole (no trailing backslash but for a bare root).
std::string DragTargetDirectory(HWND source, const DragTarget& target);

// The list entries of the selection of an archive pane: each selected member's stored name
// (comment rows left out), however many.
std::vector<std::string> SelectedMemberNames(HWND pane);
