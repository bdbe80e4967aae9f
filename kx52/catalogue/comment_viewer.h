// The comment viewer: the comment of the current row of the active archive pane, read back from the
// archive and shown in a read-only field.
#pragma once

#include "platform/windef.h"

enum ArchiveCommentControl : int {
  IDC_COMMENT_TEXT = 321,
};

BOOL CALLBACK ARCHIVECOMMENTDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Shows the comment of the active archive pane's current row. String 3068 when the row carries no
// comment position or the archive cannot be read there (dialogCancelled set).
void ShowArchiveComment(HWND owner);
