/*
 * Builds pieces of an engine command line and brackets an extraction with checks before and after
 * the run. The Append functions extend the caller's EngineCommand according to its route and the
 * global switches. EnterExtractTarget settles the target and makes it current. StampTargets has to
 * run before the engine, because Delivered compares the disk with those stamps afterwards;
 * MemberCopyPath supplies the path each stamp looks at.
 */
#include "kx52/drivers/extraction_steps.h"

#include <sys/stat.h>

#include "kx52/core/messages.h"
#include "kx52/core/paths.h"
#include "kx52/core/records.h"
#include "kx52/core/texts.h"
#include "kx52/drivers/password_dialog.h"
#include "kx52/drivers/switch_settings.h"
#include "kx52/windows/make_directory.h"
#include "kx52/windows/target_directory.h"
#include "platform/dos.h"
#include "platform/user.h"

namespace {

constexpr int kStringCreateTarget = 421;
constexpr int kStringNeedDirectory = 415;

// Accepts "C:" and "C:\" alike. EnterExtractTarget relies on this to keep the root's backslash,
// since a bare "C:" means the drive's current directory in DOS.
bool IsDriveRoot(std::string_view directory) {
  return (directory.size() == 2 || (directory.size() == 3 && directory[2] == '\\')) && directory[1] == ':';
}

}  // namespace

void AppendZipGroup(EngineCommand& command, std::initializer_list<Setting> group) {
  // Only the DOS route heeds oldPkzip; the internal engine gets the group either way.
  if (command.route == EngineRoute::Dos && Switches.oldPkzip) return;
  for (Setting s : group) AppendSwitch(command, SwitchText(s, SwitchColumn::ZipExtract));
}

void AppendOrderSwitch(EngineCommand& command) {
  for (Setting s : {Setting::ExtractByName, Setting::ExtractByExtender, Setting::ExtractBySize, Setting::ExtractByDate}) {
    std::string_view text = SwitchText(s, SwitchColumn::ZipExtract);
    if (!text.empty()) {
      AppendSwitch(command, text);
      return;
    }
  }
}

void AppendQuiet(EngineCommand& command) {
  if (command.route == EngineRoute::Internal && UsualQuietRule()) AppendSwitch(command, " -q");
}

bool AppendAskedPassword(HWND owner, EngineCommand& command, std::string_view lead) {
  if (PasswordBuffer.empty() && !PasswordDialog(owner)) return false;
  return AppendPassword(command, lead, PasswordBuffer);
}

bool ExtractionInBackground() { return UsualBackgroundRule() && Switches.overwriteExistingFiles; }

bool EnterExtractTarget(HWND owner, std::string& directory) {
  if (ConfirmFlags & CONFIRM_TARGET_DIR) {
    SavedDirectory = CurrentDosDirectory();
    if (!AskTargetDirectory(owner, directory)) return false;
  } else {
    directory = Paths.targetDirectory;
  }
  // "C:\OUT\" becomes "C:\OUT", while "C:\" and a lone "\" stay as they are.
  if (directory.size() > 1 && directory.back() == '\\' && !IsDriveRoot(directory)) directory.pop_back();
  if (directory.empty()) {
    ShowStringMessage(owner, kStringNeedDirectory);
    return false;
  }
  // A root cannot be made, so it goes straight to ChangeToDirectory, which then reports a drive
  // that cannot be entered.
  if (!IsDriveRoot(directory) && !IsExistingDirectory(directory)) {
    std::string question = StringMessage(kStringCreateTarget, directory);
    if (ShowMessage(owner, question.c_str(), kTextCaption, MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
    if (!MakeDirectories(directory)) {
      ShowMessage(owner, kTextCannotMakeDirectory, kTextCaption, MB_OK);
      return false;
    }
  }
  if (ChangeToDirectory(directory.c_str()) != 0) {
    ShowMessage(owner, WithArgument(kTextCannotEnterTarget, directory).c_str(), kTextCaption, MB_OK);
    return false;
  }
  return true;
}

bool MemberCopyPath(std::string_view directory, std::string_view stored, bool withPaths, std::string& path) {
  std::string name(stored);
  for (char& c : name)
    if (c == '/') c = '\\';
  // Tested before the path is stripped: past this point the last component is not empty, so
  // name[0] below is a real character.
  if (name.empty() || name.back() == '\\') return false;
  // Without a backslash rfind gives npos, and npos + 1 wraps to 0, so nothing is erased.
  if (!withPaths) name.erase(0, name.rfind('\\') + 1);
  // With paths off, "C:\X\A.TXT" is already "A.TXT" here and passes; with paths on its colon
  // refuses it.
  if (name[0] == '\\' || name.find(':') != std::string::npos) return false;
  for (size_t at = 0; at <= name.size();) {
    size_t end = name.find('\\', at);
    if (end == std::string::npos) end = name.size();
    std::string_view part(name.data() + at, end - at);
    if (part.empty() || part == "." || part == "..") return false;
    at = end + 1;
  }
  path.assign(directory);
  if (path.empty() || path.back() != '\\') path += '\\';
  path += name;
  return true;
}

std::vector<FileStamp> StampTargets(std::string_view directory, const std::vector<std::string>& stored, bool withPaths) {
  std::vector<FileStamp> stamps;
  for (const std::string& name : stored) {
    if (name.empty() || name.back() == '/' || name.back() == '\\') continue;  // a directory member: no file
    FileStamp stamp;
    std::string dosPath;
    if (MemberCopyPath(directory, name, withPaths, dosPath) && DosPathToHost(dosPath, stamp.host)) {
      struct stat st {};
      stamp.existed = lstat(stamp.host.c_str(), &st) == 0;
      stamp.inode = st.st_ino;
      stamp.changed = st.st_ctim;
    } else {
      // The stamp is still pushed, so one name that cannot land makes Delivered fail instead of
      // being passed over.
      stamp.host.clear();
    }
    stamps.push_back(stamp);
  }
  return stamps;
}

bool Delivered(const std::vector<FileStamp>& stamps) {
  for (const FileStamp& stamp : stamps) {
    struct stat st {};
    if (stamp.host.empty() || lstat(stamp.host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // A file replaced by rename shows a new inode, one rewritten in place a new change time. The
    // modification time would not do, as extractors set it to the member's date.
    bool rewritten = !stamp.existed || st.st_ino != stamp.inode || st.st_ctim.tv_sec != stamp.changed.tv_sec ||
                     st.st_ctim.tv_nsec != stamp.changed.tv_nsec;
    if (!rewritten) return false;
  }
  // With no stamps, as when only directory members were asked for, nothing counts as delivered.
  return !stamps.empty();
}
