// The Run dialog (RUN): a command line made from a path and a command, offered from the selected
// file, from the Run history or from Browse, remembered in the history and started.
#pragma once

#include <string>
#include <string_view>

#include "platform/windef.h"

enum RunDialogControl : int {
  IDC_RUN_COMMAND = 274,
  IDC_RUN_HISTORY = 278,
  IDC_RUN_BROWSE = 279,
  IDC_RUN_PATH = 280,
  IDC_RUN_MINIMIZED = 282,
};

// The command the dialog runs: the path (without a trailing backslash) and the command line joined
// by a backslash, or the command line alone when the path is empty or the command line starts with
// '\', '/' or '.' or names a drive. A command line starting with a quote gets the path inside it.
std::string ComposeRunCommand(std::string_view path, std::string_view commandLine);

BOOL CALLBACK RUNDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Run (905) on the first selected file of the active archive window's directory pane.
void RunCommand(HWND owner);
