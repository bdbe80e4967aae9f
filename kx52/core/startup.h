// The program's start: the checks before any window, class registration, the frame and the loop.
#pragma once

#include "platform/user.h"

// The program entry: the exit code.
int KestrixMain(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int show);

// One message of the program's loop: the MDI system keys, then the current accelerators, then
// translated and dispatched. Nested loops that keep every window working use it too.
void DispatchProgramMessage(MSG& message);
