/*
 * Turns the raw bytes of one message into decoded fields. ParseMessage splits off the top headers,
 * decodes the subject and the people from them, and hands the body to ReadPart unless only the
 * envelope is wanted. ReadPart calls itself for nested multiparts and gathers text and files into
 * one shared result. Bodies travel as views into the raw text, which must outlive the parse.
 * Missing headers leave their fields empty and raise no error.
 */
#include "mapi/message_reader.h"

#include <strings.h>

#include <cctype>
#include <utility>

#include "mapi/mime_codec.h"

namespace mailtext {

namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string Trimmed(std::string_view text) {
  size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

// Splits at the first empty line; folded header lines are joined.
Headers SplitHeaders(std::string_view raw, std::string_view& body) {
  Headers headers;
  size_t pos = 0;
  // The body stays empty when the text has no empty line.
  body = {};
  while (pos < raw.size()) {
    size_t end = raw.find('\n', pos);
    if (end == std::string_view::npos) end = raw.size();
    std::string_view line = raw.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos = end + 1;
    if (line.empty()) {
      // A last line of a lone carriage return without a newline puts pos one past the end, where
      // substr would throw.
      if (pos <= raw.size()) body = raw.substr(pos);
      break;
    }
    if ((line[0] == ' ' || line[0] == '\t') && !headers.empty()) {
      std::string& value = headers.back().second;
      value += ' ';
      value += Trimmed(line);
      continue;
    }
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    // Names are stored in lower case, so Header has to be asked in lower case.
    headers.emplace_back(Lower(Trimmed(line.substr(0, colon))), Trimmed(line.substr(colon + 1)));
  }
  return headers;
}

std::string Header(const Headers& headers, const char* name) {
  // Of several headers with the same name, the first one counts.
  for (const auto& [key, value] : headers)
    if (key == name) return value;
  return {};
}

// RFC 2231 values: percent signs mark the escapes where quoted-printable has equals signs.
std::string PercentDecoded(std::string value) {
  // "a%20b" turns into "a=20b", which then decodes to "a b".
  for (char& c : value)
    if (c == '%') c = '=';
  return QuotedPrintableDecode(value);
}

// "type/sub; key=value; ...": the lower-case value before the first semicolon, and a parameter.
std::string MainValue(const std::string& header) { return Lower(Trimmed(header.substr(0, header.find(';')))); }

std::string Parameter(const std::string& header, const std::string& wanted) {
  size_t pos = header.find(';');
  while (pos != std::string::npos) {
    size_t next = header.find(';', pos + 1);
    // A quoted value may hold semicolons.
    size_t quote = header.find('"', pos + 1);
    // In `x; name="a;b"; y=1` the next semicolon found lies inside the quotes, so the search
    // resumes after the closing quote. Without a closing quote, the item runs to the end.
    if (quote != std::string::npos && quote < next) {
      size_t close = header.find('"', quote + 1);
      next = close == std::string::npos ? std::string::npos : header.find(';', close);
    }
    std::string item = Trimmed(header.substr(pos + 1, next == std::string::npos ? std::string::npos : next - pos - 1));
    size_t equals = item.find('=');
    if (equals != std::string::npos) {
      std::string key = Lower(Trimmed(item.substr(0, equals)));
      std::string value = Trimmed(item.substr(equals + 1));
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
      if (key == wanted) return DecodeWords(value);
      if (key == wanted + "*") {  // charset'language'percent-encoded
        // For "UTF-8''a%20b" the second tick is at index 6, and decoding starts at 7. With no
        // tick, npos plus 1 wraps to 0, the outer find fails as well, and the whole value is
        // decoded.
        size_t tick = value.find('\'', value.find('\'') + 1);
        return PercentDecoded(value.substr(tick == std::string::npos ? 0 : tick + 1));
      }
    }
    pos = next;
  }
  return {};
}

std::string Decoded(const Headers& headers, std::string_view body) {
  std::string encoding = MainValue(Header(headers, "content-transfer-encoding"));
  if (encoding == "base64") return Base64Decode(body);
  if (encoding == "quoted-printable") return QuotedPrintableDecode(body);
  // A missing or unknown encoding passes the body through unchanged.
  return std::string(body);
}

std::vector<Address> Recipients(const std::string& header) {
  std::vector<Address> list;
  std::string error;
  if (header.empty()) return list;
  // A header that does not parse is kept as a name with an empty address, so that the reader still
  // sees it.
  if (!ParseAddressList(header, list, error)) list.push_back({DecodeWords(header), ""});
  // Names are decoded after the split, so a comma inside an encoded name does not divide the list.
  for (Address& address : list) address.name = DecodeWords(address.name);
  return list;
}

void ReadPart(const Headers& headers, std::string_view body, Incoming& out, int depth) {
  const std::string type = Header(headers, "content-type");
  const std::string mainType = type.empty() ? "text/plain" : MainValue(type);
  if (mainType.rfind("multipart/", 0) == 0) {
    const std::string boundary = Parameter(type, "boundary");
    // The message itself has depth 0, so nine nested multipart levels are opened and deeper ones
    // are skipped. This bounds the recursion.
    if (boundary.empty() || depth > 8) return;
    const std::string mark = "--" + boundary;
    size_t pos = body.find(mark);
    while (pos != std::string_view::npos) {
      size_t start = body.find('\n', pos);
      // The closing boundary carries two more hyphens; whatever follows it is ignored.
      if (start == std::string_view::npos || body.substr(pos + mark.size(), 2) == "--") break;
      size_t next = body.find("\n" + mark, start);
      // The line break before a boundary belongs to the boundary.
      std::string_view part =
          body.substr(start + 1, next == std::string_view::npos ? std::string_view::npos : next - start - 1);
      if (!part.empty() && part.back() == '\r') part.remove_suffix(1);
      std::string_view partBody;
      Headers partHeaders = SplitHeaders(part, partBody);
      ReadPart(partHeaders, partBody, out, depth + 1);
      // One step past the line break puts pos on the next boundary mark.
      pos = next == std::string_view::npos ? next : next + 1;
    }
    return;
  }
  const std::string disposition = Header(headers, "content-disposition");
  std::string name = Parameter(disposition, "filename");
  if (name.empty()) name = Parameter(type, "name");
  // Tested before the text case, so a plain text part with a file name becomes an attachment and
  // not the note.
  if (!name.empty() || MainValue(disposition) == "attachment") {
    out.files.push_back({name.empty() ? "attachment" : name, Decoded(headers, body)});
    return;
  }
  // Only the first plain text that is not empty becomes the note. Nameless parts of other types,
  // such as HTML, are dropped.
  if (mainType == "text/plain" && out.text.empty()) {
    std::string text = Decoded(headers, body);
    out.text = strcasecmp(Parameter(type, "charset").c_str(), "ISO-8859-1") == 0 ? Latin1ToUtf8(text) : text;
  }
}

}  // namespace

Incoming ParseMessage(std::string_view raw, bool envelopeOnly) {
  std::string_view body;
  Headers headers = SplitHeaders(raw, body);
  Incoming in;
  in.subject = DecodeWords(Header(headers, "subject"));
  std::vector<Address> from = Recipients(Header(headers, "from"));
  if (!from.empty()) in.from = from.front();
  in.to = Recipients(Header(headers, "to"));
  in.cc = Recipients(Header(headers, "cc"));
  if (!envelopeOnly) ReadPart(headers, body, in, 0);
  return in;
}

}  // namespace mailtext
