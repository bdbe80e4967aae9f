#include "kx52/drivers/conversion.h"

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "kx52/core/file_mask.h"
#include "kx52/core/messages.h"
#include "kx52/core/paths.h"
#include "kx52/core/records.h"
#include "kx52/core/texts.h"
#include "kx52/core/window_words.h"
#include "kx52/drivers/add_switches.h"
#include "kx52/drivers/archive_choice.h"
#include "kx52/drivers/command_words.h"
#include "kx52/drivers/engine_invocation.h"
#include "kx52/drivers/other_commands.h"
#include "kx52/drivers/password_dialog.h"
#include "kx52/drivers/switch_settings.h"
#include "kx52/programs/open_file.h"
#include "kx52/windows/archive_refresh.h"
#include "kx52/windows/directory_pane.h"
#include "platform/dos.h"
#include "platform/user.h"

namespace {

constexpr char kConversionDirectory[] = "tmp41720";

// Other: the read-only formats, which the internal engine extracts.
enum class Source { Zip, Arj, Arc, Lzh, Other };

struct Conversion {
  int id;
  Source from;
  bool toArj;
};

constexpr Conversion kConversions[] = {
    {kConvertZipToZip2, Source::Zip, false}, {kConvertZipToArj, Source::Zip, true},
    {kConvertArjToZip, Source::Arj, false},  {kConvertArcToArj, Source::Arc, true},
    {kConvertArcToZip, Source::Arc, false},  {kConvertLzhToArj, Source::Lzh, true},
    {kConvertLzhToZip, Source::Lzh, false},  {kConvertOtherToZip, Source::Other, false},
};

// The ZIP extraction's 2.x group, and the ZIP move's.
constexpr Setting kExtractGroup[] = {Setting::ZipDpmi, Setting::Use32BitIns, Setting::EmsUsage, Setting::XmsUsage};
constexpr Setting kMoveGroup[] = {
    Setting::MaximumCompression, Setting::FasterCompression, Setting::FastestCompression, Setting::NoCompression,
    Setting::MultiVolumeSupport, Setting::ZipDpmi, Setting::ZipCompatibilityMode, Setting::NetDetect,
    Setting::Use32BitIns, Setting::EmsUsage, Setting::XmsUsage, Setting::SlowMemCopy};
constexpr Setting kArjCompression[] = {Setting::MaximumCompression, Setting::FasterCompression,
                                       Setting::FastestCompression, Setting::NoCompression};

HWND Owner() { return activeChild ? activeChild : frameWindow; }

void Tell(const char* format, std::string_view argument) {
  ShowMessage(Owner(), WithArgument(format, argument).c_str(), kTextCaption, MB_OK | MB_ICONEXCLAMATION);
}

const Conversion* FindConversion(int id) {
  for (const Conversion& c : kConversions)
    if (c.id == id) return &c;
  return nullptr;
}

// Whether the chosen file is an archive of the conversion's source format.
bool IsSourceKind(const std::string& path, Source from) {
  switch (from) {
    case Source::Zip: {
      FileKind kind = KindOfFile(path);
      return kind == FileKind::ZipArchive || kind == FileKind::ZipProgram;
    }
    case Source::Arj: return KindOfFile(path) == FileKind::ArjArchive;
    case Source::Arc: return MatchFileMask(path, "*.ARC") != 0;
    case Source::Lzh: return MatchFileMask(path, "*.LZH") != 0;
    case Source::Other: return KindOfFile(path) == FileKind::OtherArchive;
  }
  return false;
}

// The new archive's name beside the source: its extension replaced, and a tar's too, so that
// DATA.TAR.GZ gives DATA.ZIP.
std::string TargetName(const std::string& source, const Conversion& c) {
  std::string target = WithExtension(source, c.toArj ? "ARJ" : "ZIP");
  if (c.from != Source::Other) return target;
  size_t dot = target.rfind('.');
  std::string stem = target.substr(0, dot);
  if (MatchFileMask(stem, "*.TAR") != 1) return target;
  return stem.substr(0, stem.rfind('.')) + target.substr(dot);
}

std::string TempWithSeparator() { return std::string(Paths.tempDirectory) + "\\"; }

// The conversion directory, made anew and empty; its contents never survive from an earlier run.
bool FreshConversionDirectory(const std::string& directory) {
  if (IsExistingDirectory(directory) || IsExistingFile(directory)) KxRemoveTree(directory.c_str());
  if (_mkdir(directory.c_str()) == 0) return true;
  Tell(kTextConversionNoDirectory, directory);
  return false;
}

// Every file (not a directory) under the conversion directory, links counted, none followed.
std::optional<std::filesystem::path> FirstFileLeft(const std::string& directory) {
  std::string host;
  if (!DosPathToHost(directory, host)) return std::nullopt;
  std::error_code error;
  for (std::filesystem::recursive_directory_iterator it(host, error), end; !error && it != end; it.increment(error))
    if (!it->is_directory(error) || it->is_symlink(error)) return it->path();
  return std::nullopt;
}

// The host arj cannot store a file whose name begins with a dot at the top of the tree it adds
// (it never ends), so such a file is named before anything runs.
std::optional<std::string> TopDotFile(const std::string& directory) {
  std::string host;
  if (!DosPathToHost(directory, host)) return std::nullopt;
  std::error_code error;
  for (std::filesystem::directory_iterator it(host, error), end; !error && it != end; it.increment(error)) {
    std::string name = it->path().filename().string();
    if (name[0] == '.' && (!it->is_directory(error) || it->is_symlink(error))) return name;
  }
  return std::nullopt;
}

bool AppendPasswordIfAsked(EngineCommand& command, bool passes, std::string_view lead) {
  return !passes || AppendPassword(command, lead, PasswordBuffer);
}

// A user's ARC or LZH program: a full command path, "None" when not set up.
bool StartUserProgram(const std::string& program, EngineCommand& command) {
  if (program.empty() || program == "None" || program == "NONE" || program == "none") {
    ShowMessage(Owner(), kTextNoConversionProgram, kTextCaption, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  std::optional<std::string> word = QuoteCommandWord(program);
  if (!word) {
    Tell(kTextCannotPassName, program);
    return false;
  }
  command = {EngineRoute::Dos, *word, *word};
  return true;
}

// The source's members into the conversion directory with their paths.
bool ComposeExtraction(const Conversion& c, const std::string& source, const std::string& into, bool passes,
                       EngineCommand& command) {
  switch (c.from) {
    case Source::Zip:
      command = StartEngineCommand(ChooseZipEngine(passes), "pkunzip");
      if (!AppendOperand(command, " ", source) || !AppendPasswordIfAsked(command, passes, " -s") ||
          !AppendOperand(command, " ", into))
        return false;
      AppendSwitch(command, " -o");
      AppendSwitch(command, " -d");
      if (command.route == EngineRoute::Dos && !Switches.oldPkzip)
        for (Setting s : kExtractGroup) AppendSwitch(command, SwitchText(s, SwitchColumn::ZipExtract));
      if (command.route == EngineRoute::Internal && UsualQuietRule()) AppendSwitch(command, " -q");
      return true;
    case Source::Arj:
      command = StartEngineCommand(EngineRoute::Dos, "ARJ");
      AppendSwitch(command, " X");
      if (!AppendOperand(command, " ", source) || !AppendPasswordIfAsked(command, passes, " -g") ||
          !AppendOperand(command, " ", into))
        return false;
      AppendSwitch(command, " -jyo");
      return true;
    case Source::Arc:
      return StartUserProgram(Paths.arcProgram, command) && AppendOperand(command, " ", source) &&
             AppendOperand(command, " ", into);
    case Source::Lzh:
      if (!StartUserProgram(Paths.lzhProgram, command)) return false;
      AppendSwitch(command, " e");
      return AppendOperand(command, " ", source) && AppendOperand(command, " ", into);
    case Source::Other: break;
  }
  return false;
}

// Everything in the conversion directory, which is current, moved into the new archive with its
// paths and hidden files.
bool ComposeArchiving(const Conversion& c, const std::string& target, bool passes, EngineCommand& command) {
  if (c.toArj) {
    command = StartEngineCommand(EngineRoute::Dos, "ARJ");
    AppendSwitch(command, " M");
    if (!AppendOperand(command, " ", target) || !AppendPasswordIfAsked(command, passes, " -g")) return false;
    for (Setting s : kArjCompression) AppendSwitch(command, SwitchText(s, SwitchColumn::Arj));
    AppendSwitch(command, WholeTreeSwitch(SwitchColumn::Arj));
    AppendSwitch(command, " -r");
    AppendSwitch(command, SwitchText(Setting::MultiVolumeSupport, SwitchColumn::Arj));
    AppendSwitch(command, SwitchText(Setting::StoreVolumeLabel, SwitchColumn::Arj));
    AppendDateRule(command, SwitchColumn::Arj);
    return AppendOperand(command, " -w", TempWithSeparator());
  }
  command = StartEngineCommand(ChooseZipEngine(false), "pkzip");
  AppendSwitch(command, " -m");
  if (!AppendOperand(command, " ", target)) return false;
  AppendSwitch(command, " *.*");
  AppendZipGroup(command, kMoveGroup);
  AppendSwitch(command, WholeTreeSwitch(SwitchColumn::ZipAdd));
  AppendSwitch(command, " -rp");
  AppendDateRule(command, SwitchColumn::ZipAdd);
  AppendSwitch(command, SwitchText(Setting::StoreVolumeLabel, SwitchColumn::ZipAdd));
  if (!AppendZipTempArchive(command)) return false;
  if (command.route == EngineRoute::Internal && UsualQuietRule()) AppendSwitch(command, " -q");
  return true;
}

bool Run(EngineCommand& command, const char* dll, const char* entry) {
  DosRunOptions options;
  options.minimised = !Switches.viewArchiveProgress;
  EngineResult result = RunEngine(command, dll, entry, options);
  WipeText(command.text);
  return result.ran && result.succeeded;
}

// A name beside `path` that no file bears, for the source while its replacement is made.
std::string AsideName(const std::string& path) {
  for (int n = 0;; ++n) {
    std::string aside = path + ".kx" + std::to_string(n);
    if (!IsExistingFile(aside) && !IsExistingDirectory(aside)) return aside;
  }
}

// Runs the conversion once its source is known; the current directory is the caller's to restore.
bool Convert(const Conversion& c, const std::string& source, const std::string& directory) {
  std::string target = ExactDosPath(TargetName(source, c));
  bool replacing = target == source;
  bool joining = !replacing && IsExistingFile(target);
  if (joining &&
      ShowMessage(Owner(), WithArgument(kTextConversionTargetExists, target).c_str(), kTextCaption,
                  MB_YESNO | MB_ICONQUESTION) != IDYES)
    return false;
  // The read-only formats are read without a password.
  bool passes = Switches.extractWithPassword && c.from != Source::Other;
  if (passes && !PasswordDialog(Owner())) return false;
  EngineCommand command{};
  if (c.from != Source::Other && !ComposeExtraction(c, source, directory + "\\", passes, command)) return false;
  // The read-only formats are extracted by the internal engine, which says what it refused.
  bool extracted = c.from == Source::Other ? ExtractOtherMembers(Owner(), source, directory, {}, true, false)
                                           : Run(command, "KXDLL2.DLL", "unzip");
  if (!extracted) {
    Tell(kTextConversionNotExtracted, source);
    return false;
  }
  if (ChangeToDirectory(directory.c_str()) != 0) {
    Tell(kTextConversionNoDirectory, directory);
    return false;
  }
  if (!FirstFileLeft(directory)) {
    Tell(kTextConversionNothingExtracted, source);
    return false;
  }
  if (std::optional<std::string> dotFile = c.toArj ? TopDotFile(directory) : std::nullopt) {
    Tell(kTextConversionArjDotName, *dotFile);
    return false;
  }
  std::string aside = replacing ? AsideName(source) : "";
  if (replacing && _rename(source.c_str(), aside.c_str()) != 0) {
    Tell(kTextConversionNotReplaced, source);
    return false;
  }
  bool archived = ComposeArchiving(c, target, passes && c.toArj, command) && Run(command, "KXDLL1.DLL", "zip");
  ClearPasswordBuffer();
  std::optional<std::filesystem::path> left = FirstFileLeft(directory);
  if (archived && !left && IsExistingFile(target)) {
    if (replacing) _unlink(aside.c_str());
    else if (c.id == kConvertZipToZip2) _unlink(source.c_str());
    return true;
  }
  // The source stays: a half-made archive goes (one the user chose to add to stays) and a
  // replaced source takes its name back.
  if (!joining && IsExistingFile(target)) _unlink(target.c_str());
  if (replacing) _rename(aside.c_str(), source.c_str());
  Tell(left ? kTextConversionFilesLeft : kTextConversionNotArchived, left ? HostPathToDos(left->string()) : target);
  return false;
}

// The first selected file of the directory pane; for the read-only formats, with the archive
// pane focused, the archive the window shows.
std::string ChosenSource(const Conversion& c, const WindowSlot& slot) {
  if (c.from == Source::Other && slot.focusList == slot.archiveList && !slot.archiveFile.empty() &&
      ReadArchiveWord(slot.childWindow, WW_KIND) == KIND_OTHER)
    return slot.archiveFile;
  return SelectedPaneFile(slot, 3045, false);
}

}  // namespace

bool ConvertArchive(int id) {
  const Conversion* c = FindConversion(id);
  WindowSlot* slot = activeChild && managerMode ? SlotOfWindow(activeChild) : nullptr;
  if (!c || !slot) return false;
  ArchiveOperation operation;
  if (!operation.granted) return false;
  PasswordUse passwordUse;
  std::string directory = TempWithSeparator() + kConversionDirectory;
  std::string source = ChosenSource(*c, *slot);
  bool converted = false;
  if (!source.empty()) {
    if (!IsSourceKind(source, c->from)) ShowStringMessage(slot->childWindow, 3039);
    else if (FreshConversionDirectory(directory)) converted = Convert(*c, source, directory);
  }
  ChangeToDirectory(operation.savedDirectory);
  // Success leaves the directory empty; a failure leaves nothing behind in it.
  if (!converted) KxRemoveTree(directory.c_str());
  if (converted) {
    int index = static_cast<int>(slot - WindowTable.data());
    RefreshDirectoryPane(index);
    // A window that shows the replaced source shows its successor, or nothing once it is gone.
    if (c->id == kConvertZipToZip2 && slot->archiveFile == source) RefreshArchiveWindow(index);
  }
  return converted;
}

void ConvertZipToZip2(HWND) { ConvertArchive(kConvertZipToZip2); }
void ConvertZipToArj(HWND) { ConvertArchive(kConvertZipToArj); }
void ConvertArjToZip(HWND) { ConvertArchive(kConvertArjToZip); }
void ConvertArcToArj(HWND) { ConvertArchive(kConvertArcToArj); }
void ConvertArcToZip(HWND) { ConvertArchive(kConvertArcToZip); }
void ConvertLzhToArj(HWND) { ConvertArchive(kConvertLzhToArj); }
void ConvertLzhToZip(HWND) { ConvertArchive(kConvertLzhToZip); }
void ConvertOtherToZip(HWND) { ConvertArchive(kConvertOtherToZip); }
