// The per-user actions that let the desktop's own file managers use the extension: a Nautilus
// script folder, a Dolphin service menu and Nemo actions. Each runs the host in its windowless mode
// with the extension, one of its menu items and the selected files. Install writes them, Remove
// deletes exactly those files.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kxfm {

// The files the actions live in below the user's data directory ($XDG_DATA_HOME, else
// ~/.local/share), as host paths.
std::vector<std::string> DropInFiles();
// Writes every action for `host` (the kxfilemanager program) and `extension` (KX52FM.DLL), both
// host paths. False with `error` set when a file cannot be written; what was written stays.
bool WriteDropIns(const std::string& host, const std::string& extension, std::string& error);
// Deletes the files DropInFiles names (and the script folder when it is left empty). False with
// `error` set when one exists but cannot be deleted.
bool RemoveDropIns(std::string& error);

// Writes `text` to `path` through a temporary file renamed into place, making its folders; mode
// 0755 when `executable`, else 0644. False with `error` set when it cannot.
bool WriteActionFile(const std::filesystem::path& path, const std::string& text, bool executable,
                     std::string& error);

}  // namespace kxfm
