// The unzip engine's commands: extract, test, view.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "engines/commands/command_line.h"
#include "engines/commands/extraction.h"
#include "engines/commands/file_specs.h"
#include "engines/commands/listing.h"
#include "engines/commands/run.h"
#include "engines/commands/safe_files.h"
#include "engines/engine.h"

namespace kxengine {
namespace {

using namespace kxzip;

// An archive that exists is taken as given. Otherwise a last component without a dot gets an
// extension: /tmp/backup becomes /tmp/backup.zip and C:\BACKUP becomes C:\BACKUP.ZIP. Success does
// not mean that the file exists.
bool ArchiveHostPath(const std::string& given, std::string& host) {
  if (!ResolvePath(given, host)) return false;
  struct stat st;
  if (stat(host.c_str(), &st) == 0) return true;
  // Only the part after the last separator counts, so the dot in /data.old/backup does not stop
  // the extension.
  size_t sep = given.find_last_of("\\/:");
  std::string last = sep == std::string::npos ? given : given.substr(sep + 1);
  if (last.find('.') != std::string::npos) return true;
  return ResolvePath(given + (given[0] == '/' ? ".zip" : ".ZIP"), host);
}

class UnzipRun {
 public:
  UnzipRun(const UnzipCommand& cmd, EngineUi& ui, PasswordSource source)
      : cmd_(cmd), ui_(ui), source_(source) {}
  int Run();

 private:
  int Fail(int code, const std::string& text) {
    ui_.Report(text);
    return code;
  }

  // Held by reference: the command must outlive Run, as the local in RunUnzipItems does.
  const UnzipCommand& cmd_;
  EngineUi& ui_;
  PasswordSource source_;
  std::unique_ptr<ZipReader> reader_;
};

int UnzipRun::Run() {
  std::string host;
  if (!ArchiveHostPath(cmd_.archive, host))
    return Fail(KX_ENGINE_BAD_COMMAND, "The archive path " + cmd_.archive + " is not valid.");
  // The volumes of a set on a removable drive come one disk after the other.
  char drive = RemovableDriveOf(cmd_.archive);
  // Stays empty unless the archive is on a removable drive. The lambda refers to `drive` in this
  // frame, so it may be called only while Run is active.
  VolumeRequest request;
  if (drive)
    request = [&](const std::string& name) {
      // Without a slash rfind gives npos, and npos + 1 is 0, so the whole name is shown.
      return ui_.AskNextMedium("Put the disk holding " + name.substr(name.rfind('/') + 1) +
                               " into drive " + std::string(1, drive) + ":.");
    };
  try {
    reader_ = std::make_unique<ZipReader>(host, request);
  } catch (const ZipError& e) {
    return Fail(KX_ENGINE_BAD_ARCHIVE, cmd_.archive + ": " + e.what() + ".");
  }
  std::vector<std::string> specs;
  std::string error;
  if (!ExpandLists(cmd_.specs, specs, error)) return Fail(KX_ENGINE_BAD_COMMAND, error);
  std::vector<const Member*> chosen = SelectMembers(*reader_, specs, cmd_.order, cmd_.reverse);
  // Viewing comes before the check for an empty choice, so a listing with no match is left to
  // ListArchive.
  if (cmd_.action == UnzipAction::View)
    return ListArchive(*reader_, specs, cmd_.order, cmd_.reverse, ui_);
  if (chosen.empty()) return Fail(KX_ENGINE_NOTHING, "No member matches: nothing was done.");

  // Stays null when testing, so ExtractMembers is then given no directory to write in.
  std::unique_ptr<TargetDir> target;
  if (cmd_.action == UnzipAction::Extract) {
    std::string dir = ".";
    if (!cmd_.target.empty() && !ResolvePath(cmd_.target, dir))
      return Fail(KX_ENGINE_BAD_COMMAND, "The target directory " + cmd_.target + " is not valid.");
    try {
      std::error_code ec;
      // With an error code this does not throw on a file system error; a directory that cannot be
      // used is left to the TargetDir constructor, whose ZipError is reported below.
      std::filesystem::create_directories(dir, ec);
      target = std::make_unique<TargetDir>(dir);
    } catch (const ZipError& e) {
      return Fail(KX_ENGINE_WRITE_FAILED, e.what());
    }
  }

  ExtractOptions options;
  options.restoreDirs = cmd_.restoreDirs;
  options.overwrite = cmd_.overwrite;
  options.newerOnly = cmd_.newerOnly;
  options.quiet = cmd_.quiet;
  options.password = cmd_.password;
  options.source = source_;
  return ExtractMembers(*reader_, chosen, target.get(), options, ui_);
}

}  // namespace

int RunUnzipItems(const std::vector<std::string>& items, EngineUi& ui, PasswordSource source) {
  UnzipCommand cmd;
  std::string error;
  if (!ParseUnzipCommand(items, cmd, error)) {
    ui.Report(error);
    return KX_ENGINE_BAD_COMMAND;
  }
  return UnzipRun(cmd, ui, source).Run();
}

}  // namespace kxengine
