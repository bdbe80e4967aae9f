// Opening a document with the program its extension is associated with: a command of the system
// profile's [Extensions], or the open command of a file type in the registration database.
#pragma once

#include <string>
#include <string_view>

#include "platform/windef.h"

// The program part of the command that opens `file` (the file itself not yet appended); false when
// no record of the association table gives one.
bool AssociatedProgram(std::string_view file, std::string& program);

// Starts the associated program with the file as its one argument. 1 when it started; 0 when
// nothing is associated (string 3042 shown); -1 when it could not be started (string 3075 shown).
int OpenWithAssociation(HWND owner, UINT show, std::string_view file);
