// A picture of the whole screen: the desktop, then every shown top-level window with the frame
// and caption a window manager would give it.
#pragma once

#include "platform/user.h"

bool saveScreen(const char* hostPath);
