// Starting a command line typed by the user: its program word is classified (archive, program or
// document) and the arguments pass to the program unchanged.
#pragma once

#include <string>
#include <string_view>

#include "platform/windef.h"

struct CommandWords {
  std::string program;    // without the quotes that grouped it
  std::string arguments;  // the rest after the blanks that follow the program, as typed
};

// Splits the program word off a command line: double quotes group a word that holds blanks, as
// WinExec reads it.
CommandWords SplitCommandLine(std::string_view commandLine);

// Starts a command: a program word without an extension gets ".EXE"; a self-extracting ZIP
// program, a ZIP or an ARJ opens in a new archive window; other programs start shown normally with
// the arguments; anything else opens with its associated program, minimized when asked. A program
// word starting with '/' is a host path. False when nothing was started or opened (a message said
// why).
bool StartCommand(HWND owner, std::string_view commandLine, bool minimized);
