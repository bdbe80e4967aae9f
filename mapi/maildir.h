// The mail store: one Maildir (new/, cur/, tmp/). A message is known by the unique part of its file
// name, before ":2,", which other clients keep when they change its flags.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace maildir {

struct Message {
  std::string unique;  // the identifier
  std::string path;    // host path of the file now
  bool seen;
};

// The unique part of a file name in new/ or cur/.
std::string UniqueOf(std::string_view fileName);
// Delivery order: the leading delivery second of the unique name, then the name itself, so that a
// position is known from an identifier alone, even after its message went.
bool DeliveredBefore(std::string_view a, std::string_view b);

bool IsMaildir(const std::string& path);
// Makes the folder and its new/, cur/ and tmp/ (private); false with `error` set when it cannot.
bool MakeMaildir(const std::string& path, std::string& error);

// The messages of new/ and cur/ in delivery order; links and hidden names are no messages.
std::vector<Message> List(const std::string& path);
std::optional<Message> Find(const std::string& path, std::string_view unique);
// The first message delivered after `seed` (the first of all for an empty seed), which need not
// exist any more; `unreadOnly` skips messages flagged seen.
std::optional<Message> Next(const std::string& path, std::string_view seed, bool unreadOnly);
// Moves the message to cur/ with the seen flag, keeping its other flags. False when it is gone.
bool MarkSeen(const std::string& path, std::string_view unique);
// Removes the message. False when it is gone or cannot be removed.
bool Remove(const std::string& path, std::string_view unique);

}  // namespace maildir
