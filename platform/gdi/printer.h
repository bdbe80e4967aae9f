// Printers inside the platform: the system's default print queue and the default printer entry.
#pragma once

#include <string>

#include "platform/gdi/objects.h"

namespace kx {

// The name printing to a PDF file goes by, and its port.
extern const char* const kPdfPrinterName;
extern const char* const kPdfPrinterPort;
// The port of a print queue: "lp:" and the queue's name.
std::string queuePort(const std::string& queue);

// The system's default print queue (lpstat -d), empty when there is none.
std::string systemDefaultQueue();
// "device,driver,port" for the default printer: the default queue, else the PDF printer.
std::string defaultPrinterEntry();

// A printing context for a device and port the print dialogs name.
HDC createPrinterDC(LPCSTR device, LPCSTR port);
int printerCaps(const DeviceContext& dc, int index);
HFONT printerFont(const DeviceContext& dc);

}  // namespace kx
