// The per-user actions that let the desktop's own file managers use the extension: a Nautilus
// script folder, a Dolphin service menu and Nemo actions. Each runs the host in its windowless mode
// with the extension, one of its menu items and the selected files. Install writes them, Remove
// deletes them; a file of one of their names that Kestrix did not write is never touched.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kxfm {

// The files the actions live in below the user's data directory ($XDG_DATA_HOME, else
// ~/.local/share), as host paths.
std::vector<std::string> DropInFiles();
// Writes every action for `host` (the kxfilemanager program) and `extension` (KX52FM.DLL), both
// host paths. A file of one of those names that Kestrix did not write is left as it is and named in
// `error`; the others are still written. False with `error` set when any could not be.
bool WriteDropIns(const std::string& host, const std::string& extension, std::string& error);
// Deletes the files DropInFiles names that Kestrix wrote (and the script folder when it is left
// empty). False with `error` set when one of them cannot be deleted.
bool RemoveDropIns(std::string& error);

// The line every file Kestrix writes for the desktop carries (in a script, after "# ").
inline constexpr std::string_view kWrittenMark = "X-Kestrix-Written=true";

// Writes `text` to `path` through a temporary file renamed into place, making its folders; mode
// 0755 when `executable`, else 0644. A file there that is not ours (no line starting with `mark`,
// or not a regular file) is left as it is. False with a line added to `error` when not written.
bool WriteOwnFile(const std::filesystem::path& path, const std::string& text, bool executable,
                  std::string_view mark, std::string& error);
// Deletes `path` when it is ours (a regular file with a line starting with `mark`). False with a
// line added to `error` when such a file cannot be deleted.
bool RemoveOwnFile(const std::filesystem::path& path, std::string_view mark, std::string& error);

}  // namespace kxfm
