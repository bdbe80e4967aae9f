// Incoming mail read from its RFC 5322 text: the envelope headers decoded, the first plain text
// part as the note, and the parts that carry a file name as attachments.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "mapi/message_writer.h"

namespace mailtext {

struct Incoming {
  std::string subject;
  Address from;
  std::vector<Address> to, cc;
  std::string text;
  struct File {
    std::string name;
    std::string bytes;
  };
  std::vector<File> files;
};

// `envelopeOnly` reads the headers alone.
Incoming ParseMessage(std::string_view raw, bool envelopeOnly);

}  // namespace mailtext
