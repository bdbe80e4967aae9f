// MAPI.DLL: Simple MAPI over a local Maildir, sending through a sendmail-compatible command.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "mapi/desktop_mail.h"
#include "mapi/dialogs.h"
#include "mapi/mail_settings.h"
#include "mapi/maildir.h"
#include "mapi/message_reader.h"
#include "mapi/send_command.h"
#include "mapi/simple_mapi.h"
#include "mapi/texts.h"
#include "platform/dos.h"

// C linkage keeps the exported names unmangled, so that callers can find them by name. The
// visibility attribute exports them even when the library is built with hidden symbols.
#define MAPI_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

namespace fs = std::filesystem;

// Sessions are numbered above 16 bits, so that a caller that cuts a handle is told so.
constexpr LHANDLE kFirstSession = 0x5E550001;
// A message larger than this is not read into memory.
constexpr off_t kLargestMessage = off_t(256) << 20;

// The settings are copied at logon, so a later change to the stored settings does not reach a
// session that is already open.
struct Session {
  mailsettings::Settings settings;
};
std::map<LHANDLE, Session> sessions;
LHANDLE nextSession = kFirstSession;

// A message handed out by MAPIReadMail, with everything its pointers reach; freed by MAPIFreeBuffer.
struct ReadBlock {
  // The C records point into the strings and vectors beside them, so a filled block must not be
  // copied or moved. It lives behind a unique_ptr for that reason.
  MapiMessage message{};
  std::string subject, text, date;
  std::vector<std::string> names, addresses, paths, fileNames;
  std::string folder;  // of the saved attachments; removed again when the read fails
  std::vector<MapiRecipDesc> recipients;
  MapiRecipDesc originator{};
  std::vector<MapiFileDesc> files;
};
// Keyed by the address of the block's message, which is the pointer the caller holds and later
// hands back.
std::map<void*, std::unique_ptr<ReadBlock>> buffers;

// Null for an unknown handle. The pointer goes into the map and holds until that session is
// erased.
Session* SessionOf(LHANDLE handle) {
  auto it = sessions.find(handle);
  return it == sessions.end() ? nullptr : &it->second;
}

HWND Owner(uintptr_t uiParam) { return static_cast<HWND>(uiParam); }

// A file path as a caller gives it: a host path, or a DOS path of the platform's drives.
bool HostPathOf(const char* path, std::string& host) {
  // Null and empty paths fail. A leading slash marks a host path, which passes unchanged; the rest
  // is translated as a DOS path.
  if (!path || !*path) return false;
  if (path[0] == '/') {
    host = path;
    return true;
  }
  return DosPathToHost(path, host);
}

// The message as it goes out; on a failure `problem` names the recipient or file at fault.
unsigned long OutgoingOf(const MapiMessage* message, const mailsettings::Settings& settings, mailtext::Outgoing& mail,
                         std::string& problem) {
  mail.from = settings.from;
  // No message at all is allowed and leaves a mail with just the sender, which the compose dialog
  // can fill in.
  if (!message) return SUCCESS_SUCCESS;
  if ((message->nRecipCount && !message->lpRecips) || (message->nFileCount && !message->lpFiles)) return MAPI_E_FAILURE;
  if (message->lpszSubject) mail.subject = message->lpszSubject;
  if (message->lpszNoteText) mail.text = message->lpszNoteText;
  for (unsigned long i = 0; i < message->nRecipCount; ++i) {
    const MapiRecipDesc& recipient = message->lpRecips[i];
    // A recipient with only a name has that name taken as the address, and the display name stays
    // empty. With both fields given, each keeps its own role.
    const char* given = recipient.lpszAddress ? recipient.lpszAddress : recipient.lpszName;
    mailtext::Address address{recipient.lpszName && recipient.lpszAddress ? recipient.lpszName : "",
                              mailtext::PlainAddress(given ? given : "")};
    if (address.address.empty()) {
      problem = given ? given : "";
      return MAPI_E_UNKNOWN_RECIPIENT;
    }
    switch (recipient.ulRecipClass) {
      // An originator in the recipient list is accepted but not used, since the sender comes from
      // the settings. Its address has already been checked above, so an unusable one still fails
      // the call.
      case MAPI_ORIG:
        break;
      case MAPI_TO:
        mail.to.push_back(address);
        break;
      case MAPI_CC:
        mail.cc.push_back(address);
        break;
      case MAPI_BCC:
        mail.bcc.push_back(address);
        break;
      default:
        return MAPI_E_BAD_RECIPTYPE;
    }
  }
  for (unsigned long i = 0; i < message->nFileCount; ++i) {
    const MapiFileDesc& file = message->lpFiles[i];
    std::string host;
    struct stat info {};
    // stat follows links, so a link to a regular file can be attached, while a folder or a device
    // cannot.
    if (!HostPathOf(file.lpszPathName, host) || stat(host.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
      problem = file.lpszPathName ? file.lpszPathName : "";
      return MAPI_E_ATTACHMENT_NOT_FOUND;
    }
    // A null or empty display name falls back to the last part of the host path.
    mail.files.push_back(
        {host, file.lpszFileName && *file.lpszFileName ? file.lpszFileName : fs::path(host).filename().string()});
  }
  return SUCCESS_SUCCESS;
}

unsigned long Send(HWND owner, mailtext::Outgoing& mail, const mailsettings::Settings& settings, MapiFlags flags) {
  std::string error;
  // The desktop's program is used only when the caller asks for a dialog, the settings choose it
  // and it can compose. Otherwise a dialog request falls through to the library's own compose
  // window.
  if ((flags & MAPI_DIALOG) && settings.compose == mailsettings::kComposeOnDesktop && desktopmail::CanCompose()) {
    if (desktopmail::Compose(mail, error)) return SUCCESS_SUCCESS;
    maildialogs::Tell(owner, mailtexts::kNotSent, error);
    return MAPI_E_FAILURE;
  }
  if (flags & MAPI_DIALOG) return maildialogs::Compose(owner, mail, settings) ? SUCCESS_SUCCESS : MAPI_USER_ABORT;
  // Recipients are required only here, because a dialog lets the user add them.
  if (mail.to.empty() && mail.cc.empty() && mail.bcc.empty()) return MAPI_E_INVALID_RECIPS;
  return mailcommand::SendMail(mail, settings.sendCommand, error) ? SUCCESS_SUCCESS : MAPI_E_FAILURE;
}

bool ReadWhole(const std::string& path, std::string& bytes, unsigned long& failure) {
  // O_NOFOLLOW makes the open fail if the last part of the path has become a link since the
  // listing. The size is then taken from the open descriptor, so the file measured is the file
  // read.
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  struct stat info {};
  if (fd < 0 || fstat(fd, &info) != 0) {
    if (fd >= 0) close(fd);
    failure = MAPI_E_INVALID_MESSAGE;
    return false;
  }
  // The limit is 256 << 20, or 268435456 bytes. A file of exactly that size is still read.
  if (info.st_size > kLargestMessage) {
    close(fd);
    failure = MAPI_E_TEXT_TOO_LARGE;
    return false;
  }
  bytes.resize(static_cast<size_t>(info.st_size));
  size_t filled = 0;
  // read may deliver less than asked, so the loop goes on until the buffer is full or the data
  // ends. An interrupted call is repeated.
  while (filled < bytes.size()) {
    ssize_t got = read(fd, bytes.data() + filled, bytes.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    filled += static_cast<size_t>(got);
  }
  close(fd);
  // A file that shrank after fstat would otherwise leave zero bytes at the end of the text.
  bytes.resize(filled);
  return true;
}

// The date is the file's modification time in local time, not the message's Date header. It is
// empty when the file cannot be found.
std::string DateOf(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return {};
  std::tm local{};
  localtime_r(&info.st_mtime, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y/%m/%d %H:%M", &local);
  return text;
}

// A file name of an attachment that stays inside its folder.
std::string SafeName(const std::string& name, size_t index) {
  // For index 0, "../../.profile" becomes "1-profile" and ".." becomes "1-attachment"; for index
  // 1, "a\b.txt" becomes "2-a_b.txt". The leading number keeps two attachments of the same name
  // apart.
  std::string safe = fs::path(name).filename().string();
  for (char& c : safe)
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) c = '_';
  while (!safe.empty() && safe[0] == '.') safe.erase(0, 1);
  if (safe.empty()) safe = "attachment";
  return std::to_string(index + 1) + "-" + safe;
}

// Writes the attachments into a new private folder; the caller owns the files.
bool SaveFiles(const mailtext::Incoming& in, ReadBlock& block) {
  // Without attachments no folder is made, and block.folder stays empty.
  if (in.files.empty()) return true;
  std::string folder = (fs::temp_directory_path() / "kxmail-XXXXXX").string();
  // mkdtemp replaces the X's in place and creates the folder for its owner alone.
  if (!mkdtemp(folder.data())) return false;
  // Recorded before the first file is written, so that Abandon can also remove a half-filled
  // folder.
  block.folder = folder;
  for (size_t i = 0; i < in.files.size(); ++i) {
    std::string path = folder + "/" + SafeName(in.files[i].name, i);
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const std::string& bytes = in.files[i].bytes;
    bool ok = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    // close stands first in the condition so that it runs even after a failed write. Its own
    // result counts too, since some write errors show up only there.
    ok = close(fd) == 0 && ok;
    if (!ok) return false;
    // Both lists grow together, and only after a file is complete. PointAtFiles relies on equal
    // indexes in them.
    block.paths.push_back(path);
    block.fileNames.push_back(in.files[i].name);
  }
  return true;
}

// A read that fails leaves no saved files behind.
unsigned long Abandon(const ReadBlock& block, unsigned long failure) {
  // The failure code is passed through so that a caller can clean up and return in one statement.
  // Errors while removing are ignored in favour of the original failure.
  std::error_code code;
  if (!block.folder.empty()) fs::remove_all(block.folder, code);
  return failure;
}

std::unique_ptr<ReadBlock> BlockOf(const mailtext::Incoming& in, bool unread, const std::string& date) {
  auto block = std::make_unique<ReadBlock>();
  block->subject = in.subject;
  block->text = in.text;
  block->date = date;
  // Names and addresses first, then the records that point into them, so that no pointer moves.
  std::vector<std::pair<unsigned long, const mailtext::Address*>> people{{MAPI_ORIG, &in.from}};
  for (const mailtext::Address& a : in.to) people.push_back({MAPI_TO, &a});
  for (const mailtext::Address& a : in.cc) people.push_back({MAPI_CC, &a});
  // The sender is first in the list, so index 0 is the originator below. A person without a name
  // is shown by address.
  for (const auto& [kind, address] : people) {
    block->names.push_back(address->name.empty() ? address->address : address->name);
    block->addresses.push_back("SMTP:" + address->address);
  }
  // From here on names and addresses must not grow. A short string keeps its characters inside the
  // string object itself, so a vector that reallocates would leave the data() pointers dangling.
  for (size_t i = 0; i < people.size(); ++i) {
    MapiRecipDesc record{0, people[i].first, block->names[i].data(), block->addresses[i].data(), 0, nullptr};
    if (i == 0)
      block->originator = record;
    else
      block->recipients.push_back(record);
  }
  MapiMessage& m = block->message;
  m.lpszSubject = block->subject.data();
  m.lpszNoteText = block->text.data();
  m.lpszDateReceived = block->date.data();
  m.flFlags = unread ? MAPI_UNREAD : 0;
  m.lpOriginator = &block->originator;
  // The originator has its own record and is not counted among the recipients.
  m.nRecipCount = static_cast<unsigned long>(block->recipients.size());
  m.lpRecips = block->recipients.empty() ? nullptr : block->recipients.data();
  return block;
}

// Call this once SaveFiles is done with the block, because the records point into paths and
// fileNames. When nothing was saved, the message gets a count of 0 and a null list.
void PointAtFiles(ReadBlock& block) {
  for (size_t i = 0; i < block.paths.size(); ++i)
    block.files.push_back(
        {0, 0, static_cast<unsigned long>(-1), block.paths[i].data(), block.fileNames[i].data(), nullptr});
  block.message.nFileCount = static_cast<unsigned long>(block.files.size());
  block.message.lpFiles = block.files.empty() ? nullptr : block.files.data();
}

}  // namespace

MAPI_EXPORT unsigned long MAPILogon(uintptr_t uiParam, const char*, const char*, MapiFlags flags, unsigned long,
                                    LHANDLE* session) {
  if (!session) return MAPI_E_FAILURE;
  mailsettings::Settings settings = mailsettings::Read();
  // The configured store is tried first. If it is no Maildir, the sign-in dialog is shown when the
  // caller allows one; without a dialog the default Maildir is tried.
  if (!maildir::IsMaildir(settings.maildir)) {
    if (flags & MAPI_LOGON_UI) {
      if (!maildialogs::SignIn(Owner(uiParam), settings)) return MAPI_USER_ABORT;
      // What the user entered has to be stored before the session opens; when that fails, no
      // session is made.
      if (!mailsettings::Write(settings)) return MAPI_E_FAILURE;
    } else if (maildir::IsMaildir(mailsettings::DefaultMaildir())) {
      // The default folder serves this session only and is not written to the settings.
      settings.maildir = mailsettings::DefaultMaildir();
    } else {
      return MAPI_E_LOGIN_FAILURE;
    }
  }
  *session = nextSession++;
  sessions[*session] = Session{settings};
  return SUCCESS_SUCCESS;
}

MAPI_EXPORT unsigned long MAPILogoff(LHANDLE session, uintptr_t, MapiFlags, unsigned long) {
  // Only the session goes. Messages already handed out stay valid until MAPIFreeBuffer, because
  // buffers are not tied to a session.
  return sessions.erase(session) ? SUCCESS_SUCCESS : MAPI_E_INVALID_SESSION;
}

MAPI_EXPORT unsigned long MAPISendMail(LHANDLE session, uintptr_t uiParam, MapiMessage* message, MapiFlags flags,
                                       unsigned long) {
  // Session 0 sends with the settings as they stand, as Simple MAPI allows.
  Session* open = SessionOf(session);
  // A handle other than 0 has to be known. Zero passes with no session, and the settings are then
  // read afresh.
  if (session && !open) return MAPI_E_INVALID_SESSION;
  const mailsettings::Settings settings = open ? open->settings : mailsettings::Read();
  mailtext::Outgoing mail;
  std::string problem;
  // Any nonzero code counts as a failure here, which works because SUCCESS_SUCCESS is 0.
  if (unsigned long result = OutgoingOf(message, settings, mail, problem)) {
    // With the dialog flag the library speaks to the user, who would otherwise see nothing happen.
    if ((flags & MAPI_DIALOG) && result == MAPI_E_ATTACHMENT_NOT_FOUND)
      maildialogs::Tell(Owner(uiParam), mailtexts::kFileNotFound, problem);
    if ((flags & MAPI_DIALOG) && result == MAPI_E_UNKNOWN_RECIPIENT)
      maildialogs::Tell(Owner(uiParam), mailtexts::kBadAddress, problem);
    return result;
  }
  return Send(Owner(uiParam), mail, settings, flags);
}

MAPI_EXPORT unsigned long MAPISendDocuments(uintptr_t uiParam, const char* delimiters, const char* paths,
                                            const char* names, unsigned long) {
  // Each character of the delimiter string separates by itself. With the default,
  // "C:\A.TXT;;C:\B.TXT" gives two paths, as empty pieces are dropped.
  const std::string cut = delimiters && *delimiters ? delimiters : ";";
  auto split = [&cut](const char* list) {
    std::vector<std::string> parts;
    std::string text = list ? list : "";
    for (size_t start = 0; start <= text.size();) {
      size_t end = text.find_first_of(cut, start);
      if (end == std::string::npos) end = text.size();
      if (end > start) parts.push_back(text.substr(start, end - start));
      start = end + 1;
    }
    return parts;
  };
  std::vector<std::string> pathList = split(paths), nameList = split(names);
  std::vector<MapiFileDesc> files;
  // The records borrow the characters of both lists, which are complete by now and outlive the
  // send call below. A path with no matching name gets null, and OutgoingOf then uses the file's
  // own name.
  for (size_t i = 0; i < pathList.size(); ++i)
    files.push_back({0, 0, 0, pathList[i].data(), i < nameList.size() ? nameList[i].data() : nullptr, nullptr});
  MapiMessage message{};
  message.nFileCount = static_cast<unsigned long>(files.size());
  message.lpFiles = files.empty() ? nullptr : files.data();
  // No recipients are known here, so the dialog flag is always set. An empty path list still opens
  // an empty message.
  return MAPISendMail(0, uiParam, &message, MAPI_DIALOG, 0);
}

MAPI_EXPORT unsigned long MAPIFindNext(LHANDLE session, uintptr_t, const char* messageType, const char* seedId,
                                       MapiFlags flags, unsigned long, char* foundId) {
  Session* open = SessionOf(session);
  if (!open) return MAPI_E_INVALID_SESSION;
  if (!foundId) return MAPI_E_FAILURE;
  // The store holds interpersonal mail only.
  if (messageType && *messageType && std::strncmp(messageType, "IPM", 3) != 0) return MAPI_E_NO_MESSAGES;
  const size_t room = (flags & MAPI_LONG_MSGID) ? kMapiLongIdSize : kMapiShortIdSize;
  std::string seed = seedId ? seedId : "";
  // An identifier is never cut to fit: a message whose identifier does not fit is passed over.
  while (std::optional<maildir::Message> next = maildir::Next(open->settings.maildir, seed, flags & MAPI_UNREAD_ONLY)) {
    // The strict comparison leaves room for the terminating zero that memcpy copies along.
    if (next->unique.size() < room) {
      std::memcpy(foundId, next->unique.c_str(), next->unique.size() + 1);
      return SUCCESS_SUCCESS;
    }
    // Moving the seed past the skipped message makes the loop advance, since Next returns only
    // what comes after it.
    seed = next->unique;
  }
  return MAPI_E_NO_MESSAGES;
}

// Runs in a fixed order: find, read, parse, save attachments, mark as seen, and only then hand out
// the result. On a failure *message is left untouched and the caller has nothing to free.
MAPI_EXPORT unsigned long MAPIReadMail(LHANDLE session, uintptr_t, const char* messageId, MapiFlags flags,
                                       unsigned long, MapiMessage** message) {
  Session* open = SessionOf(session);
  if (!open) return MAPI_E_INVALID_SESSION;
  if (!message || !messageId) return MAPI_E_FAILURE;
  std::optional<maildir::Message> found = maildir::Find(open->settings.maildir, messageId);
  if (!found) return MAPI_E_INVALID_MESSAGE;
  std::string raw;
  unsigned long failure = SUCCESS_SUCCESS;
  if (!ReadWhole(found->path, raw, failure)) return failure;
  const bool envelopeOnly = flags & MAPI_ENVELOPE_ONLY;
  mailtext::Incoming in = mailtext::ParseMessage(raw, envelopeOnly);
  // The unread flag and the date are taken before MarkSeen, which may rename the file and make
  // found->path stale. The caller thus sees the state from before this read.
  std::unique_ptr<ReadBlock> block = BlockOf(in, !found->seen, DateOf(found->path));
  if (!envelopeOnly && !(flags & MAPI_SUPPRESS_ATTACH) && !SaveFiles(in, *block))
    return Abandon(*block, MAPI_E_ATTACHMENT_WRITE_FAILURE);
  PointAtFiles(*block);
  // Marking comes after saving, so a message whose attachments could not be written stays unread.
  // Envelope-only and peek reads leave the flag alone.
  if (!envelopeOnly && !(flags & MAPI_PEEK) && !maildir::MarkSeen(open->settings.maildir, messageId))
    return Abandon(*block, MAPI_E_FAILURE);
  *message = &block->message;
  // std::move only casts, so block still points at its data when the key is computed; ownership
  // passes in the assignment itself. The heap address does not change, and *message stays valid.
  buffers[&block->message] = std::move(block);
  return SUCCESS_SUCCESS;
}

MAPI_EXPORT unsigned long MAPIDeleteMail(LHANDLE session, uintptr_t, const char* messageId, MapiFlags, unsigned long) {
  Session* open = SessionOf(session);
  if (!open) return MAPI_E_INVALID_SESSION;
  // A null identifier, a message that is gone and a failed removal all give the same code.
  if (!messageId || !maildir::Remove(open->settings.maildir, messageId)) return MAPI_E_INVALID_MESSAGE;
  return SUCCESS_SUCCESS;
}

MAPI_EXPORT unsigned long MAPIFreeBuffer(void* buffer) {
  // Freeing null succeeds. A pointer that is not in the map, or was freed before, is reported and
  // never dereferenced. Saved attachment files stay on disk.
  if (!buffer) return SUCCESS_SUCCESS;
  return buffers.erase(buffer) ? SUCCESS_SUCCESS : MAPI_E_FAILURE;
}

// Saving drafts, the address book and resolving names have no counterpart in a Maildir and a send
// command; callers are told so.
MAPI_EXPORT unsigned long MAPISaveMail() { return MAPI_E_NOT_SUPPORTED; }
MAPI_EXPORT unsigned long MAPIAddress() { return MAPI_E_NOT_SUPPORTED; }
MAPI_EXPORT unsigned long MAPIDetails() { return MAPI_E_NOT_SUPPORTED; }
MAPI_EXPORT unsigned long MAPIResolveName() { return MAPI_E_NOT_SUPPORTED; }
