// The Simple MAPI interface as MAPI.DLL offers it and the program calls it: records, flags, result
// codes and the signatures of the entry points, all looked up by name.
#pragma once

#include <cstdint>

using LHANDLE = uintptr_t;  // a session: kept whole by every caller
using MapiFlags = unsigned long;

struct MapiRecipDesc {
  unsigned long ulReserved;
  unsigned long ulRecipClass;  // MAPI_ORIG, MAPI_TO, MAPI_CC, MAPI_BCC
  char* lpszName;
  char* lpszAddress;  // "SMTP:" prefix optional
  unsigned long ulEIDSize;
  void* lpEntryID;
};

struct MapiFileDesc {
  unsigned long ulReserved;
  unsigned long flFlags;
  unsigned long nPosition;
  char* lpszPathName;  // a DOS or host path
  char* lpszFileName;  // the name the receiver sees; the path's own name when null
  void* lpFileType;
};

struct MapiMessage {
  unsigned long ulReserved;
  char* lpszSubject;
  char* lpszNoteText;
  char* lpszMessageType;
  char* lpszDateReceived;  // "YYYY/MM/DD HH:MM"
  char* lpszConversationID;
  MapiFlags flFlags;  // MAPI_UNREAD, MAPI_RECEIPT_REQUESTED, MAPI_SENT
  MapiRecipDesc* lpOriginator;
  unsigned long nRecipCount;
  MapiRecipDesc* lpRecips;
  unsigned long nFileCount;
  MapiFileDesc* lpFiles;
};

// Recipient classes.
constexpr unsigned long MAPI_ORIG = 0, MAPI_TO = 1, MAPI_CC = 2, MAPI_BCC = 3;
// Message flags.
constexpr MapiFlags MAPI_UNREAD = 0x1, MAPI_RECEIPT_REQUESTED = 0x2, MAPI_SENT = 0x4;
// Call flags.
constexpr MapiFlags MAPI_LOGON_UI = 0x1, MAPI_NEW_SESSION = 0x2, MAPI_DIALOG = 0x8, MAPI_UNREAD_ONLY = 0x20,
                    MAPI_ENVELOPE_ONLY = 0x40, MAPI_PEEK = 0x80, MAPI_GUARANTEE_FIFO = 0x100, MAPI_BODY_AS_FILE = 0x200,
                    MAPI_SUPPRESS_ATTACH = 0x800, MAPI_LONG_MSGID = 0x4000;
// Identifier buffers: the short size, and the size a caller gives with MAPI_LONG_MSGID.
constexpr int kMapiShortIdSize = 64, kMapiLongIdSize = 512;

// Results.
enum : unsigned long {
  SUCCESS_SUCCESS = 0,
  MAPI_USER_ABORT = 1,
  MAPI_E_FAILURE = 2,
  MAPI_E_LOGIN_FAILURE = 3,
  MAPI_E_DISK_FULL = 4,
  MAPI_E_INSUFFICIENT_MEMORY = 5,
  MAPI_E_ACCESS_DENIED = 6,
  MAPI_E_TOO_MANY_SESSIONS = 8,
  MAPI_E_TOO_MANY_FILES = 9,
  MAPI_E_TOO_MANY_RECIPIENTS = 10,
  MAPI_E_ATTACHMENT_NOT_FOUND = 11,
  MAPI_E_ATTACHMENT_OPEN_FAILURE = 12,
  MAPI_E_ATTACHMENT_WRITE_FAILURE = 13,
  MAPI_E_UNKNOWN_RECIPIENT = 14,
  MAPI_E_BAD_RECIPTYPE = 15,
  MAPI_E_NO_MESSAGES = 16,
  MAPI_E_INVALID_MESSAGE = 17,
  MAPI_E_TEXT_TOO_LARGE = 18,
  MAPI_E_INVALID_SESSION = 19,
  MAPI_E_TYPE_NOT_SUPPORTED = 20,
  MAPI_E_AMBIGUOUS_RECIPIENT = 21,
  MAPI_E_MESSAGE_IN_USE = 22,
  MAPI_E_NETWORK_FAILURE = 23,
  MAPI_E_INVALID_EDITFIELDS = 24,
  MAPI_E_INVALID_RECIPS = 25,
  MAPI_E_NOT_SUPPORTED = 26,
};

extern "C" {
using MapiLogonProc = unsigned long (*)(uintptr_t uiParam, const char* profile, const char* password, MapiFlags flags,
                                        unsigned long reserved, LHANDLE* session);
using MapiLogoffProc = unsigned long (*)(LHANDLE session, uintptr_t uiParam, MapiFlags flags, unsigned long reserved);
using MapiSendMailProc = unsigned long (*)(LHANDLE session, uintptr_t uiParam, MapiMessage* message, MapiFlags flags,
                                           unsigned long reserved);
using MapiFindNextProc = unsigned long (*)(LHANDLE session, uintptr_t uiParam, const char* messageType,
                                           const char* seedId, MapiFlags flags, unsigned long reserved, char* foundId);
using MapiReadMailProc = unsigned long (*)(LHANDLE session, uintptr_t uiParam, const char* messageId, MapiFlags flags,
                                           unsigned long reserved, MapiMessage** message);
using MapiDeleteMailProc = unsigned long (*)(LHANDLE session, uintptr_t uiParam, const char* messageId, MapiFlags flags,
                                             unsigned long reserved);
using MapiFreeBufferProc = unsigned long (*)(void* buffer);
}
