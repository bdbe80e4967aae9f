/*
 * Builds the callback sets through which a catalogue reader delivers its rows, headers, totals and
 * error reports to a list box or an open file. The callbacks capture window handles, not slots or
 * data blocks, and look those up when they are called. A second pair of functions moves the
 * process to the program's drive before a read and back afterwards; the value returned by the
 * first must be handed to the second.
 */
#include "kx52/catalogue/window_sinks.h"

#include <strings.h>

#include <array>
#include <cctype>
#include <string>

#include "kx52/core/messages.h"
#include "kx52/core/texts.h"
#include "kx52/core/window_words.h"
#include "platform/dos.h"
#include "platform/kernel.h"
#include "platform/user.h"

namespace {

// An icon of 0 stands for the exclamation mark.
void Report(HWND owner, int stringId, std::string_view argument, unsigned boxIcon) {
  std::string text = StringMessage(stringId, argument);
  ShowMessage(owner, text.c_str(), kTextCaption, MB_OK | (boxIcon ? boxIcon : MB_ICONEXCLAMATION));
}

// Installs the three row callbacks common to both kinds of list. Rows arrive as views without a
// guaranteed terminating zero, so each is copied into a string before its pointer goes into a
// message.
void AddListItems(CatalogueSink& sink, HWND list) {
  sink.addRow = [list](std::string_view row) {
    std::string text(row);
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  };
  sink.insertFirstRow = [list](std::string_view row) {
    std::string text(row);
    // LB_INSERTSTRING at index 0 puts the row on top even in a sorted list, where LB_ADDSTRING
    // would sort it in.
    SendMessage(list, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  };
  sink.clearRows = [list] { SendMessage(list, LB_RESETCONTENT, 0, 0); };
}

// The drive letter of a DOS path, upper case; 0 without one.
char DriveOf(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' ? static_cast<char>(std::toupper(static_cast<unsigned char>(path[0]))) : 0;
}

void EnterRememberedDirectory(HWND archiveWindow, char letter) {
  const WindowSlot* slot = archiveWindow ? SlotOfWindow(archiveWindow) : nullptr;
  if (!slot) return;
  // Copied so that _chdir gets a zero-terminated path; with nothing remembered, the drive keeps
  // its current directory.
  std::string remembered(DriveDirectory(*slot, letter));
  if (!remembered.empty()) _chdir(remembered.c_str());
}

}  // namespace

bool IsArchivePane(HWND list) {
  std::array<char, 32> name{};
  GetClassName(list, name.data(), static_cast<int>(name.size()));
  return strcasecmp(name.data(), "kxlistbox") == 0;
}

CatalogueSink ArchivePaneSink(HWND list) {
  CatalogueSink sink;
  sink.kind = SinkKind::ArchivePane;
  AddListItems(sink, list);
  HWND window = GetParent(list);
  sink.setPaneHeader = [window](std::string_view text) {
    WindowSlot* slot = SlotOfWindow(window);
    if (!slot || !slot->archiveHeader) return;
    std::string t(text);
    SetWindowText(slot->archiveHeader, t.c_str());
  };
  sink.setInfoHeaders = [window](std::string_view first, std::string_view second) {
    HGLOBAL block = static_cast<HGLOBAL>(ReadArchiveWord(window, WW_INFO));
    // The size is checked before the block is treated as an ArchiveInfo, so a smaller block is not
    // written past its end.
    if (!block || GlobalSize(block) < sizeof(ArchiveInfo)) return;
    if (auto* info = static_cast<ArchiveInfo*>(GlobalLock(block))) {
      SetField(info->headerText, first);
      SetField(info->headerSecond, second);
      GlobalUnlock(block);
    }
  };
  sink.setTotals = [window](const CatalogueTotals& t) {
    WriteArchiveWord(window, WW_UNPACKED_BYTES, t.unpackedBytes);
    WriteArchiveWord(window, WW_ARCHIVE_BYTES, t.archiveBytes);
    WriteArchiveWord(window, WW_MEMBER_COUNT, t.memberCount);
    WriteArchiveWord(window, WW_PACKED_BYTES, t.packedBytes);
    WriteArchiveWord(window, WW_ENCRYPTED, t.encrypted ? 1 : 0);
  };
  sink.zeroMemberCount = [window] { WriteArchiveWord(window, WW_MEMBER_COUNT, 0); };
  sink.report = [window](int id, std::string_view argument, unsigned icon) { Report(window, id, argument, icon); };
  return sink;
}

CatalogueSink DialogListSink(HWND list) {
  CatalogueSink sink;
  sink.kind = SinkKind::DialogList;
  AddListItems(sink, list);
  HWND dialog = GetParent(list);
  sink.report = [dialog](int id, std::string_view argument, unsigned icon) { Report(dialog, id, argument, icon); };
  return sink;
}

CatalogueSink ListSink(HWND list) { return IsArchivePane(list) ? ArchivePaneSink(list) : DialogListSink(list); }

CatalogueSink ListingFileSink(HFILE file, bool* writeFailed) {
  CatalogueSink sink = OutputFileSink([file, writeFailed](std::string_view text) {
    // The flag is only ever set, so one failed write stays visible after later ones succeed. The
    // caller clears it before the read.
    if (_lwrite(file, text.data(), static_cast<UINT>(text.size())) != text.size() && writeFailed)
      *writeFailed = true;
  });
  sink.report = [](int id, std::string_view argument, unsigned icon) { Report(activeChild, id, argument, icon); };
  return sink;
}

int EnterProgramDrive(HWND archiveWindow) {
  char letter = DriveOf(FieldText(Paths.programDirectory));
  int previous = _getdrive();
  // _getdrive counts from 1 for A, so 'C' - 'A' + 1 is 3. A program path without a drive letter
  // also leaves the drive alone.
  if (!letter || letter - 'A' + 1 == previous) return 0;
  if (_chdrive(letter - 'A' + 1) != 0) return 0;
  EnterRememberedDirectory(archiveWindow, letter);
  return previous;
}

void LeaveProgramDrive(HWND archiveWindow, int previousDrive) {
  if (previousDrive <= 0) return;
  _chdrive(previousDrive);
  // The reverse mapping: drive 3 gives 'A' + 3 - 1, which is 'C'. The drive is changed first, then
  // the directory remembered for it is entered.
  EnterRememberedDirectory(archiveWindow, static_cast<char>('A' + previousDrive - 1));
}
