// Running an entry of the Applications menu (commands 6000 to 6015) or the Macros menu (6100 to
// 6135): its program and parameters, in the active archive window's directory.
#pragma once

#include "platform/windef.h"

// Runs the application or macro of `command`; false for any other command.
bool RunMenuEntryCommand(WPARAM command);
