// The Express archive prompt: the archive chooser opened in the directory last chosen in Express
// mode (ExpArcDir, else the source directory), which then remembers the chosen archive's directory.
#pragma once

#include <string>

#include "platform/windef.h"

// True with `archive` the chosen file's path (also in OpenArchiveName) and its directory current;
// false on Cancel, with dialogCancelled set.
bool ExpressArchivePrompt(HWND owner, std::string& archive);
