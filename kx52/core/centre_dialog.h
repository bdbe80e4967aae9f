// Placing dialogs: centred across the screen, a third of the way down.
#pragma once

#include "platform/windef.h"

void CentreDialog(HWND window);
