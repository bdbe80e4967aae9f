// The Express menu's guided commands, each from the frame with no archive window: New (4000), Add
// (4005), Move (4006), Extract (4042) and Delete (4007). Cancel anywhere leaves dialogCancelled set.
#pragma once

#include <string>

#include "platform/windef.h"

// "Create New Archive", then "Select Files To Compress" for the archive named there.
void ExpressNewCommand(HWND frame);
// The archive chooser, then "Select Files To Compress" adding or moving into the chosen archive.
void ExpressAddCommand(HWND frame);
void ExpressMoveCommand(HWND frame);
// The archive chooser, then "Archive Extract Options" (and "Select Files To Extract").
void ExpressExtractCommand(HWND frame);
// The archive chooser, then "Select Files To Delete From This Archive".
void ExpressDeleteCommand(HWND frame);

// "Select Files To Compress" for `archive` with the command 4000, 4005 or 4006; IDOK or IDCANCEL.
int SelectFilesToCompress(HWND owner, const std::string& archive, int command);

// The dialog procedures, one a dialog.
BOOL CALLBACK NEWEXPRESSPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK NEWEXPRESSSELECTPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK SELECTEXTRACTPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK EXPRESSEXTRACTSELECTPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK EXPRESSDELETEPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
