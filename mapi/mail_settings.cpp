#include "mapi/mail_settings.h"

#include <cstdlib>

#include "platform/kernel.h"

namespace mailsettings {

namespace {

constexpr const char* kFile = "MAPI.INI";
constexpr const char* kSection = "Mail";
constexpr int kValueSize = 4096;

struct Key {
  const char* name;
  std::string Settings::*field;
  const char* fallback;
};
constexpr Key kKeys[] = {
    {"Maildir", &Settings::maildir, ""},
    {"SendCommand", &Settings::sendCommand, kDefaultSendCommand},
    {"From", &Settings::from, ""},
    {"Reader", &Settings::reader, ""},
    {"Compose", &Settings::compose, kComposeHere},
};

}  // namespace

Settings Read() {
  Settings settings;
  for (const Key& key : kKeys) {
    std::string value(kValueSize, '\0');
    int n = GetPrivateProfileString(kSection, key.name, key.fallback, value.data(), kValueSize, kFile);
    value.resize(static_cast<size_t>(n > 0 ? n : 0));
    settings.*key.field = value;
  }
  return settings;
}

bool Write(const Settings& settings) {
  for (const Key& key : kKeys)
    if (!WritePrivateProfileString(kSection, key.name, (settings.*key.field).c_str(), kFile)) return false;
  return true;
}

std::string DefaultMaildir() {
  if (const char* maildir = std::getenv("MAILDIR"); maildir && *maildir) return maildir;
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "") + "/Maildir";
}

}  // namespace mailsettings
