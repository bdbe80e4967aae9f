// Freshen (911) and Update (912): an archive renewed from the disk files in its own directory.
// Freshen takes only files newer than their members; Update also adds files the archive lacks.
// In Express mode (4008, 4009) the archive is asked for first.
#pragma once

#include "platform/windef.h"

void FreshenArchive(HWND owner);
void UpdateArchive(HWND owner);
