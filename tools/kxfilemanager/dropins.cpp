#include "tools/kxfilemanager/dropins.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/kernel/atomic_file.h"
#include "progman/desktop_entry.h"
#include "progman/menu_files.h"

namespace kxfm {
namespace {

namespace fs = std::filesystem;

// The extension's menu items that the actions offer: its item number and the name shown.
struct Action {
  const char* key;  // file and action names
  int item;
  const char* name;
};
constexpr Action kActions[] = {
    {"run", 25, "Run Kestrix"},
    {"run-minimized", 30, "Run Kestrix Minimized"},
    {"calculator", 15, "Archive Size Calculator"},
    {"about", 20, "About Kestrix"},
};

constexpr const char* kNautilusFolder = "nautilus/scripts/Kestrix";
constexpr const char* kDolphinFile = "kio/servicemenus/kestrix-fm-extension.desktop";
constexpr const char* kNemoStem = "nemo/actions/kestrix-";
constexpr const char* kNemoSuffix = ".nemo_action";

fs::path DataHome() { return kx5::CurrentUserDirs().data; }

fs::path NautilusScript(const Action& a) { return DataHome() / kNautilusFolder / a.name; }
fs::path NemoAction(const Action& a) { return DataHome() / (std::string(kNemoStem) + a.key + kNemoSuffix); }

// One word for sh: single quotes, a quote inside as '\''.
std::string ShellWord(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// One argument of a desktop entry's Exec key, as the key's string value holds it.
std::string ExecWord(const std::string& s) { return kx5::EscapeValue(kx5::QuoteExecArgument(s)); }

// A script's mark is a comment; the other files are Desktop Entry style and take it as a key.
const std::string kScriptMark = "# " + std::string(kWrittenMark);

std::string Command(const std::string& host, const std::string& extension, const Action& a,
                    std::string (*word)(const std::string&)) {
  return word(host) + " --extension " + word(extension) + " --item " + std::to_string(a.item) + " --";
}

// Adds one line to a report of several files.
void AddLine(std::string& error, const std::string& line) { error += (error.empty() ? "" : "\n") + line; }

// Writes `text` whole at `path` through a fresh name beside it; `error` is set when it cannot.
bool WriteThroughTemporary(const fs::path& path, const std::string& text, bool executable, std::string& error) {
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  if (KxReplaceFile(path.string(), text, executable ? 0755 : 0644, false)) return true;
  error = "cannot write " + path.string() + ": " + std::strerror(errno);
  return false;
}

}  // namespace

bool WriteOwnFile(const fs::path& path, const std::string& text, bool executable, std::string_view mark,
                  std::string& error) {
  std::string why;
  if (!kx5::OursOrAbsent(path.string(), mark)) why = path.string() + " was not written by Kestrix and is left as it is";
  else if (WriteThroughTemporary(path, text, executable, why)) return true;
  AddLine(error, why);
  return false;
}

bool RemoveOwnFile(const fs::path& path, std::string_view mark, std::string& error) {
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(path, ec)) || !kx5::OursOrAbsent(path.string(), mark)) return true;
  if (fs::remove(path, ec) || !ec) return true;
  AddLine(error, "cannot delete " + path.string() + ": " + ec.message());
  return false;
}

std::vector<std::string> DropInFiles() {
  std::vector<std::string> files;
  for (const Action& a : kActions) files.push_back(NautilusScript(a).string());
  files.push_back((DataHome() / kDolphinFile).string());
  for (const Action& a : kActions) files.push_back(NemoAction(a).string());
  return files;
}

bool WriteDropIns(const std::string& host, const std::string& extension, std::string& error) {
  bool ok = true;
  for (const Action& a : kActions) {
    // Nautilus hands the selected files to a script as its arguments.
    std::string script = "#!/bin/sh\n# Kestrix file manager extension: " + std::string(a.name) + "\n" + kScriptMark +
                         "\nexec " + Command(host, extension, a, ShellWord) + " \"$@\"\n";
    ok = WriteOwnFile(NautilusScript(a), script, true, kScriptMark, error) && ok;
  }
  std::string dolphin =
      "[Desktop Entry]\nType=Service\nName=Kestrix\nX-KDE-ServiceTypes=KonqPopupMenu/Plugin\n"
      "MimeType=application/octet-stream;inode/directory;\nX-KDE-Submenu=Kestrix\nActions=";
  for (const Action& a : kActions) dolphin += std::string(a.key) + ";";
  dolphin += "\n" + std::string(kWrittenMark) + "\n";
  for (const Action& a : kActions)
    dolphin += "\n[Desktop Action " + std::string(a.key) + "]\nName=" + a.name + "\nExec=" +
               Command(host, extension, a, ExecWord) + " %F\n";
  // Dolphin takes a service menu only when it may be run.
  ok = WriteOwnFile(DataHome() / kDolphinFile, dolphin, true, kWrittenMark, error) && ok;
  for (const Action& a : kActions) {
    // Nemo puts each selected path in place of %F as one quoted word and reads the line as sh does.
    std::string action = "[Nemo Action]\nName=Kestrix: " + std::string(a.name) + "\nComment=" + a.name +
                         " with the selected files\nExec=" + Command(host, extension, a, ShellWord) +
                         " %F\nSelection=any\nExtensions=any;\n" + std::string(kWrittenMark) + "\n";
    ok = WriteOwnFile(NemoAction(a), action, false, kWrittenMark, error) && ok;
  }
  return ok;
}

bool RemoveDropIns(std::string& error) {
  bool ok = true;
  for (const Action& a : kActions) ok = RemoveOwnFile(NautilusScript(a), kScriptMark, error) && ok;
  ok = RemoveOwnFile(DataHome() / kDolphinFile, kWrittenMark, error) && ok;
  for (const Action& a : kActions) ok = RemoveOwnFile(NemoAction(a), kWrittenMark, error) && ok;
  std::error_code ec;
  fs::path folder = DataHome() / kNautilusFolder;
  if (fs::is_directory(folder, ec) && fs::is_empty(folder, ec)) fs::remove(folder, ec);
  return ok;
}

}  // namespace kxfm
