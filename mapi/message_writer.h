// Outgoing mail as RFC 5322 text with MIME parts: header values stripped of line breaks and
// encoded (RFC 2047) when they are not ASCII, attachments in base64, streamed to a sink.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace mailtext {

struct Address {
  std::string name;
  std::string address;
};

struct Attachment {
  std::string hostPath;
  std::string name;  // what the receiver sees
};

struct Outgoing {
  std::string from;  // empty: the send command fills it in
  std::vector<Address> to, cc, bcc;
  std::string subject;
  std::string text;
  std::vector<Attachment> files;
};

// Takes bytes in order; false stops the writing.
using Sink = std::function<bool(std::string_view)>;

// A header value on one line: every line break becomes a blank, so that typed text never starts a
// header of its own.
std::string OneLine(std::string_view value);
// The value as it may stand in a header: itself when ASCII, else UTF-8 encoded words.
std::string EncodeWords(std::string_view value);
// Name and address as a header gives them, or, not for a header, as a person reads and types them.
std::string FormatAddress(const Address& address, bool forHeader = true);
// Addresses typed in a To or Cc field, separated by commas or semicolons: "Name <a@b>" or "a@b"
// ("SMTP:" prefixes allowed). False with `error` naming the entry that is no address.
bool ParseAddressList(std::string_view typed, std::vector<Address>& out, std::string& error);
// An address as a recipient record gives it, without an "SMTP:" prefix; empty when it is no address.
std::string PlainAddress(std::string_view address);

// Writes the whole message; false when the sink refused or an attachment could not be read,
// `error` saying which.
bool WriteMessage(const Outgoing& mail, const Sink& sink, std::string& error);

}  // namespace mailtext
