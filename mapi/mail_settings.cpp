/*
 * Loads and stores the mail settings in the profile file, with one table tying each key to its
 * field and fallback. Read and Write both walk that table, so a new setting needs just a field and
 * a row.
 */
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
    // Read whole: a full buffer may hold a cut value, so it grows until the value fits.
    for (int size = kValueSize;; size *= 2) {
      std::string value(static_cast<size_t>(size), '\0');
      int n = GetPrivateProfileString(kSection, key.name, key.fallback, value.data(), size, kFile);
      // A cut value returns size - 1. For 5000 characters the first pass gives 4095 and goes round
      // again with 8192, where 5000 fits.
      if (n >= size - 1) continue;
      value.resize(static_cast<size_t>(n > 0 ? n : 0));
      settings.*key.field = value;
      break;
    }
  }
  return settings;
}

bool Write(const Settings& settings) {
  // Stops at the first failure; keys written before it keep their new values.
  for (const Key& key : kKeys)
    if (!WritePrivateProfileString(kSection, key.name, (settings.*key.field).c_str(), kFile)) return false;
  return true;
}

std::string DefaultMaildir() {
  // An empty MAILDIR counts as unset.
  if (const char* maildir = std::getenv("MAILDIR"); maildir && *maildir) return maildir;
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "") + "/Maildir";
}

}  // namespace mailsettings
