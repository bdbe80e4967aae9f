// The user's applications menu as XDG menu files: a group is a directory entry and a merged menu
// that takes the group's category, an item an application entry in that category. Every file is
// named kestrix-... and carries a mark, so a file that Kestrix did not write is never replaced.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kx5 {

// $XDG_CONFIG_HOME and $XDG_DATA_HOME, or ~/.config and ~/.local/share.
struct UserDirs {
  std::string config, data;
};
UserDirs CurrentUserDirs();

// A group's files: <data>/desktop-directories/ID.directory and
// <config>/menus/applications-merged/ID.menu.
std::string DirectoryFile(const UserDirs& dirs, std::string_view id);
std::string MenuFile(const UserDirs& dirs, std::string_view id);

// Makes or rewrites the group shown as `caption`, named after the base of `groupFile` (else the
// caption): its id is "kestrix-" and that safe name, with "-2", "-3"... while a file of that name is
// not ours. False with `error` set when no file could be written.
bool WriteGroup(const UserDirs& dirs, std::string_view caption, std::string_view groupFile, std::string& id,
                std::string& error);
// True when the group's directory entry exists and is ours.
bool GroupExists(const UserDirs& dirs, std::string_view id);

struct Item {
  std::vector<std::string> exec;  // host program (or opener) and arguments
  std::string name;
  std::string icon;  // an image's path or a theme icon's name
};
// Writes the item into group `id`'s category as <data>/applications/ID-NAME.desktop (suffixed like a
// group while a file of that name is not ours). False with `error` set.
bool WriteItem(const UserDirs& dirs, std::string_view id, const Item& item, std::string& path, std::string& error);

// True when nothing is at `path`, or a regular file of ours: one of its lines starts with `mark`.
bool OursOrAbsent(const std::string& path, std::string_view mark);
// Refreshes the desktop's cache of the application entries in `applications` when that directory
// exists and the desktop's tool for it is installed; the cache is only a cache, so nothing else is
// done when either is missing.
void RefreshDesktopDatabase(const std::string& applications);

}  // namespace kx5
