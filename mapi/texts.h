// The texts the mail library and its reader show, in one place.
#pragma once

namespace mailtexts {

// Holds the captions and messages as constants, so that wording can change without touching the
// code that shows them. Those with "%s" are printf formats for a single string.
inline constexpr const char* kCaption = "Mail";
inline constexpr const char* kNotAMaildir = "%s holds no mail folder (it has no new and cur folders).";
inline constexpr const char* kCreateMaildir = "%s does not exist. Make a new mail folder there?";
inline constexpr const char* kCannotMake = "The mail folder could not be made: %s";
inline constexpr const char* kFolderNotAbsolute = "Give the mail folder as a full path.";
inline constexpr const char* kNoSendCommand = "Give the command that sends mail.";
inline constexpr const char* kNoRecipient = "Give at least one recipient in To.";
inline constexpr const char* kBadAddress = "\"%s\" is not a mail address.";
inline constexpr const char* kFileNotFound = "The file to send was not found: %s";
inline constexpr const char* kNotSent = "The mail was not sent: %s";
// Goes to the message box as it is, not through a format.
inline constexpr const char* kNoReader =
    "No mail reader was found. Set one up as the desktop's mail program, install mutt, or name one as "
    "Reader in the [Mail] section of MAPI.INI.";
// The reader's main formats this with one string, the program and the system's reason; a second
// conversion here would read an argument nobody passes.
inline constexpr const char* kReaderFailed = "The mail reader could not be started: %s";

}  // namespace mailtexts
