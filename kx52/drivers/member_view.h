// Viewing and running members: a member is extracted into the temp directory, then opened with
// its associated program or started.
#pragma once

#include <string>

#include "platform/windef.h"

// The first selected member of `window`'s archive pane, extracted into the temp directory (any
// earlier copy removed first) and opened with its associated program. Comment and directory rows
// do nothing; a member that did not come out is not opened.
void OpenFromArchive(HWND window);

// The first selected member of `window`'s archive pane, an EXE or COM program, extracted into the
// temp directory with the archive's DLL and OVL members, then `program` (the temp directory, a
// backslash and the member's last name) is started. Anything else: 3023, and nothing runs.
void RunFromArchive(HWND window, const std::string& program);

// Where OpenFromArchive and RunFromArchive put a member: the temp directory, a backslash and the
// stored name's last component; empty for a name that has none.
std::string TempCopyPath(std::string_view stored);
