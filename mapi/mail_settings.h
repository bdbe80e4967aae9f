// The mail library's settings: the [Mail] section of MAPI.INI in the Windows directory. No password
// is ever kept: the store is a local folder and sending needs none.
#pragma once

#include <string>

namespace mailsettings {

struct Settings {
  std::string maildir;      // host path; empty until set up
  std::string sendCommand;  // a program and its arguments
  std::string from;         // empty: the send command's own
  std::string reader;       // empty: the desktop's mail program, else a terminal reader
  std::string compose;      // kComposeOnDesktop: the desktop's mail program writes mail
};

inline constexpr const char* kComposeOnDesktop = "desktop";
inline constexpr const char* kComposeHere = "here";

inline constexpr const char* kDefaultSendCommand = "sendmail -t -oi";

// The settings with defaults for the keys that are missing (the Maildir stays empty).
Settings Read();
bool Write(const Settings& settings);
// $MAILDIR, else ~/Maildir.
std::string DefaultMaildir();

}  // namespace mailsettings
