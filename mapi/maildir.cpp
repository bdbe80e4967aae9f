/*
 * Keeps mail as plain files and holds no index: each lookup lists the folders again. List builds
 * the sorted view, Find and Next scan it, and MarkSeen and Remove use Find to turn a unique name
 * into the current path just before they touch the file. Callers should therefore keep the unique
 * name and not the path, which changes as soon as a client sets a flag.
 */
#include "mapi/maildir.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <tuple>

namespace maildir {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kInfo = ":2,";
constexpr char kSeen = 'S';
constexpr const char* kFolders[] = {"new", "cur", "tmp"};

std::string FlagsOf(std::string_view fileName) {
  size_t info = fileName.find(kInfo);
  return info == std::string_view::npos ? std::string() : std::string(fileName.substr(info + kInfo.size()));
}

// The leading delivery second of a unique name; 0 for a name that does not start with one.
unsigned long long DeliverySecond(std::string_view unique) {
  // The bound on the running value stops a long row of digits before it can overflow.
  // "1700000000.M1.host" gives 1700000000.
  unsigned long long second = 0;
  for (char c : unique) {
    if (c < '0' || c > '9' || second > 1'000'000'000'000ULL) break;
    second = second * 10 + static_cast<unsigned>(c - '0');
  }
  return second;
}

// lstat does not follow links, so a link to a folder does not count as a folder.
bool IsDirectory(const fs::path& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::string UniqueOf(std::string_view fileName) { return std::string(fileName.substr(0, fileName.find(':'))); }

// Comparing the seconds as numbers puts "999.a" before "1000.b", which plain text order would
// reverse. The name decides only between equal seconds.
bool DeliveredBefore(std::string_view a, std::string_view b) {
  return std::make_tuple(DeliverySecond(a), a) < std::make_tuple(DeliverySecond(b), b);
}

bool IsMaildir(const std::string& path) {
  return IsDirectory(fs::path(path) / "new") && IsDirectory(fs::path(path) / "cur");
}

bool MakeMaildir(const std::string& path, std::string& error) {
  for (const char* sub : kFolders) {
    std::error_code code;
    fs::path folder = fs::path(path) / sub;
    fs::create_directories(folder, code);
    // create_directories accepts a link that leads to a folder; the second test refuses it.
    if (code || !IsDirectory(folder)) {
      error = folder.string() + ": " + (code ? code.message() : std::string("not a folder"));
      return false;
    }
    chmod(path.c_str(), S_IRWXU);
    chmod(folder.c_str(), S_IRWXU);
  }
  return true;
}

std::vector<Message> List(const std::string& path) {
  std::vector<Message> messages;
  for (const char* sub : {"new", "cur"}) {
    std::error_code code;
    // With an error code given, a folder that cannot be opened yields no entries instead of
    // throwing.
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(path) / sub, code)) {
      std::string name = entry.path().filename().string();
      // symlink_status: a link is never followed out of the store.
      if (name.empty() || name[0] == '.' || !fs::is_regular_file(entry.symlink_status())) continue;
      // A file in new/ counts as unread whatever flags its name carries.
      const bool seen = std::strcmp(sub, "cur") == 0 && FlagsOf(name).find(kSeen) != std::string::npos;
      messages.push_back({UniqueOf(name), entry.path().string(), seen});
    }
  }
  std::sort(messages.begin(), messages.end(),
            [](const Message& a, const Message& b) { return DeliveredBefore(a.unique, b.unique); });
  return messages;
}

std::optional<Message> Find(const std::string& path, std::string_view unique) {
  for (Message& message : List(path))
    if (message.unique == unique) return message;
  return std::nullopt;
}

std::optional<Message> Next(const std::string& path, std::string_view seed, bool unreadOnly) {
  for (Message& message : List(path)) {
    if (!seed.empty() && !DeliveredBefore(seed, message.unique)) continue;
    if (unreadOnly && message.seen) continue;
    return message;
  }
  return std::nullopt;
}

bool MarkSeen(const std::string& path, std::string_view unique) {
  // Another client may rename the file between the look and the move: look once more then.
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::optional<Message> message = Find(path, unique);
    if (!message) return false;
    if (message->seen) return true;
    std::string flags = FlagsOf(fs::path(message->path).filename().string());
    flags += kSeen;
    // Maildir flags stand in ASCII order: "RT" plus the new flag becomes "RST".
    std::sort(flags.begin(), flags.end());
    fs::path target = fs::path(path) / "cur" / (message->unique + std::string(kInfo) + flags);
    if (std::rename(message->path.c_str(), target.c_str()) == 0) return true;
    // ENOENT means the file was renamed or removed after the listing, so a fresh look can help.
    // Other errors would only repeat.
    if (errno != ENOENT) return false;
  }
  return false;
}

bool Remove(const std::string& path, std::string_view unique) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::optional<Message> message = Find(path, unique);
    if (!message) return false;
    if (std::remove(message->path.c_str()) == 0) return true;
    if (errno != ENOENT) return false;
  }
  return false;
}

}  // namespace maildir
