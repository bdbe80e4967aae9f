#include "kx52/drivers/add_files.h"

#include <strings.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kx52/bars/status_bar.h"
#include "kx52/catalogue/totals.h"
#include "kx52/core/messages.h"
#include "kx52/core/paths.h"
#include "kx52/core/records.h"
#include "kx52/core/texts.h"
#include "kx52/core/window_words.h"
#include "kx52/drivers/add_switches.h"
#include "kx52/drivers/engine_invocation.h"
#include "kx52/drivers/other_commands.h"
#include "kx52/drivers/password_dialog.h"
#include "kx52/drivers/switch_settings.h"
#include "kx52/windows/archive_refresh.h"
#include "kx52/windows/directory_pane.h"
#include "platform/dos.h"
#include "platform/kernel.h"
#include "platform/user.h"

namespace {

// The 2.x group of the add and the move, in their order.
constexpr Setting kAddGroup[] = {
    Setting::MaximumCompression, Setting::FasterCompression, Setting::FastestCompression, Setting::NoCompression,
    Setting::MultiVolumeSupport, Setting::StoreVolumeLabel,  Setting::ZipDpmi,            Setting::ZipCompatibilityMode,
    Setting::NetDetect,          Setting::Use32BitIns,       Setting::EmsUsage,           Setting::XmsUsage,
    Setting::SlowMemCopy,
};

std::string TempDirectory() { return std::string(FieldText(Paths.tempDirectory)); }

// A directory as ChangeToDirectory must get it: a drive's root with its backslash.
std::string Enterable(std::string directory) {
  if (!directory.empty() && directory.back() == ':') directory += '\\';
  return directory;
}

std::string RootOf(std::string_view directory) {
  return std::string(1, directory.empty() ? 'C' : directory[0]) + ":\\";
}

std::string WithoutTrailingSeparator(std::string directory) {
  if (directory.size() > 1 && directory.back() == '\\') directory.pop_back();
  return directory;
}

// What an add works on: the target archive, and where its files come from.
struct AddSource {
  WindowSlot* target = nullptr;
  WindowSlot* pane = nullptr;   // the source directory pane; null for the temp directory
  std::string directory;        // where the files are
  std::vector<std::string> entries;
};

// A name staged by an extraction, relative to the temp directory; empty when it would lead out.
std::string StagedEntry(std::string line) {
  for (char& c : line)
    if (c == '/') c = '\\';
  if (line.empty() || line[0] == '\\' || (line.size() > 1 && line[1] == ':')) return {};
  for (size_t at = 0; at <= line.size();) {
    size_t end = line.find('\\', at);
    if (end == std::string::npos) end = line.size();
    if (line.compare(at, end - at, "..") == 0) return {};
    at = end + 1;
  }
  return line;
}

// The lines of kx5files, read whole.
bool ReadListLines(std::vector<std::string>& lines) {
  std::string host;
  std::ifstream in;
  if (DosPathToHost(ListFilePath(), host)) in.open(host, std::ios::binary);
  if (!in) {
    ShowMessage(activeChild, StringMessage(3006, ListFilePath()).c_str(), kTextCaption, 0);
    return false;
  }
  std::string text(std::istreambuf_iterator<char>(in), {});
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find_first_of("\r\n", at);
    if (end == std::string::npos) end = text.size();
    if (end > at) lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return true;
}

// The members named in kx5files, as entries relative to the temp directory.
bool ReadStagedEntries(std::vector<std::string>& entries) {
  std::vector<std::string> lines;
  if (!ReadListLines(lines)) return false;
  for (const std::string& line : lines) {
    std::string entry = StagedEntry(line);
    if (entry.empty()) {
      std::string message = WithArgument(kTextStagedNameOutside, line);
      ShowMessage(activeChild, message.c_str(), kTextCaption, 0);
      return false;
    }
    entries.push_back(std::move(entry));
  }
  return true;
}

// ARJ stores a full path as it is given: the dropped files of the current directory are named
// from there, so that only Full storage keeps their directories.
bool NameDroppedFilesFromHere() {
  std::vector<std::string> lines;
  if (!ReadListLines(lines)) return false;
  std::string here = CurrentDosDirectory();
  if (here.empty() || here.back() != '\\') here += '\\';
  for (std::string& line : lines)
    if (line.size() > here.size() && strncasecmp(line.c_str(), here.c_str(), here.size()) == 0)
      line.erase(0, here.size());
  return WriteListFile(lines);
}

// The source and target of ZipAddOrMove and ArjAddOrMove; false when there is nothing to do.
bool GatherSource(HWND sourceList, HWND targetList, AddSource& source) {
  source.target = IsWindow(targetList) ? SlotOfWindow(GetParent(targetList)) : nullptr;
  if (!source.target || FieldText(source.target->archivePath).empty()) return false;
  if (!sourceList) {
    source.directory = TempDirectory();
    return ReadStagedEntries(source.entries) && !source.entries.empty();
  }
  source.pane = IsWindow(sourceList) ? SlotOfWindow(GetParent(sourceList)) : nullptr;
  if (!source.pane) return false;
  source.directory = WithoutTrailingSeparator(source.pane->directory);
  source.entries = PaneListEntries(sourceList, source.directory);
  return !source.entries.empty();
}

// Where the engine works: the temp directory for staged members, else the source directory, or
// its drive's root when the list names full paths.
void EnterSourceDirectory(const AddSource& source) {
  std::string directory = source.pane && Switches.pathStorage == PathStorage::Full ? RootOf(source.directory)
                                                                                   : Enterable(source.directory);
  ChangeToDirectory(directory.c_str());
}

// The target shown anew, with its totals in the status bar, and the source pane's files.
void ShowChanges(WindowSlot* target, WindowSlot* pane) {
  RefreshArchiveWindow(static_cast<int>(target - WindowTable.data()));
  if (pane) RefreshDirectoryPane(static_cast<int>(pane - WindowTable.data()));
}

void EnterActiveDirectory() {
  if (WindowSlot* slot = activeChild ? SlotOfWindow(activeChild) : nullptr)
    ChangeToDirectory(Enterable(slot->directory).c_str());
}

// The multi-volume ARJ archive on a floppy whose first disk is not in the drive.
void AskForFirstDisk(const std::string& archive) {
  if (!Switches.multiVolumeSupport || archive.size() < 2 || archive[1] != ':') return;
  char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(archive[0])));
  if (drive != 'A' && drive != 'B') return;
  OFSTRUCT probe{};
  HFILE file = OpenFile(archive.c_str(), &probe, OF_READ);
  if (file != HFILE_ERROR) {
    _lclose(file);
    return;
  }
  std::string text(kTextInsertFirstDisk);
  text.replace(text.find("%c"), 2, 1, drive);
  ShowMessage(activeChild, text.c_str(), kTextCaption, MB_ICONEXCLAMATION);
}

bool ComposeZipAddOrMove(const AddSource& source, AddMode mode, EngineCommand& command) {
  bool passes = Switches.password || ReadArchiveWord(source.target->childWindow, WW_ENCRYPTED) != 0;
  command = StartEngineCommand(ChooseZipEngine(passes), "pkzip");
  AppendSwitch(command, mode == AddMode::Move || !source.pane ? " -m" : " -a");
  AppendZipGroup(command, kAddGroup);
  // Staged members keep the paths they were stored with.
  AppendZipPathsAndDate(command, !source.pane || ZipStoresPaths());
  if (!AppendZipTempArchive(command) || !AppendOperand(command, " ", source.target->archiveFile)) return false;
  if (!AppendAskedPassword(command, passes, " -s") || !AppendOperand(command, " @", ListFilePath())) return false;
  if (command.route == EngineRoute::Internal && UsualBackgroundRule()) AppendSwitch(command, " -q");
  return true;
}

bool ComposeArjAddOrMove(const AddSource& source, AddMode mode, EngineCommand& command) {
  command = StartEngineCommand(EngineRoute::Dos, "ARJ");
  AppendSwitch(command, mode == AddMode::Move || !source.pane ? " M" : " A");
  if (!AppendOperand(command, " ", source.target->archiveFile) || !AppendOperand(command, " !", ListFilePath()))
    return false;
  // Staged members keep the paths they were stored with.
  bool strips = source.pane && Switches.pathStorage == PathStorage::None;
  if (!AppendArjAddSwitches(command, strips ? " -e" : "")) return false;
  bool passes = Switches.password || ReadArchiveWord(source.target->childWindow, WW_ENCRYPTED) != 0;
  return AppendAskedPassword(command, passes, " -g");
}

// The add or move of a selection or of staged members, composed by `compose`.
bool AddOrMove(HWND sourceList, HWND targetList, AddMode mode,
               bool (*compose)(const AddSource&, AddMode, EngineCommand&)) {
  ArchiveOperation operation;
  PasswordUse passwordUse;
  if (!operation.granted) return false;
  AddSource source;
  if (!GatherSource(sourceList, targetList, source)) return false;
  if (RefuseReadOnlyKind(source.target->childWindow, static_cast<int>(ReadArchiveWord(source.target->childWindow, WW_KIND))))
    return false;
  operation.restoreDirectory = false;
  EngineCommand command{};
  if (!WriteListFile(source.entries) || !compose(source, mode, command)) return false;
  EnterSourceDirectory(source);
  EngineResult result = RunAddCommand(command);
  if (compose == ComposeArjAddOrMove) AskForFirstDisk(source.target->archiveFile);
  EnterActiveDirectory();
  if (result.ran) ShowChanges(source.target, source.pane);
  return result.succeeded;
}

}  // namespace

bool ZipAddOrMove(HWND sourceList, HWND targetList, AddMode mode) {
  return AddOrMove(sourceList, targetList, mode, ComposeZipAddOrMove);
}

bool ArjAddOrMove(HWND sourceList, HWND targetList, AddMode mode) {
  return AddOrMove(sourceList, targetList, mode, ComposeArjAddOrMove);
}

void AddDroppedFiles(int kind, HWND targetList) {
  WindowSlot* target = IsWindow(targetList) ? SlotOfWindow(GetParent(targetList)) : nullptr;
  if (!target || FieldText(target->archivePath).empty() || RefuseReadOnlyKind(target->childWindow, kind)) return;
  ArchiveOperation operation;
  PasswordUse passwordUse;
  if (!operation.granted) return;
  const std::string& archive = target->archiveFile;
  EngineCommand command;
  if (kind != KIND_ZIP) {
    command = StartEngineCommand(EngineRoute::Dos, "ARJ");
    AppendSwitch(command, " A");
    if (!AppendOperand(command, " ", archive)) return;
    const char* pathSwitch = Switches.pathStorage == PathStorage::None       ? " -e"
                             : Switches.pathStorage == PathStorage::Relative ? " -e1"
                                                                             : "";
    if (Switches.pathStorage == PathStorage::Full) ChangeToDirectory(RootOf(operation.savedDirectory).c_str());
    else if (!NameDroppedFilesFromHere()) return;
    if (!AppendArjAddSwitches(command, pathSwitch)) return;
    if (!AppendAskedPassword(command, Switches.password, " -g") || !AppendOperand(command, " !", ListFilePath()))
      return;
  } else {
    command = StartEngineCommand(ChooseZipEngine(Switches.password), "pkzip");
    AppendSwitch(command, " -a");
    if (!AppendOperand(command, " ", archive)) return;
    AppendZipGroup(command, kAddGroup);
    AppendZipPathsAndDate(command, ZipStoresPaths());
    if (!AppendZipTempArchive(command)) return;
    if (!AppendAskedPassword(command, Switches.password, " -s") || !AppendOperand(command, " @", ListFilePath()))
      return;
    if (command.route == EngineRoute::Internal && UsualBackgroundRule()) AppendSwitch(command, " -q");
  }
  EngineResult result = RunAddCommand(command);
  if (result.ran) ShowChanges(target, nullptr);
}
