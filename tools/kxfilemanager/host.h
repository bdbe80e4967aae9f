// kxfilemanager: a small file manager that loads file manager extensions. It lists one directory
// with extended selection, loads the extensions named in WINFILE.INI [Addons], gives each a drop-down
// of its own on the menu bar, forwards the picks and events, and answers the selection messages.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fmext/fm_interface.h"

namespace kxfm {

// Host commands; extension items are numbered from kFirstDelta + 1 on, 100 to an extension.
enum : UINT { CMD_EXIT = 1, CMD_REFRESH = 2, CMD_PARENT = 3 };
inline constexpr WORD kFirstDelta = 100;
inline constexpr int ID_FILE_LIST = 100;
inline constexpr const char* kHostClass = "KXFileManager";

// The host window listing `directory` (a host path), with the [Addons] extensions loaded; 0 when
// it cannot be made. A hidden host is the windowless mode's: it lists no directory.
HWND CreateHost(const std::string& directory, bool visible);
// Loads one extension (a host or DOS path): true when it took the load event.
bool LoadExtension(HWND host, const std::string& library);
// Loads the libraries named in WINFILE.INI [Addons]; the number loaded.
int LoadAddons(HWND host);
// Makes `files` (host paths) the list and selects them all.
void SelectFiles(HWND host, const std::vector<std::string>& files);
// The menu delta of the index-th loaded extension, or 0 when there is none.
WORD ExtensionDelta(size_t index);
// The host directory listed.
std::string ListedDirectory();

// The program: the host window over `directory` with the [Addons] loaded, until it is closed.
int RunHost(const std::string& directory);
// Windowless mode: `library` handles its menu item `item` with `files` selected; the exit status.
int RunWindowless(const std::string& library, int item, const std::vector<std::string>& files);

}  // namespace kxfm
