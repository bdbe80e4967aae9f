// The properties dialog (FileProps) of the first selected entry of the active archive window's
// directory pane: name, path, size, last change and the four DOS attributes, which Ok sets.
#pragma once

#include <ctime>
#include <string>

#include "platform/windef.h"

enum FilePropertiesControl : int {
  IDC_PROPS_NAME = 351,
  IDC_PROPS_SIZE = 352,
  IDC_PROPS_CHANGED = 353,
  IDC_PROPS_PATH = 354,
  IDC_PROPS_READONLY = 355,
  IDC_PROPS_HIDDEN = 356,
  IDC_PROPS_ARCHIVE = 357,
  IDC_PROPS_SYSTEM = 358,
};

// "Last Change:" of a local time: month/day/year, the hour from 1 to 12 (0 shows as 12), minutes,
// seconds and AM or PM ("12/24/2026  12:30:00AM").
std::string LastChangeText(const std::tm& local);

BOOL CALLBACK FILEPROPSDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Properties (1022).
void PropertiesCommand(HWND owner);
