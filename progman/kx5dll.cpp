// KX5DLL.DLL: Program Manager groups and items as entries of the desktop's applications menu. The
// program calls it with DOS paths; the menu files hold host paths, quoted by the Desktop Entry rules.
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kx52/drivers/command_words.h"
#include "platform/dos.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "progman/menu_files.h"

namespace {

constexpr const char* kCaption = "Kestrix";
constexpr const char* kGroupFailed = "The group could not be made on the applications menu:\n";
constexpr const char* kItemFailed = "The item could not be added to the applications menu:\n";
constexpr const char* kNoProgram = "no program was named";
constexpr const char* kNotOnDrive = " is not on any drive";
// The group an item goes to when none was made yet.
constexpr const char* kDefaultGroup = "Kestrix";
// Where the last group made is remembered, in the Windows directory.
constexpr const char* kProfile = "KX5DLL.INI";
constexpr const char* kSection = "Groups";
constexpr const char* kLastKey = "Last";
constexpr const char* kProgramIcon = "application-x-executable";
constexpr const char* kImageExtensions[] = {".png", ".svg", ".svgz", ".xpm"};

int Fail(const char* what, const std::string& why) {
  std::string text = what + why;
  MessageBox(GetActiveWindow(), text.c_str(), kCaption, MB_OK | MB_ICONEXCLAMATION);
  return 1;
}

std::string Trimmed(const char* text) {
  std::string s = text ? text : "";
  size_t first = s.find_first_not_of(" \t");
  size_t last = s.find_last_not_of(" \t");
  return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
}

bool IsRegularFile(const std::string& host) {
  struct stat st;
  return stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool LooksLikeDosPath(const std::string& word) {
  return (word.size() >= 2 && word[1] == ':') || word.find('\\') != std::string::npos;
}

// The host argument vector of a program command line. The whole line naming a file is that file
// (a name may hold blanks and quotes); otherwise its words, double quotes grouping. DOS paths become
// host paths spelt as on disk; a file that cannot be run is opened with the desktop's opener.
bool HostCommand(const std::string& line, std::vector<std::string>& exec, std::string& error) {
  std::string host;
  if (line.empty()) {
    error = kNoProgram;
    return false;
  }
  if (DosPathToHost(line, host) && IsRegularFile(host)) {
    exec = {host};
  } else {
    exec = SplitCommandLine(line);
    for (size_t i = 0; i < exec.size(); ++i) {
      if (!LooksLikeDosPath(exec[i])) continue;
      if (!DosPathToHost(exec[i], host)) {
        error = exec[i] + kNotOnDrive;
        return false;
      }
      exec[i] = host;
    }
  }
  if (exec.empty()) {
    error = kNoProgram;
    return false;
  }
  if (exec[0][0] == '/' && IsRegularFile(exec[0]) && access(exec[0].c_str(), X_OK) != 0)
    exec.insert(exec.begin(), "xdg-open");
  return true;
}

// An image is its own icon; a program shows the theme's program icon.
std::string IconOf(const char* iconFile) {
  std::string host;
  std::string dos = Trimmed(iconFile);
  if (dos.empty() || !DosPathToHost(dos, host) || !IsRegularFile(host)) return kProgramIcon;
  for (const char* extension : kImageExtensions) {
    std::string e(extension);
    if (host.size() > e.size() && strcasecmp(host.c_str() + host.size() - e.size(), e.c_str()) == 0) return host;
  }
  return kProgramIcon;
}

std::string NameOf(const std::vector<std::string>& exec) {
  const std::string& program = exec.size() > 1 && exec[0] == "xdg-open" ? exec[1] : exec[0];
  std::string name = program.substr(program.find_last_of('/') + 1);
  return name.empty() ? program : name;
}

void RememberGroup(const std::string& id) { WritePrivateProfileString(kSection, kLastKey, id.c_str(), kProfile); }

// The last group made while its files are still ours, else the Kestrix group (made when needed).
bool CurrentGroup(const kx5::UserDirs& dirs, std::string& id, std::string& error) {
  char last[256] = "";
  GetPrivateProfileString(kSection, kLastKey, "", last, sizeof last, kProfile);
  if (last[0] && kx5::GroupExists(dirs, last)) {
    id = last;
    return true;
  }
  if (!kx5::WriteGroup(dirs, kDefaultGroup, kDefaultGroup, id, error)) return false;
  RememberGroup(id);
  return true;
}

}  // namespace

// Ordinal 100 of the Part's table: a group from its caption and group file.
extern "C" __attribute__((visibility("default"))) int KX5CreateGroup(const char* caption, const char* groupFile) {
  kx5::UserDirs dirs = kx5::CurrentUserDirs();
  std::string id, error;
  if (!kx5::WriteGroup(dirs, Trimmed(caption), Trimmed(groupFile), id, error)) return Fail(kGroupFailed, error);
  RememberGroup(id);
  return 0;
}

// Ordinal 103: an item in the current group from a command line, a description and an icon file.
extern "C" __attribute__((visibility("default"))) int KX5AddItem(const char* commandLine, const char* description,
                                                                 const char* iconFile, int16_t /*iconIndex*/) {
  kx5::UserDirs dirs = kx5::CurrentUserDirs();
  kx5::Item item;
  std::string id, path, error;
  if (!HostCommand(Trimmed(commandLine), item.exec, error) || !CurrentGroup(dirs, id, error))
    return Fail(kItemFailed, error);
  item.name = Trimmed(description);
  if (item.name.empty()) item.name = NameOf(item.exec);
  item.icon = IconOf(iconFile);
  if (!kx5::WriteItem(dirs, id, item, path, error)) return Fail(kItemFailed, error);
  kx5::RefreshDesktopDatabase(dirs.data + "/applications");
  return 0;
}
