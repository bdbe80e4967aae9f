/*
 * Builds the desktop's action files as text from one table of actions, and writes or deletes them
 * below the user's data directory. Files is the centre: it pairs each path with its content and
 * mode, and writing, listing and removing all go through it, so their file names cannot drift
 * apart. A flag passed by reference through the builders records whether every command line could
 * be expressed, and is checked before anything is written. Ours guards both replacing and deleting
 * by looking for the owner line.
 */
#include "tools/kxfilemanager/desktop_actions.h"

#include <filesystem>
#include <fstream>
#include <optional>

#include "progman/desktop_entry.h"
#include "progman/menu_files.h"
#include "tools/kxfilemanager/dropins.h"

namespace kxfm {
namespace {

namespace fs = std::filesystem;

// Every file we write carries this line; a file without it is the user's.
constexpr char kOwnerLine[] = "X-Kestrix-Written=true";

// The closing semicolon belongs to the list format, so the text goes into a MIME key unchanged.
constexpr char kArchiveTypes[] =
    "application/zip;application/x-arj;application/x-msdos-program;application/x-ms-dos-executable;";

// One row yields an action file and a group in one or more of the menu files. The key is part of
// file names on disk: after a change, removal no longer finds files written under the old key.
struct DesktopAction {
  const char* key;   // action and file names
  const char* name;  // shown in the menu
  const char* icon;
  const char* verb;  // kxaction's command word; none: the program opens the file
  // Chooses the MIME types of the action's own file and which of the two service menus lists it.
  bool archivesOnly;
};
constexpr DesktopAction kDesktopActions[] = {
    {"open-with", "Open With Kestrix", "package-x-generic", nullptr, true},
    {"extract-here", "Extract Here", "archive-extract", "extract-here", true},
    {"extract-to-folder", "Extract To Folder", "archive-extract", "extract-to-folder", true},
    {"add-to-zip", "Add To Zip Archive", "archive-insert", "add-to-zip", false},
};

constexpr char kApplicationFile[] = "applications/kestrix-archives.desktop";
// Completed by ActionFile: the key extract-here gives kestrix-extract-here.desktop.
constexpr char kActionStem[] = "file-manager/actions/kestrix-";
constexpr char kArchiveMenuFile[] = "kio/servicemenus/kestrix-archive-actions.desktop";
constexpr char kAddMenuFile[] = "kio/servicemenus/kestrix-add-to-zip.desktop";

fs::path DataHome() { return kx5::CurrentUserDirs().data; }
fs::path ActionFile(const DesktopAction& a) { return DataHome() / (std::string(kActionStem) + a.key + ".desktop"); }

// The Exec value of `a`: the program and the one file (%f), or kxaction, its word and the files (%F).
std::optional<std::string> ExecOf(const DesktopAction& a, const std::string& program, const std::string& action) {
  std::optional<std::string> exec = a.verb ? kx5::ExecValue({action, a.verb, "--"}) : kx5::ExecValue({program});
  // The field code is added after ExecValue has built its string, so it is not handled as one of
  // the command's words. An empty result stays empty and tells the caller that the command cannot
  // be expressed.
  if (exec) *exec += a.verb ? " %F" : " %f";
  return exec;
}

// The `[Desktop Action KEY]` groups of the actions that pass `take`.
template <typename Take>
std::string ActionGroups(const std::string& program, const std::string& action, Take take, bool& carried) {
  std::string text;
  for (const DesktopAction& a : kDesktopActions) {
    if (!take(a)) continue;
    std::optional<std::string> exec = ExecOf(a, program, action);
    // Can turn the flag false but never back to true, so one failure outlasts later successes. The
    // group is still built with an empty Exec, and the caller must discard it.
    carried = carried && exec;
    text += "\n[Desktop Action " + std::string(a.key) + "]\nName=" + a.name + "\nIcon=" + a.icon +
            "\nExec=" + exec.value_or("") + "\n";
  }
  return text;
}

// Gives the keys in table order, each closed by a semicolon. It must get the same predicate as
// ActionGroups, or the Actions key would name groups the file does not have.
template <typename Take>
std::string ActionList(Take take) {
  std::string list;
  for (const DesktopAction& a : kDesktopActions)
    if (take(a)) list += std::string(a.key) + ";";
  return list;
}

// True when `path` is absent or holds our line.
bool Ours(const fs::path& path) {
  std::error_code ec;
  // symlink_status does not follow links, so even a dangling link counts as present. The next
  // check then refuses it as not regular, and a link made by the user is neither replaced nor
  // deleted.
  if (!fs::exists(fs::symlink_status(path, ec))) return true;
  if (!fs::is_regular_file(fs::symlink_status(path, ec))) return false;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  // The whole line must match; the mark with other text around it does not count.
  while (std::getline(in, line))
    if (line == kOwnerLine) return true;
  return false;
}

struct File {
  fs::path path;
  std::string text;
  bool executable;
};

// Returns seven files: the application entry, four action files and two service menus. The list is
// complete even when `carried` comes back false, but its texts are then unfit to write; the paths
// hold in either case.
std::vector<File> Files(const std::string& program, const std::string& action, bool& carried) {
  carried = true;
  // Leaves out open-with, the action without a verb, because the application entry's own Exec
  // already opens the file.
  auto archives = [](const DesktopAction& a) { return a.archivesOnly && a.verb; };
  auto onArchives = [](const DesktopAction& a) { return a.archivesOnly; };
  auto onAny = [](const DesktopAction& a) { return !a.archivesOnly; };
  std::vector<File> files;
  // "Open With" offers the application; its actions show on its launcher and in some menus.
  std::optional<std::string> open = kx5::ExecValue({program});
  carried = carried && open;
  files.push_back({DataHome() / kApplicationFile,
                   "[Desktop Entry]\nType=Application\nName=Kestrix\nGenericName=Archive Manager\n"
                   "Comment=Open, extract and make zip archives\nIcon=package-x-generic\nExec=" +
                       open.value_or("") + " %f\nTerminal=false\nNoDisplay=true\nMimeType=" + kArchiveTypes +
                       "\nCategories=Utility;Archiving;\nActions=" + ActionList(archives) + "\n" + kOwnerLine +
                       "\n" + ActionGroups(program, action, archives, carried),
                   false});
  // One file-manager action file per action, with one profile.
  for (const DesktopAction& a : kDesktopActions) {
    std::optional<std::string> exec = ExecOf(a, program, action);
    carried = carried && exec;
    // SelectionCount follows the field code: %F takes several files and goes with ">0", while %f
    // takes one and goes with "=1".
    files.push_back({ActionFile(a),
                     "[Desktop Entry]\nType=Action\nName=" + std::string(a.name) + "\nIcon=" + a.icon + "\nProfiles=main;\n" + kOwnerLine +
                         "\n\n[X-Action-Profile main]\nName=" + a.name + "\nMimeTypes=" +
                         (a.archivesOnly ? kArchiveTypes : "all/all;") + "\nExec=" + exec.value_or("") +
                         "\nSelectionCount=" + (a.verb ? ">0" : "=1") + "\n",
                     false});
  }
  // Service menus, which are taken only when they may be run.
  const std::string menuHead = "[Desktop Entry]\nType=Service\nName=Kestrix\nX-KDE-ServiceTypes=KonqPopupMenu/Plugin\n";
  // This menu has no main command of its own, so open-with is listed here as an action.
  files.push_back({DataHome() / kArchiveMenuFile,
                   menuHead + "MimeType=" + kArchiveTypes + "\nX-KDE-Submenu=Kestrix\nActions=" +
                       ActionList(onArchives) + "\n" + kOwnerLine + "\n" +
                       ActionGroups(program, action, onArchives, carried),
                   true});
  files.push_back({DataHome() / kAddMenuFile,
                   menuHead + "MimeType=application/octet-stream;inode/directory;\nActions=" + ActionList(onAny) + "\n" +
                       kOwnerLine + "\n" + ActionGroups(program, action, onAny, carried),
                   true});
  return files;
}

}  // namespace

// The two program names are fillers for the Exec lines; the paths do not depend on them.
std::vector<std::string> DesktopActionFiles() {
  bool carried;
  std::vector<std::string> paths;
  for (const File& f : Files("kx52", "kxaction", carried)) paths.push_back(f.path.string());
  return paths;
}

bool WriteDesktopActions(const std::string& program, const std::string& action, std::string& error) {
  bool carried;
  std::vector<File> files = Files(program, action, carried);
  // Checked before the loop, so a path that cannot be expressed leaves the existing files
  // untouched. The flag does not tell which of the two failed, so the message names both.
  if (!carried) {
    error = "the program's path cannot be named in a desktop entry: " + program + ", " + action;
    return false;
  }
  bool ok = true;
  for (const File& f : files) {
    // Holds one file's message, so that several failures are joined by line breaks and the loop
    // can go on to the next file.
    std::string one;
    if (!Ours(f.path)) one = f.path.string() + " was not written by Kestrix and is left as it is";
    else if (WriteActionFile(f.path, f.text, f.executable, one)) continue;
    error += (error.empty() ? "" : "\n") + one;
    ok = false;
  }
  return ok;
}

bool RemoveDesktopActions(std::string& error) {
  bool ok = true;
  for (const std::string& f : DesktopActionFiles()) {
    std::error_code ec;
    if (!Ours(f)) continue;
    fs::remove(f, ec);
    // A file that is absent passes Ours, and removing it sets no error code, so repeating the
    // removal succeeds.
    if (!ec) continue;
    if (!error.empty()) error += '\n';
    error += "cannot delete " + f + ": " + ec.message();
    ok = false;
  }
  return ok;
}

}  // namespace kxfm
