// The Mail menu: log on and off, send mail with the active archive attached, step through the
// inbox, read (the mail reader brought forward) and delete, with the menu states each leaves.
#pragma once

#include "platform/windef.h"

void LogOnToMailCommand(HWND frame);    // 4044
void LogOffMailCommand(HWND frame);     // 4045
void SendMailCommand(HWND frame);       // 4047
void FindFirstMailCommand(HWND frame);  // 4050
void FindNextMailCommand(HWND frame);   // 4051
void ReadMailCommand(HWND frame);       // 4052
void DeleteMailCommand(HWND frame);     // 4053
// The message the last successful find named; empty before one.
const char* FoundMailIdentifier();
