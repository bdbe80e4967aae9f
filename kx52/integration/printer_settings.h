// The printer dialog record: one zero-filled block holding the common print dialog's record, made
// at start-up and kept to exit, so that the printer chosen by Print Setup or Print carries from one
// dialog to the next through its device-mode and device-names handles.
#pragma once

#include "platform/windef.h"

// The block's size: the 54 bytes of the record's first form, or the platform's print record when
// that is larger.
size_t PrinterSettingsBytes();
// Allocates the block with the record's size filled in; false when it cannot be allocated.
bool AllocatePrinterSettings();
// Frees the record's two device handles and the block itself.
void FreePrinterSettings();
// The block, 0 before the allocation and after the release.
HGLOBAL PrinterSettingsBlock();
