// The desktop's own mail program (the handler of mailto: links), which composing may hand over to
// through xdg-email.
#pragma once

#include <string>

#include "mapi/message_writer.h"

namespace desktopmail {

// The desktop file of the mailto: handler; empty when the desktop has none.
std::string MailtoHandler();
// True when a handler and xdg-email are there to take a message.
bool CanCompose();
// Opens the message, recipients, subject, text and files, in the desktop's mail program; false
// with `error` when xdg-email failed.
bool Compose(const mailtext::Outgoing& mail, std::string& error);

}  // namespace desktopmail
