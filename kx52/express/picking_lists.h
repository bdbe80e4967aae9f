// The two lists of the Express dialogs that pick names: the names offered (340) and the names
// chosen (344), with the buttons that move names between them.
#pragma once

#include <string>
#include <vector>

#include "platform/windef.h"

enum PickingControl : int {
  IDC_PICK_MASK = 338,
  IDC_PICK_PATH = 339,
  IDC_PICK_OFFERED = 340,
  IDC_PICK_SELECT = 341,
  IDC_PICK_REMOVE = 342,
  IDC_PICK_ALL = 343,
  IDC_PICK_CHOSEN = 344,
  IDC_PICK_DIRECTORY = 345,
  IDC_PICK_UPDATE = 347,
  IDC_PICK_SWITCHES = 401,
};

// The archive a picking dialog works on, and its kind.
struct PickingArchive {
  std::string archive;
  int kind;
};

// Browse (the target-directory dialog): its result into the control `id`. False when cancelled.
bool BrowseIntoControl(HWND dialog, int id);
// Browse, and the result made current (said when it cannot be entered). False when cancelled.
bool BrowseAndEnter(HWND dialog);

// Every row of a list box, in order.
std::vector<std::string> ListTexts(HWND list);

// Select (341 or a double-click in 340), Remove (342 or a double-click in 344) and Select All
// (343, every offered row). A list never takes a name twice: a file offered again after Update
// Listbox stays chosen once. TRUE when the command was one of them.
BOOL PickingCommand(HWND dialog, WPARAM wParam, LPARAM lParam);

// The rows of the chosen list (344) at OK; empty after 3054 was shown, and the dialog stays.
std::vector<std::string> ChosenNames(HWND dialog);

// Selects the first row, when there is one.
void SelectFirstRow(HWND list);

// The current directory in "Current Path:" (339).
void ShowCurrentPath(HWND dialog);

// The plain files of the current directory that match `mask` (no directories, drives, hidden or
// system files), each by its name on disk.
void ListDirectoryFiles(HWND list, const std::string& mask);

// The members of the archive matching `mask`, each by the name the archive stores it under. False
// after a failure (shown, owned by the dialog).
bool ListArchiveMembers(HWND list, const std::string& archive, int kind, const std::string& mask);
