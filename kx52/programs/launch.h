// Starting programs: a file's path as one word of a command line, and starting a command with the
// message for a program that could not be started.
#pragma once

#include <string>
#include <string_view>

#include "platform/windef.h"

// The path in double quotes, the way WinExec groups a word that holds blanks. False when the path
// itself holds a double quote: it could not reach the program as one word.
bool QuoteArgument(std::string_view path, std::string& word);

// Starts the command line with the show state (never through a shell). On failure shows string 3075,
// owned by `owner`, and returns false.
bool LaunchCommand(HWND owner, const std::string& commandLine, UINT show);

// Starts the program at `path` shown normally; false (3075 shown) when it cannot be started.
bool LaunchProgram(HWND owner, std::string_view path);
