/*
 * Builds outgoing mail as text and parses address lists, both typed ones and those of incoming
 * headers. WriteMessage opens the attachments, composes the headers and passes everything to the
 * sink in pieces, so that a large file is never held whole. Header values supplied by the caller
 * pass through OneLine, directly or inside a helper, so a line break in them cannot begin a header
 * of its own. A sink that returns false ends the writing.
 */
#include "mapi/message_writer.h"

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>

#include "mapi/mime_codec.h"

namespace mailtext {

namespace {

// An encoded word holds at most 75 characters: 45 bytes make 60 of base64 and 12 of marks.
constexpr size_t kWordBytes = 45;
// The longest line mail allows, not counting its line end. It applies to lines of the text and to
// single words in a header.
constexpr size_t kLongestLine = 998;
// Header lines are folded before this length; a header's name needs room before its value.
constexpr size_t kFoldAt = 76;
// Leaves 998 - 40 = 958 characters for the longest word a header may hold unencoded.
constexpr size_t kHeaderNameRoom = 40;
// Attachments are read in whole base64 lines.
constexpr size_t kChunkLines = 8192;
// A display name with one of these characters has to be quoted.
constexpr char kSpecials[] = "()<>[]:;@\\,.\"";

struct ContentType {
  const char* extension;
  const char* type;
};
constexpr ContentType kContentTypes[] = {
    {".zip", "application/zip"}, {".arj", "application/x-arj"}, {".exe", "application/octet-stream"}};

// The extension is compared without regard to case, so "A.ZIP" is a zip file. Unknown extensions
// count as plain bytes.
const char* ContentTypeOf(const std::string& name) {
  std::string extension = std::filesystem::path(name).extension().string();
  for (const ContentType& c : kContentTypes)
    if (strcasecmp(extension.c_str(), c.extension) == 0) return c.type;
  return "application/octet-stream";
}

std::string Trim(std::string_view text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  size_t last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    // Quotes and backslashes are escaped so that they cannot end the quoted string early: a"b is
    // written as "a\"b".
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// A file name parameter: quoted when ASCII, else in the extended form of RFC 2231.
std::string NameParameter(const char* parameter, const std::string& name) {
  std::string clean = OneLine(name);
  if (IsAscii(clean)) return std::string(parameter) + "=" + Quoted(clean);
  std::string out = std::string(parameter) + "*=UTF-8''";
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (unsigned char c : clean) {
    // Each byte outside this set is written as a percent sign and two hex digits, so the UTF-8
    // bytes C3 A9 become "%C3%A9".
    if (std::isalnum(c) || std::strchr("!#$&+-.^_`|~", c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string NewBoundary() {
  std::random_device random;
  // Base64 has no underscore, so encoded parts cannot contain the boundary. For text sent as it
  // is, the 24 random hex digits make a clash very unlikely.
  std::string boundary = "=_kx";
  static constexpr char kHex[] = "0123456789abcdef";
  for (int i = 0; i < 24; ++i) boundary += kHex[random() & 15];
  return boundary;
}

std::string DateHeader() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // Mail dates need English names, while strftime would take them from the locale.
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char zone[8];
  std::strftime(zone, sizeof zone, "%z", &local);
  char text[64];
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d %s", kDays[local.tm_wday], local.tm_mday,
                kMonths[local.tm_mon], local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec, zone);
  return text;
}

std::string AddressHeader(const char* name, const std::vector<Address>& list) {
  if (list.empty()) return {};
  std::string header = std::string(name) + ": ";
  // Each further address goes on its own line, where the leading blank marks a continued header.
  // An empty list gives no header at all.
  for (size_t i = 0; i < list.size(); ++i) header += (i ? ",\n " : "") + FormatAddress(list[i]);
  return header + "\n";
}

// The text with local line ends; base64 when it is not short-lined ASCII.
std::string TextPart(const std::string& text) {
  std::string lines;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      // The carriage return of a CRLF pair is dropped and a lone one becomes a line end:
      // "a\r\nb\rc" gives three lines.
      if (i + 1 < text.size() && text[i + 1] == '\n') continue;
      lines += '\n';
    } else {
      lines += text[i];
    }
  }
  bool plain = IsAscii(lines);
  for (size_t start = 0; plain && start <= lines.size();) {
    size_t end = lines.find('\n', start);
    if (end == std::string::npos) end = lines.size();
    // A line of 998 characters still goes out as it is; one of 999 turns the whole text to base64.
    plain = end - start <= kLongestLine;
    start = end + 1;
  }
  std::string part = "Content-Type: text/plain; charset=UTF-8\n";
  if (plain) return part + "Content-Transfer-Encoding: 7bit\n\n" + lines + (lines.ends_with('\n') ? "" : "\n");
  part += "Content-Transfer-Encoding: base64\n\n";
  AppendBase64Lines(part, lines);
  return part;
}

bool StreamFile(int fd, const Sink& sink, std::string& error, const std::string& path) {
  std::string buffer(kBase64LineBytes * kChunkLines, '\0');
  for (;;) {
    size_t filled = 0;
    // The buffer is filled completely before it is encoded, because a short read would otherwise
    // end a base64 line with padding in the middle of the file. Only the end of the file leaves it
    // partly filled, which is also the sign to stop.
    while (filled < buffer.size()) {
      ssize_t got = read(fd, buffer.data() + filled, buffer.size() - filled);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        error = path + ": " + std::strerror(errno);
        return false;
      }
      if (got == 0) break;
      filled += static_cast<size_t>(got);
    }
    std::string lines;
    AppendBase64Lines(lines, std::string_view(buffer).substr(0, filled));
    // A refusal by the sink leaves error empty; WriteMessage then supplies the text.
    if (!lines.empty() && !sink(lines)) return false;
    if (filled < buffer.size()) return true;
  }
}

}  // namespace

std::string OneLine(std::string_view value) {
  std::string out(value);
  for (char& c : out)
    if (c == '\r' || c == '\n') c = ' ';
  return out;
}

std::string EncodeWords(std::string_view value) {
  std::string line = OneLine(value);
  if (IsAscii(line)) {
    // Long text is folded at its blanks, so that no header line passes the limit of mail; a run
    // without blanks too long for one line goes as encoded words, which fold anywhere.
    std::string folded;
    size_t lineLength = 0, start = 0;
    bool fits = true;
    while (start <= line.size()) {
      // For the last word find returns npos, and min brings that back to the end of the line.
      size_t end = std::min(line.find(' ', start), line.size());
      const size_t word = end - start;
      fits = fits && word <= kLongestLine - kHeaderNameRoom;
      // The blank before the word counts too: after 70 characters a word of 5 still fits with 76,
      // and one of 6 would make 77 and starts a new line.
      const bool fold = start > 0 && lineLength + 1 + word > kFoldAt;
      folded += (start == 0 ? "" : fold ? "\n " : " ") + line.substr(start, word);
      lineLength = (fold ? 1 : lineLength + (start ? 1 : 0)) + word;
      start = end + 1;
    }
    // A single word that is too long discards the folded text, and the whole value is encoded
    // below.
    if (fits) return folded;
  }
  std::string out;
  for (size_t i = 0; i < line.size();) {
    // If a two-byte character starts at byte 44, the cut at 45 would split it, so n drops to 44.
    // The n > 1 test keeps the loop moving when the input is a run of stray continuation bytes.
    size_t n = std::min(kWordBytes, line.size() - i);
    // Never part a character between two words.
    while (n > 1 && i + n < line.size() && (static_cast<unsigned char>(line[i + n]) & 0xC0) == 0x80) --n;
    out += (out.empty() ? "" : "\n ") + std::string("=?UTF-8?B?") + Base64Encode(std::string_view(line).substr(i, n)) +
           "?=";
    i += n;
  }
  return out;
}

std::string FormatAddress(const Address& address, bool forHeader) {
  std::string plain = PlainAddress(address.address);
  std::string name = Trim(OneLine(address.name));
  // A name that merely repeats the address is left out.
  if (name.empty() || name == plain) return plain;
  // Returns before the quoting step, because encoded words are not decoded inside quotes.
  if (forHeader && !IsAscii(name)) return EncodeWords(name) + " <" + plain + ">";
  if (name.find_first_of(kSpecials) != std::string::npos) name = Quoted(name);
  return name + " <" + plain + ">";
}

std::string PlainAddress(std::string_view address) {
  std::string plain = Trim(OneLine(address));
  // The Simple MAPI prefix is removed in any letter case: "smtp: a@b" gives "a@b".
  if (plain.size() >= 5 && strncasecmp(plain.c_str(), "SMTP:", 5) == 0) plain = Trim(plain.substr(5));
  // An empty result means the address is unusable, which callers test for. No @ is demanded, so a
  // local user name passes.
  if (plain.empty() || plain.find_first_of(" \t<>,;\"") != std::string::npos) return {};
  for (unsigned char c : plain)
    if (c < 0x20 || c == 0x7F) return {};
  return plain;
}

bool ParseAddressList(std::string_view typed, std::vector<Address>& out, std::string& error) {
  std::string line = OneLine(typed);
  std::vector<std::string> entries;
  std::string current;
  bool quoted = false, angle = false;
  for (char c : line) {
    // Separators inside quotes or angle brackets do not split, so `"Doe, J" <a@b>; c` gives two
    // entries.
    if (c == '"') quoted = !quoted;
    if (!quoted && c == '<') angle = true;
    if (!quoted && c == '>') angle = false;
    if (!quoted && !angle && (c == ',' || c == ';')) {
      entries.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  entries.push_back(current);
  for (const std::string& raw : entries) {
    std::string entry = Trim(raw);
    // Blank entries, such as the one after a trailing comma, are skipped. An empty list therefore
    // succeeds and adds nothing.
    if (entry.empty()) continue;
    Address address;
    size_t open = entry.rfind('<');
    if (open != std::string::npos && entry.back() == '>') {
      address.name = Trim(entry.substr(0, open));
      if (address.name.size() >= 2 && address.name.front() == '"' && address.name.back() == '"')
        address.name = address.name.substr(1, address.name.size() - 2);
      // Takes what lies between the brackets: in "J <a@b>" the size is 7 and open is 2, which
      // leaves 3 characters.
      address.address = PlainAddress(entry.substr(open + 1, entry.size() - open - 2));
    } else {
      address.address = PlainAddress(entry);
    }
    if (address.address.empty()) {
      // Parsing stops at the first bad entry and reports it as typed. Entries before it are
      // already in out.
      error = entry;
      return false;
    }
    out.push_back(address);
  }
  return true;
}

bool WriteMessage(const Outgoing& mail, const Sink& sink, std::string& error) {
  // Every attachment is opened before the first byte goes out, so that a missing one sends nothing.
  std::vector<int> files;
  auto closeAll = [&files] {
    for (int fd : files) close(fd);
  };
  for (const Attachment& file : mail.files) {
    int fd = open(file.hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      error = file.hostPath + ": " + std::strerror(errno);
      closeAll();
      return false;
    }
    // The descriptors are in the same order as mail.files, and the sending loop pairs them by
    // index.
    files.push_back(fd);
  }
  std::string head;
  // A From that is no address is left to the send command.
  if (const std::string from = PlainAddress(mail.from); !from.empty()) head += "From: " + from + "\n";
  // With -t, as in the default send command, sendmail takes the recipients from these headers and
  // removes Bcc itself.
  head += AddressHeader("To", mail.to) + AddressHeader("Cc", mail.cc) + AddressHeader("Bcc", mail.bcc);
  head += "Subject: " + EncodeWords(mail.subject) + "\n";
  head += "Date: " + DateHeader() + "\nMIME-Version: 1.0\n";
  bool ok = true;
  if (mail.files.empty()) {
    // TextPart starts with its own content headers and the empty line after them, so it completes
    // the header block here and forms the first part below.
    ok = sink(head + TextPart(mail.text));
  } else {
    const std::string boundary = NewBoundary();
    head += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\n\nThis is a message in MIME format.\n";
    ok = sink(head + "\n--" + boundary + "\n" + TextPart(mail.text));
    for (size_t i = 0; ok && i < mail.files.size(); ++i) {
      const std::string& name = mail.files[i].name;
      std::string part = "\n--" + boundary + "\nContent-Type: " + ContentTypeOf(name) + "; " +
                         NameParameter("name", name) + "\nContent-Disposition: attachment; " +
                         NameParameter("filename", name) + "\nContent-Transfer-Encoding: base64\n\n";
      // The part's headers have to reach the sink before its data, and the first failure ends the
      // loop without the closing boundary.
      ok = sink(part) && StreamFile(files[i], sink, error, mail.files[i].hostPath);
    }
    ok = ok && sink("\n--" + boundary + "--\n");
  }
  closeAll();
  if (!ok && error.empty()) error = "the send command stopped taking the message";
  return ok;
}

}  // namespace mailtext
