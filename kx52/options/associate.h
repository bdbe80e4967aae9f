// The Associate command (975) and its dialog "Associate Files": which program opens the files of an
// extension, written to the registration database and the system profile's [Extensions].
#pragma once

#include <string>
#include <string_view>

#include "platform/windef.h"

BOOL CALLBACK ASSOCIATEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void AssociateCommand(HWND frame);

// The extension of a file name: the text after its last dot; empty when it has none, and for a
// name whose only dot leads it (a dot-file).
std::string FileExtension(std::string_view name);
// The class a program text names when no listed class is chosen: its file name without quotes,
// blanks turned into underscores.
std::string ClassNameOfProgram(std::string_view program);
// The program text as written into an open command: enclosed in double quotes when it holds a blank
// and a backslash and is not quoted already.
std::string QuotedProgram(std::string_view program);
