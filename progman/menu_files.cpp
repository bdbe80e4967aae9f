/*
 * Picks names for, and writes, the files that put groups and their items in the user's desktop
 * menu. WriteGroup comes first, because WriteItem derives the item's category from the id it hands
 * back, and the group's menu includes that same category. Both build a safe stem, let FreeName
 * step past foreign files, compose a text with a mark line in it and pass that to WriteWhole.
 * OursOrAbsent looks for the mark on a later write, so the texts and the mark constants must stay
 * in step. Neither writer refreshes the desktop's cache; RefreshDesktopDatabase is a separate
 * call.
 */
#include "progman/menu_files.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/kernel/atomic_file.h"
#include "progman/desktop_entry.h"

extern char** environ;

namespace kx5 {

namespace {

constexpr std::string_view kPrefix = "kestrix-";
// A mark counts only at the start of a line, so each text below puts it right after a newline. The
// menu file is XML and carries its mark as a comment.
constexpr std::string_view kGroupMark = "X-Kestrix-Group=";
constexpr std::string_view kItemMark = "X-Kestrix-Item=";
constexpr std::string_view kMenuMark = "<!-- X-Kestrix-Group: ";
constexpr int kMostSuffixes = 99;

// A relative value is passed over like an unset one: with HOME=/home/u and XDG_DATA_HOME=share,
// the data directory is /home/u/.local/share.
std::string FromEnvironment(const char* name, const char* fallback) {
  const char* value = getenv(name);
  if (value && value[0] == '/') return value;
  const char* home = getenv("HOME");
  return std::string(home ? home : "") + fallback;
}

// Ties an item to its group: the id kestrix-games gives X-kestrix-games, both in the menu's
// Include and in the item's Categories.
std::string Category(std::string_view id) { return "X-" + std::string(id); }

// Writes `text` whole at `path` through a file beside it that then takes its place.
bool WriteWhole(const std::string& path, const std::string& text, std::string& error) {
  std::error_code ec;
  // An error here goes unreported by itself; the replacement below decides between success and
  // failure.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  if (KxReplaceFile(path, text, 0644, false)) return true;
  error = path + ": " + strerror(errno);
  return false;
}

// The first of `stem`, `stem`-2, ... whose files (by `paths`) are all ours or absent.
template <typename Paths>
std::optional<std::string> FreeName(const std::string& stem, Paths paths) {
  // A file of ours counts as free, so writing the same name again rewrites it instead of moving on
  // to "-2". One foreign file among the paths rules the name out for all of them; after "-99" the
  // search gives up.
  for (int n = 1; n <= kMostSuffixes; ++n) {
    std::string name = n == 1 ? stem : stem + "-" + std::to_string(n);
    bool free = true;
    for (const auto& [path, mark] : paths(name)) free = free && OursOrAbsent(path, mark);
    if (free) return name;
  }
  return std::nullopt;
}

// C:\WIN\GAMES.GRP and C:GAMES.GRP both give GAMES. A name whose only dot comes first, such as
// .grp, is kept whole, and a path that ends in a separator gives an empty string.
std::string LastPart(std::string_view path) {
  size_t cut = path.find_last_of("\\/:");
  std::string_view name = cut == std::string_view::npos ? path : path.substr(cut + 1);
  size_t dot = name.rfind('.');
  return std::string(dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot));
}

}  // namespace

bool OursOrAbsent(const std::string& path, std::string_view mark) {
  struct stat st;
  // lstat looks at a symbolic link itself, so a link is not ours even when it dangles or leads to
  // a marked file. Errors other than ENOENT also count as taken.
  if (lstat(path.c_str(), &st) != 0) return errno == ENOENT;
  if (!S_ISREG(st.st_mode)) return false;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);)
    if (line.compare(0, mark.size(), mark) == 0) return true;
  return false;
}

void RefreshDesktopDatabase(const std::string& applications) {
  std::error_code ec;
  if (!std::filesystem::is_directory(applications, ec)) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> words = {"update-desktop-database", "-q", applications};
  std::vector<char*> argv;
  // argv points into the strings of `words`, which must therefore be complete before this loop and
  // outlive the spawn.
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) waitpid(pid, nullptr, 0);
  posix_spawn_file_actions_destroy(&actions);
}

UserDirs CurrentUserDirs() {
  return {FromEnvironment("XDG_CONFIG_HOME", "/.config"), FromEnvironment("XDG_DATA_HOME", "/.local/share")};
}

std::string DirectoryFile(const UserDirs& dirs, std::string_view id) {
  return dirs.data + "/desktop-directories/" + std::string(id) + ".directory";
}

std::string MenuFile(const UserDirs& dirs, std::string_view id) {
  return dirs.config + "/menus/applications-merged/" + std::string(id) + ".menu";
}

bool GroupExists(const UserDirs& dirs, std::string_view id) {
  std::string path = DirectoryFile(dirs, id);
  // The access check is needed because OursOrAbsent is also true when nothing is there.
  return access(path.c_str(), F_OK) == 0 && OursOrAbsent(path, kGroupMark);
}

bool WriteGroup(const UserDirs& dirs, std::string_view caption, std::string_view groupFile, std::string& id,
                std::string& error) {
  std::string base = SafeBaseName(LastPart(groupFile));
  if (base.empty()) base = SafeBaseName(caption);
  if (base.empty()) base = "group";
  // Both files share one id, so a name is usable only when neither its directory entry nor its
  // menu belongs to someone else.
  std::optional<std::string> name = FreeName(std::string(kPrefix) + base, [&](const std::string& n) {
    return std::vector<std::pair<std::string, std::string_view>>{{DirectoryFile(dirs, n), kGroupMark},
                                                                 {MenuFile(dirs, n), kMenuMark}};
  });
  if (!name) {
    error = DirectoryFile(dirs, std::string(kPrefix) + base) + ": every name of the group is taken by other files";
    return false;
  }
  std::string shown = caption.empty() ? LastPart(groupFile) : std::string(caption);
  if (shown.empty()) shown = "Kestrix";
  std::string entry = "[Desktop Entry]\nType=Directory\nName=" + EscapeValue(shown) + "\nIcon=folder\n" +
                      std::string(kGroupMark) + *name + "\n";
  std::string menu =
      "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
      " \"http://www.freedesktop.org/standards/menu-spec/1.0/menu.dtd\">\n" +
      std::string(kMenuMark) + *name + " -->\n<Menu>\n  <Name>Applications</Name>\n  <Menu>\n    <Name>" + *name +
      "</Name>\n    <Directory>" + *name + ".directory</Directory>\n    <Include>\n      <Category>" +
      Category(*name) + "</Category>\n    </Include>\n  </Menu>\n</Menu>\n";
  // The menu is not attempted when the directory entry fails. If the menu fails, the entry stays,
  // and as it bears our mark a retry can take the same name. `id` is set only after both are
  // written.
  if (!WriteWhole(DirectoryFile(dirs, *name), entry, error) || !WriteWhole(MenuFile(dirs, *name), menu, error))
    return false;
  id = *name;
  return true;
}

bool WriteItem(const UserDirs& dirs, std::string_view id, const Item& item, std::string& path, std::string& error) {
  // Checked before a name is sought, so a command that cannot be expressed leaves no file behind.
  std::optional<std::string> exec = ExecValue(item.exec);
  if (!exec) {
    error = "the program's name holds characters a menu entry cannot carry";
    return false;
  }
  std::string base = SafeBaseName(item.name);
  if (base.empty()) base = "item";
  std::string stem = std::string(id) + "-" + base;
  std::string applications = dirs.data + "/applications/";
  std::optional<std::string> name = FreeName(stem, [&](const std::string& n) {
    return std::vector<std::pair<std::string, std::string_view>>{{applications + n + ".desktop", kItemMark}};
  });
  if (!name) {
    error = applications + stem + ".desktop: every name of the item is taken by other files";
    return false;
  }
  std::string entry = "[Desktop Entry]\nType=Application\nName=" + EscapeValue(item.name) + "\nExec=" + *exec +
                      "\nIcon=" + EscapeValue(item.icon) + "\nCategories=" + Category(id) + ";\n" +
                      std::string(kItemMark) + std::string(id) + "\n";
  // Set before the write, so the caller has the target path even when WriteWhole fails.
  path = applications + *name + ".desktop";
  return WriteWhole(path, entry, error);
}

}  // namespace kx5
