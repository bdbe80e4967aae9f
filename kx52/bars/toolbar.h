// The toolbar: the drive selector and fourteen picture buttons, each a shortcut for a frame
// command on the active archive window, with its help line in the status bar on hover.
#pragma once

#include "platform/windef.h"

constexpr char kToolButtonClass[] = "kxtoolbutton";
constexpr char kTrashCanText[] = "Trash Can";
constexpr int kToolButtonCount = 14;
constexpr int kDriveComboId = 162;
constexpr int kDriveComboPosition = 14;  // the selector's entry in the toolbar table

// The toolbar table entry `position` (0 to 13 the buttons, 14 the drive selector): its window
// (0 before the toolbar is made) and the status text shown while the pointer is over it.
HWND ToolbarControl(int position);
int ToolbarStatusText(int position);

// True for the toolbar's trash can (any letter case of its text), the drop target for deleting.
bool IsTrashCan(HWND window);
// Delete and Trash Can: the focused list of the active archive window goes to the drop operation
// with no target, which deletes its selection; string 3045 when nothing is selected.
void DeleteFocusedSelection();

// The button procedure behind KXTOOLBUTTONPROC (set when kxtoolbutton is registered).
extern WNDPROC systemButtonProc;
LRESULT CALLBACK TOOLBARPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK KXTOOLBUTTONPROC(HWND button, UINT message, WPARAM wParam, LPARAM lParam);
