/*
 * Turns typed directories into whole paths and looks after the current directory while an Express
 * flow runs. A dialog enters its remembered directory when it opens, resolves what the user typed
 * against the current one, and stores the result for the next time. The current directory belongs
 * to the whole process, so a KeptDirectory has to be constructed before the first change of
 * directory in a flow.
 */
#include "kx52/express/express_paths.h"

#include <cctype>
#include <vector>

#include "kx52/core/messages.h"
#include "kx52/core/paths.h"
#include "kx52/core/records.h"
#include "kx52/core/settings.h"
#include "kx52/core/texts.h"
#include "kx52/windows/make_directory.h"
#include "platform/user.h"

namespace {

constexpr int kStringCreateDirectory = 421;

}  // namespace

std::string ExpressDirectory(std::string_view typed, std::string_view current) {
  std::string whole = AbsoluteDosPath(typed, current);
  std::string drive;
  // The drive is set aside so that ".." cannot remove it. "C:\A\..\..\B" pushes A, pops it,
  // ignores the second ".." on the empty list, pushes B and gives "C:\B".
  if (whole.size() >= 2 && whole[1] == ':') {
    drive = whole.substr(0, 2);
    whole.erase(0, 2);
  }
  std::vector<std::string> names;
  // The bound is inclusive, so a trailing backslash yields one last empty name, which is dropped.
  // After the last component, at becomes size + 1 and the loop ends.
  for (size_t at = 0; at <= whole.size();) {
    size_t end = whole.find('\\', at);
    if (end == std::string::npos) end = whole.size();
    std::string name = whole.substr(at, end - at);
    if (name == "..") {
      if (!names.empty()) names.pop_back();
    } else if (!name.empty() && name != ".") {
      names.push_back(std::move(name));
    }
    at = end + 1;
  }
  std::string result = drive;
  for (const std::string& name : names) result += "\\" + name;
  if (names.empty()) result += "\\";
  return result;
}

// Only the first character is looked at, so the directory must begin with its drive letter.
bool OnFloppyDrive(std::string_view directory) {
  if (directory.empty()) return false;
  char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(directory[0])));
  return letter == 'A' || letter == 'B';
}

void EnterRememberedDirectory(std::string_view directory) {
  if (directory.empty() || OnFloppyDrive(directory)) return;
  std::string path(directory);
  // A bare "D:" means the current directory of that drive, so the backslash is added to reach its
  // root.
  if (path.size() == 2 && path[1] == ':') path += '\\';
  ChangeToDirectory(path.c_str());
}

void RememberFileDirectory(const std::string& directory) {
  WritePathSetting(Setting::ExpFileDir, directory);
  Paths.expressFileDirectory = directory;
}

void RememberArchiveDirectory(const std::string& directory) {
  WritePathSetting(Setting::ExpArcDir, directory);
  Paths.expressArchiveDirectory = directory;
}

KeptDirectory::KeptDirectory() : saved(CurrentDosDirectory()) {}

KeptDirectory::~KeptDirectory() {
  if (!saved.empty()) ChangeToDirectory(saved.c_str());
}

// An empty directory also counts as needing nothing and returns true.
bool OfferToMakeDirectory(HWND owner, const std::string& directory) {
  // A bare drive or a drive's root is never asked about.
  bool root = directory.size() <= 2 || (directory.size() == 3 && directory[1] == ':');
  if (root || IsExistingDirectory(directory)) return true;
  std::string question = StringMessage(kStringCreateDirectory, directory);
  if (ShowMessage(owner, question.c_str(), kTextCaption, MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
  if (MakeDirectories(directory)) return true;
  ShowMessage(owner, kTextCannotMakeDirectory, kTextCaption, MB_OK | MB_ICONEXCLAMATION);
  return false;
}
