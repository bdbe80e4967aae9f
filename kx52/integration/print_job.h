// Printing an archive's listing: the Print and Print Setup dialogs over the printer record, the
// page count on the chosen printer, the modeless printing box with Cancel and the messages.
#pragma once

#include <string_view>

#include "kx52/integration/print_listing.h"
#include "platform/windef.h"

// File > Print Archive Listing (and the toolbar's Print button) for the active archive window: the
// archive it shows, or the one archive file selected in its directory pane when that has the focus.
void PrintArchiveListingCommand(HWND frame);
// Express's Print Archive Listing: the archive chooser, then the listing without totals.
void ExpressPrintListingCommand(HWND frame);
// File > Setup Printer: the Print Setup dialog, whose choice stays in the printer record.
void SetupPrinterCommand(HWND frame);
// Prints a built listing through the Print dialog; false when nothing was printed.
bool PrintListing(HWND owner, const ListingText& listing);
