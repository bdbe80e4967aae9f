// Dragging rows out of the pane lists: the drag state and its pointer images in the list control,
// the drop operation (KXM_DROP) with its checks, confirmation and hand-over to the disk, add, extract
// and delete operations, the command-started drags of Add and Move, and the drop into another
// program.
#pragma once

#include <string>
#include <vector>

#include "platform/windef.h"

// The drag mode, one for the whole program: 0 for the delete entry, and DragCopy again after every
// completed drop operation.
enum DragModeValue : int { DragDelete = 0, DragCopy = 347, DragMove = 348 };
extern int dragMode;

// The list control's share of a drag (LISTBOXPROC hands it every left-button, mouse-move, key and
// capture-change message): true when the message was taken, false when it goes on to the system
// list box. A drag whose capture is lost, or ended with Escape, drops nothing.
bool DragListMessage(HWND list, UINT message, WPARAM wParam, LPARAM lParam);

// The pointer picture for a copy or move of `selected` rows over a valid target, or over anything
// else; and the picture the drag shows now (empty while no drag runs).
const char* DragImageName(bool move, int selected, bool validTarget);
const std::string& ShownDragImage();
// True for a window a drag may be dropped on: the trash can, a pane list, the MDI client, a drive
// button, or a window that accepts dropped files.
bool IsDropTarget(HWND window);

// KXM_DROP on the source list's archive window: the rows of `sourceList` onto `target` (0: the
// delete entry, as onto the trash can).
LRESULT DropOperation(HWND sourceList, HWND target);

// "Confirm Mouse Action" for a drop of the list's selection onto `target` (a directory or archive
// path, or the untitled text): true for Yes; No and Cancel set the cancel flag.
bool ConfirmDrag(HWND owner, HWND sourceList, const std::string& target);
// The names the confirmation shows: the first field of each of the first six selected rows that is
// not a comment, each followed by a blank, and "..." when more than six rows are selected.
std::string DraggedNames(HWND sourceList);

// The paths handed to another program for a drop of the list's selection: a directory pane's files
// by their on-disk names, or, for an archive pane, the members the Extract operation put into
// `extracted`, by their on-disk spelling and only when they lie inside it. Empty when none.
std::vector<std::string> DroppedPaths(HWND sourceList, const std::string& extracted);

// Edit > Add (908) and Edit > Move (909): a drag of the active window's focused list, started at
// once; the user then points at the destination. 3045 when nothing is selected.
void AddByDragCommand(HWND frame);
void MoveByDragCommand(HWND frame);
// The Delete key (961): the focused list's selection to the trash can.
void DeleteKeyCommand(HWND frame);
