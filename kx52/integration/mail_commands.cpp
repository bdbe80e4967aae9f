/*
 * Runs each mail command through an entry point looked up by name in the messaging library, and
 * gives up when the entry is null. Log On fills MailSession, which the later calls pass on. A find
 * writes a message identifier into found; Read and Delete act on that identifier, and Find Next
 * continues from it. Apart from Send, a command that succeeds applies a table of menu changes, and
 * so does a failed find, so the menu leads the user from log on to find, read and delete.
 */
#include "kx52/integration/mail_commands.h"

#include <array>
#include <string>

#include "kx52/core/frame.h"
#include "kx52/core/records.h"
#include "kx52/core/window_words.h"
#include "kx52/integration/mapi_library.h"
#include "mapi/simple_mapi.h"
#include "platform/kernel.h"
#include "platform/user.h"

namespace {

struct MenuChange {
  UINT command;
  bool enabled;
};
constexpr MenuChange kAfterLogOn[] = {
    {kMailLogOn, false}, {kMailLogOff, true}, {kMailSend, true}, {kMailFindFirst, true}, {kMailFindNext, false}};
constexpr MenuChange kAfterLogOff[] = {{kMailLogOn, true},      {kMailLogOff, false},   {kMailSend, false},
                                       {kMailFindFirst, false}, {kMailFindNext, false}, {kMailRead, false},
                                       {kMailDelete, false}};
constexpr MenuChange kAfterFind[] = {{kMailFindNext, true}, {kMailRead, true}};
constexpr MenuChange kAfterFailedFind[] = {{kMailRead, false}, {kMailDelete, false}};
constexpr MenuChange kAfterRead[] = {{kMailDelete, true}};
constexpr MenuChange kAfterDelete[] = {{kMailRead, false}, {kMailDelete, false}};

constexpr const char* kMailClientClass = "MS Mail Appframe";
constexpr const char* kMailClient = "MSMAIL.EXE";

// Long identifiers are asked for, so that no identifier is ever cut to fit.
using Identifier = std::array<char, kMapiLongIdSize>;
Identifier seed{}, found{};
// Set by Find First and used up by the next find that has an entry point, which then starts from
// an empty seed.
bool findFirst = false;

template <size_t N>
void Apply(HWND frame, const MenuChange (&changes)[N]) {
  HMENU menu = Frame.managerMenu ? Frame.managerMenu : GetMenu(frame);
  for (const MenuChange& change : changes)
    EnableMenuItem(menu, change.command, change.enabled ? MF_ENABLED : MF_GRAYED);
  DrawMenuBar(frame);
}

}  // namespace

void LogOnToMailCommand(HWND frame) {
  auto logOn = MapiEntryOf<MapiLogonProc>("MAPILogon");
  // The session goes into a local first, so a failed or cancelled log-on leaves MailSession and
  // the menu untouched.
  LHANDLE session = 0;
  if (!logOn || logOn(frame, nullptr, nullptr, MAPI_LOGON_UI, 0, &session) != SUCCESS_SUCCESS) return;
  MailSession = session;
  Apply(frame, kAfterLogOn);
}

void LogOffMailCommand(HWND frame) {
  auto logOff = MapiEntryOf<MapiLogoffProc>("MAPILogoff");
  if (!logOff || logOff(MailSession, frame, 0, 0) != SUCCESS_SUCCESS) return;
  // Cleared only once the library has accepted the log-off; after a failure the session and the
  // menu stay as they were.
  MailSession = 0;
  Apply(frame, kAfterLogOff);
}

void SendMailCommand(HWND frame) {
  auto send = MapiEntryOf<MapiSendMailProc>("MAPISendMail");
  if (!send) return;
  // The active window's archive goes with the message; the mail system's compose window asks for
  // the rest.
  MapiMessage message{};
  MapiFileDesc file{};
  std::string path, name;
  if (const WindowSlot* slot = activeChild ? SlotOfWindow(activeChild) : nullptr; slot && !slot->archiveFile.empty()) {
    path = slot->archiveFile;
    // "C:\ARC\A.ZIP" has its last separator at 6, so the name is "A.ZIP". Without a separator npos
    // + 1 wraps to 0 and the whole path is the name.
    name = path.substr(path.find_last_of("\\/") + 1);
    file.nPosition = static_cast<unsigned long>(-1);
    // The descriptor holds bare pointers, so path, name and file are declared outside this block
    // to outlive it until the send call.
    file.lpszPathName = path.data();
    file.lpszFileName = name.data();
    message.nFileCount = 1;
    message.lpFiles = &file;
  }
  send(MailSession, frame, &message, MAPI_DIALOG, 0);
}

void FindFirstMailCommand(HWND frame) {
  findFirst = true;
  FindNextMailCommand(frame);
}

void FindNextMailCommand(HWND frame) {
  auto findNext = MapiEntryOf<MapiFindNextProc>("MAPIFindNext");
  if (!findNext) return;
  if (findFirst) {
    findFirst = false;
    seed[0] = 0;
  } else {
    // The identifier found last becomes the seed, so the search goes on after that message.
    seed = found;
  }
  if (findNext(MailSession, frame, nullptr, seed.data(), MAPI_LONG_MSGID, 0, found.data()) == SUCCESS_SUCCESS)
    Apply(frame, kAfterFind);
  else
    Apply(frame, kAfterFailedFind);
}

void ReadMailCommand(HWND frame) {
  auto read = MapiEntryOf<MapiReadMailProc>("MAPIReadMail");
  auto freeBuffer = MapiEntryOf<MapiFreeBufferProc>("MAPIFreeBuffer");
  MapiMessage* message = nullptr;
  if (!read || !freeBuffer || read(MailSession, frame, found.data(), 0, 0, &message) != SUCCESS_SUCCESS) {
    MessageBeep(MB_ICONEXCLAMATION);
    return;
  }
  // Nothing here uses the contents: only the success of the read counts, and the buffer the
  // library allocated goes straight back to it.
  freeBuffer(message);
  Apply(frame, kAfterRead);
  if (HWND client = FindWindow(kMailClientClass, nullptr))
    ShowWindow(client, SW_SHOWNORMAL);
  else
    WinExec(kMailClient, SW_SHOWNORMAL);
}

void DeleteMailCommand(HWND frame) {
  auto remove = MapiEntryOf<MapiDeleteMailProc>("MAPIDeleteMail");
  if (!remove || remove(MailSession, frame, found.data(), 0, 0) != SUCCESS_SUCCESS) return;
  Apply(frame, kAfterDelete);
}

const char* FoundMailIdentifier() { return found.data(); }
