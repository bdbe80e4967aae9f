#include "kx52/drivers/test_archive.h"

#include <string>

#include "kx52/catalogue/zip_reader.h"
#include "kx52/core/file_mask.h"
#include "kx52/core/messages.h"
#include "kx52/core/paths.h"
#include "kx52/core/records.h"
#include "kx52/core/texts.h"
#include "kx52/core/window_words.h"
#include "kx52/drivers/engine_invocation.h"
#include "kx52/drivers/other_archive.h"
#include "kx52/drivers/other_commands.h"
#include "kx52/drivers/password_dialog.h"
#include "kx52/drivers/switch_settings.h"
#include "kx52/express/archive_prompt.h"
#include "kx52/express/express_builders.h"
#include "kx52/windows/archive_refresh.h"
#include "kx52/windows/list_control.h"
#include "platform/user.h"

namespace {

constexpr int kMostLookedAt = 3;

struct TestTarget {
  std::string archive;  // empty: nothing to test (a message was shown where one is due)
  int kind = 0;
  bool chosenOnDisk = false;  // a file of the directory pane, not the window's archive
};

// The first selected row of the directory pane, as an archive of a kind the test knows.
TestTarget SelectedArchive(const WindowSlot& slot) {
  int rows[kMostLookedAt] = {};
  if (SendMessage(slot.directoryList, LB_GETSELITEMS, kMostLookedAt, reinterpret_cast<LPARAM>(rows)) <= 0) {
    ShowStringMessage(activeChild, 3014);
    return {};
  }
  std::string row = ListRowText(slot.directoryList, rows[0]);
  std::string name = row.substr(0, row.find('\t'));
  std::string archive(FieldText(slot.directory));
  if (archive.empty() || archive.back() != '\\') archive += '\\';
  archive += name;
  int kind = 0;
  if (MatchFileMask(name.c_str(), "*.ARJ")) kind = KIND_ARJ;
  else if (MatchFileMask(name.c_str(), "*.ZIP") || (MatchFileMask(name.c_str(), "*.EXE") && FileHoldsZip(archive)))
    kind = KIND_ZIP;
  else if (IsOtherArchiveName(name))
    kind = KIND_OTHER;
  if (!kind) {
    ShowStringMessage(activeChild, 3039);
    return {};
  }
  return {archive, kind, true};
}

// A password is passed to ARJ when `password` is on, and to PKUNZIP for an archive of the
// directory pane when extract_with_password is on.
bool PassesPassword(const TestTarget& target) {
  return target.kind == KIND_ZIP ? target.chosenOnDisk && Switches.extractWithPassword : Switches.password;
}

// The command of each kind: PKUNZIP or the internal unzip engine with " -t", or ARJ's T command.
bool ComposeTest(const TestTarget& target, bool passes, EngineCommand& command) {
  if (target.kind == KIND_ZIP) {
    command = StartEngineCommand(ChooseZipEngine(passes), "pkunzip");
    AppendSwitch(command, " -t");
    if (!AppendOperand(command, " ", target.archive)) return false;
    if (command.route == EngineRoute::Dos && !Switches.oldPkzip)
      for (Setting s : {Setting::ZipDpmi, Setting::Use32BitIns, Setting::EmsUsage, Setting::XmsUsage})
        AppendSwitch(command, SwitchText(s, SwitchColumn::ZipExtract));
    if (passes && !AppendPassword(command, " -s", PasswordBuffer)) return false;
    if (command.route == EngineRoute::Internal && UsualQuietRule()) AppendSwitch(command, " -q");
    return true;
  }
  command = StartEngineCommand(EngineRoute::Dos, "ARJ");
  AppendSwitch(command, " T");
  if (!AppendOperand(command, " ", target.archive)) return false;
  AppendSwitch(command, SwitchText(Setting::MultiVolumeSupport, SwitchColumn::Arj));
  if (!AppendOperand(command, " -w", std::string(FieldText(Paths.tempDirectory)) + "\\")) return false;
  return !passes || AppendPassword(command, " -g", PasswordBuffer);
}

// Express mode: the archive the Express archive prompt gives.
TestTarget PromptedArchive() {
  std::string archive;
  if (!ExpressArchivePrompt(frameWindow, archive)) return {};
  int kind = CheckedArchiveKind(frameWindow, archive);
  return kind ? TestTarget{archive, kind, true} : TestTarget{};
}

}  // namespace

void TestArchive(HWND) {
  WindowSlot* slot = activeChild && managerMode ? SlotOfWindow(activeChild) : nullptr;
  if (managerMode && !slot) return;
  ArchiveOperation operation;
  if (!operation.granted) return;
  TestTarget target;
  if (!slot) {
    target = PromptedArchive();
  } else if (slot->focusList == slot->directoryList) {
    target = SelectedArchive(*slot);
  } else if (slot->archivePath[0]) {
    target = {std::string(FieldText(slot->archiveFile)), static_cast<int>(ReadArchiveWord(activeChild, WW_KIND))};
  } else {
    ShowStringMessage(activeChild, 3056);
  }
  if (target.archive.empty()) return;
  if (target.kind == KIND_OTHER) {
    TestOtherArchiveCommand(activeChild, target.archive);
    return;
  }
  EnterDirectoryOf(target.archive, false);
  bool passes = PassesPassword(target);
  PasswordUse passwordUse;
  if (passes && !PasswordDialog(activeChild)) return;
  EngineCommand command{};
  bool composed = ComposeTest(target, passes, command);
  ClearPasswordBuffer();
  if (!composed) return;
  // The test is shown at work, and its window waits for the user where the archiver asks one.
  EngineResult result = RunEngine(command, "KXDLL2.DLL", "unzip", DosRunOptions{});
  WipeText(command.text);
  if (result.ran && result.status != -1) {
    std::string text = WithArgument(result.succeeded ? kTextTestPassed : kTextTestFailed, target.archive);
    ShowMessage(activeChild, text.c_str(), kTextCaption, result.succeeded ? MB_ICONINFORMATION : MB_ICONEXCLAMATION);
  }
  if (slot) RefreshArchiveWindow(static_cast<int>(slot - WindowTable.data()));
}
