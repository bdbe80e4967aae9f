// The program's start: the checks before any window, class registration, the frame and the loop.
#pragma once

#include "platform/windef.h"

// The program entry: the exit code.
int KestrixMain(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int show);
