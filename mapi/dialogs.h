// The library's own windows: the sign-in dialog that sets the mail folder up, and the compose
// dialog of a message sent with the dialog flag.
#pragma once

#include <string>

#include "mapi/mail_settings.h"
#include "mapi/message_writer.h"
#include "platform/user.h"
#include "platform/windef.h"

namespace maildialogs {

// Shows the sign-in dialog filled from `settings` (the default folder when none is set); on Ok the
// folder exists as a Maildir and `settings` holds what was accepted. False when cancelled.
bool SignIn(HWND owner, mailsettings::Settings& settings);
// Shows the compose dialog filled from `mail`; Send sends it (a failure is shown and the dialog
// stays). False when cancelled.
bool Compose(HWND owner, mailtext::Outgoing& mail, const mailsettings::Settings& settings);

// A message box of the library: `format` one of its texts, its %s filled with `detail`. The answer.
int Tell(HWND owner, const char* format, const std::string& detail, UINT flags = MB_OK | MB_ICONEXCLAMATION);

}  // namespace maildialogs
