/*
 * Renews an archive by running PKZIP or ARJ over it, with Freshen and Update sharing one path
 * through Renew and differing only in the constant Renewal they pass. Renew picks the archive from
 * the active window or the Express prompt, enters the archive's directory, has ComposeZip or
 * ComposeArj build the command, runs it and shows the panes anew. An empty Chosen or a composer's
 * false ends the operation before any engine starts.
 */
#include "kx52/drivers/freshen_update.h"

#include <cctype>
#include <cstdint>
#include <string>

#include "kx52/catalogue/rows.h"
#include "kx52/catalogue/totals.h"
#include "kx52/core/messages.h"
#include "kx52/core/paths.h"
#include "kx52/core/records.h"
#include "kx52/core/window_words.h"
#include "kx52/drivers/add_switches.h"
#include "kx52/drivers/archive_choice.h"
#include "kx52/drivers/engine_invocation.h"
#include "kx52/drivers/other_commands.h"
#include "kx52/drivers/password_dialog.h"
#include "kx52/drivers/switch_settings.h"
#include "kx52/express/archive_prompt.h"
#include "kx52/programs/open_file.h"
#include "kx52/windows/archive_refresh.h"
#include "kx52/windows/directory_pane.h"
#include "kx52/windows/list_control.h"
#include "platform/dos.h"
#include "platform/user.h"

namespace {

// The two operations differ in their command word and in the order of their 2.x group.
struct Renewal {
  // Besides naming the operation, this decides which pane's focus selects the window's own
  // archive, whether room is checked and whether ARJ heeds the encrypted word.
  bool freshen;
  const char* zipWord;
  const char* arjWord;
  // Both constants fill all twelve places. A shorter list would leave the rest as the Setting of
  // value 0, which would be handed on as if chosen.
  Setting group[12];
};

constexpr Renewal kFreshen{true, " -f", " F",
                           {Setting::MaximumCompression, Setting::FasterCompression, Setting::FastestCompression,
                            Setting::ZipDpmi, Setting::ZipCompatibilityMode, Setting::NoCompression,
                            Setting::NetDetect, Setting::Use32BitIns, Setting::EmsUsage, Setting::XmsUsage,
                            Setting::SlowMemCopy, Setting::MultiVolumeSupport}};
// NoCompression comes before the DPMI and compatibility settings here and after them in kFreshen;
// MultiVolumeSupport is seventh here and last there.
constexpr Renewal kUpdate{false, " -u", " U",
                          {Setting::MaximumCompression, Setting::FasterCompression, Setting::FastestCompression,
                           Setting::NoCompression, Setting::ZipDpmi, Setting::ZipCompatibilityMode,
                           Setting::MultiVolumeSupport, Setting::NetDetect, Setting::Use32BitIns, Setting::EmsUsage,
                           Setting::XmsUsage, Setting::SlowMemCopy}};

struct Chosen {
  std::string archive;  // empty: nothing to do (the user was told where that is due)
  int kind = 0;
};

// The archive's room to be written again: its selected members' sizes and its own size.
bool RoomToFreshen(const WindowSlot& slot) {
  // The cast makes the sum 64 bits wide: an archive of 3,000,000,000 bytes with 2,000,000,000
  // selected asks for 5,000,000,000 instead of wrapping at 32 bits.
  uint64_t need = static_cast<uint64_t>(ReadArchiveWord(slot.childWindow, WW_ARCHIVE_BYTES)) + SelectedRowBytes(slot.archiveList);
  return RoomFor(need, slot.archiveFile, DirectoryPart(slot.archiveFile, true));
}

HWND Owner() { return activeChild ? activeChild : frameWindow; }

// A ZIP, a ZIP self-extracting program or an ARJ archive, by its name; 3039 for anything else.
Chosen Classified(std::string archive, bool isFile) {
  // A row that is no file is forced to Document, so a directory named "OLD.ZIP" ends at message
  // 3039 instead of being taken for an archive.
  FileKind kind = isFile ? KindOfFile(archive) : FileKind::Document;
  if (kind == FileKind::ZipArchive || kind == FileKind::ZipProgram) return {archive, KIND_ZIP};
  if (kind == FileKind::ArjArchive) return {archive, KIND_ARJ};
  // Passed on, not refused with 3039: Renew hands the kind to RefuseReadOnlyKind before it
  // composes anything.
  if (kind == FileKind::OtherArchive) return {archive, KIND_OTHER};
  ShowStringMessage(Owner(), 3039);
  return {};
}

// The one archive selected in the directory pane.
Chosen SelectedArchive(const WindowSlot& slot) {
  std::vector<int> rows = SelectedRows(slot.directoryList);
  if (rows.size() != 1) {
    // 3045 answers an empty selection, 3041 more than one row.
    ShowStringMessage(activeChild, rows.empty() ? 3045 : 3041);
    return {};
  }
  std::string row = ListRowText(slot.directoryList, rows[0]);
  std::string directory = slot.directory;
  // A root such as "C:\" already ends in the separator; "C:\WORK" needs one before the name.
  if (directory.empty() || directory.back() != '\\') directory += '\\';
  return Classified(directory + std::string(RowStoredName(row)), !IsDirectoryRow(row) && !IsCommentRow(row));
}

// Express mode: the archive the Express archive prompt gives.
Chosen PromptedArchive() {
  std::string archive;
  if (!ExpressArchivePrompt(frameWindow, archive)) return {};
  return Classified(archive, true);
}

Chosen ChooseArchive(const WindowSlot& slot, const Renewal& renewal) {
  // The two differ when the focus is in neither list: Update then takes the window's own archive,
  // Freshen the one selected in the directory pane.
  bool onArchive = renewal.freshen ? slot.focusList == slot.archiveList : slot.focusList != slot.directoryList;
  if (!onArchive) return SelectedArchive(slot);
  if (FieldText(slot.archivePath).empty()) {
    ShowStringMessage(activeChild, 3056);
    return {};
  }
  if (renewal.freshen && !RoomToFreshen(slot)) {
    ShowStringMessage(activeChild, 3005);
    return {};
  }
  // The kind comes from the window's word here, not from the file name as in Classified.
  return {slot.archiveFile, static_cast<int>(ReadArchiveWord(slot.childWindow, WW_KIND))};
}

bool ComposeZip(const Chosen& chosen, const Renewal& renewal, bool encrypted, EngineCommand& command) {
  // Worked out first because the choice of engine depends on it as well as the password step
  // below.
  bool passes = Switches.password || encrypted;
  command = StartEngineCommand(ChooseZipEngine(passes), "pkzip");
  AppendSwitch(command, renewal.zipWord);
  if (!AppendOperand(command, " ", chosen.archive)) return false;
  AppendZipGroup(command, renewal.group);
  AppendZipPathsAndDate(command, ZipStoresPaths());
  AppendSwitch(command, SwitchText(Setting::StoreVolumeLabel, SwitchColumn::ZipAdd));
  if (!AppendAskedPassword(command, passes, " -s") || !AppendZipTempArchive(command)) return false;
  if (command.route == EngineRoute::Internal && UsualQuietRule()) AppendSwitch(command, " -q");
  return true;
}

bool ComposeArj(const Chosen& chosen, const Renewal& renewal, bool encrypted, EngineCommand& command) {
  command = StartEngineCommand(EngineRoute::Dos, "ARJ");
  AppendSwitch(command, renewal.arjWord);
  if (!AppendOperand(command, " ", chosen.archive)) return false;
  if (!AppendArjAddSwitches(command, Switches.pathStorage == PathStorage::None ? " -e" : "")) return false;
  // With the password switch off, an encrypted archive makes Update ask for a password but not
  // Freshen; ComposeZip asks in both cases.
  bool passes = Switches.password || (!renewal.freshen && encrypted);
  return AppendAskedPassword(command, passes, " -g");
}

// Manager mode renews the active window's archive or the one selected in its directory pane;
// Express mode the archive the prompt gives, with no room check and no pane to show it anew.
void Renew(const Renewal& renewal) {
  // Past the next test a null slot can only mean Express mode, and the later checks of slot rely
  // on that.
  WindowSlot* slot = managerMode && activeChild ? SlotOfWindow(activeChild) : nullptr;
  if (managerMode && !slot) return;
  // Both objects must live until Renew returns: PasswordBuffer keeps the typed password only while
  // passwordUse exists.
  ArchiveOperation operation;
  PasswordUse passwordUse;
  if (!operation.granted) return;
  Chosen chosen = slot ? ChooseArchive(*slot, renewal) : PromptedArchive();
  // The empty test comes first, so RefuseReadOnlyKind is not asked about the default kind 0 of an
  // empty choice.
  if (chosen.archive.empty() || RefuseReadOnlyKind(Owner(), chosen.kind)) return;
  // The composed commands name no disk files, so the archiver looks for them in the current
  // directory, which has to be the archive's own.
  EnterDirectoryOf(chosen.archive, false);
  // The window's word tells of its own archive only.
  bool encrypted = slot && chosen.archive == slot->archiveFile && ReadArchiveWord(slot->childWindow, WW_ENCRYPTED) != 0;
  EngineCommand command{};
  // Everything that is not KIND_ZIP is composed for ARJ, so other kinds must have been turned away
  // above.
  if (!(chosen.kind == KIND_ZIP ? ComposeZip(chosen, renewal, encrypted, command)
                                : ComposeArj(chosen, renewal, encrypted, command)))
    return;
  EngineResult result = RunAddCommand(command);
  // Tests ran, not success: a failing archiver may still have changed the disk, so the panes are
  // shown anew then too.
  if (!result.ran || !slot) return;
  // The slot points into WindowTable, so the distance from its start is the index: the third slot
  // gives 2.
  int index = static_cast<int>(slot - WindowTable.data());
  if (slot->focusList == slot->archiveList) RefreshArchiveWindow(index);
  RefreshDirectoryPane(index);
}

}  // namespace

// The window passed in is ignored; Renew works from activeChild and frameWindow.
void FreshenArchive(HWND) { Renew(kFreshen); }

void UpdateArchive(HWND) { Renew(kUpdate); }
