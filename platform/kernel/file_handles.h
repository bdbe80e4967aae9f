// The host file descriptor behind a file handle of _lopen / OpenFile, for the DOS services.
#pragma once

#include "platform/windef.h"

// -1 when the handle is not open.
int KxHostFd(HFILE file);
