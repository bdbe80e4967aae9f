// The desktop actions on archives and files: "Open With Kestrix", "Extract Here", "Extract To
// Folder" and "Add To Zip Archive", in the forms the desktop's file managers read: an application
// entry with actions for the archive types, file-manager action files and service menus. Each runs
// the program or kxaction with the selected paths as their own arguments, never through a shell.
// Only files Kestrix wrote are ever replaced or deleted.
#pragma once

#include <string>
#include <vector>

namespace kxfm {

// The files below the user's data directory ($XDG_DATA_HOME, else ~/.local/share), as host paths.
std::vector<std::string> DesktopActionFiles();
// Writes every file for `program` (kx52) and `action` (kxaction), both host paths. A file of one of
// those names that Kestrix did not write is left as it is and named in `error`; the others are
// still written. False with `error` set when any could not be.
bool WriteDesktopActions(const std::string& program, const std::string& action, std::string& error);
// Deletes the files of DesktopActionFiles that Kestrix wrote. False with `error` set when one of
// them cannot be deleted.
bool RemoveDesktopActions(std::string& error);

}  // namespace kxfm
