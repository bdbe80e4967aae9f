// Edit > Convert: an archive of the directory pane extracted into the temp directory's tmp41720
// and archived again in another format (ZIP 1.x to 2.x in the same format), beside the source.
#pragma once

#include "platform/windef.h"

// The command numbers of the Convert menu.
constexpr int kConvertZipToZip2 = 1016;
constexpr int kConvertZipToArj = 983;
constexpr int kConvertArjToZip = 984;
constexpr int kConvertArcToArj = 985;
constexpr int kConvertArcToZip = 986;
constexpr int kConvertLzhToArj = 987;
constexpr int kConvertLzhToZip = 988;
// tar, 7z, cpio, ISO and the other read-only formats to ZIP.
constexpr int kConvertOtherToZip = 1101;

// Converts the first selected file of the active window's directory pane as command `id` asks
// (kConvertOtherToZip: with the archive pane focused, the window's own archive of that kind).
// True when the new archive holds every extracted file.
bool ConvertArchive(int id);

// The menu commands, one a number.
void ConvertZipToZip2(HWND frame);
void ConvertZipToArj(HWND frame);
void ConvertArjToZip(HWND frame);
void ConvertArcToArj(HWND frame);
void ConvertArcToZip(HWND frame);
void ConvertLzhToArj(HWND frame);
void ConvertLzhToZip(HWND frame);
void ConvertOtherToZip(HWND frame);
