// Virus scanning with the scanner named in the settings: a drive, the active window's directory, or
// the members of an archive, extracted first into a folder of the temp directory kept for scans.
// A DOS scanner runs through the launcher (which shows its report and waits for a key), a Windows
// scanner is started as a desktop program.
#pragma once

#include <string>

#include "platform/windef.h"

BOOL CALLBACK KX4_ENTIREDRIVEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

void ScanDriveCommand(HWND frame);      // 981: the "Virus Detection Check" dialog
void ScanDirectoryCommand(HWND frame);  // 982
void ScanArchiveCommand(HWND frame);    // 1030

// The folder of the temp directory that an archive's members are extracted into to be scanned.
std::string ScanFolder();
