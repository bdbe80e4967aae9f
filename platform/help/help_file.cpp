// The text form of help files.
#include "platform/help/help_file.h"

#include <cctype>
#include <cstdlib>
#include <strings.h>

#include "platform/user/resources.h"

namespace kx {
namespace {

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Matches a keyword at the start of a line without regard to case, and only as a whole word:
// "topic 5" matches TOPIC, "TOPICS 5" does not, since the character after the word must be a blank
// or the end of the line.
bool startsWord(std::string_view line, std::string_view word) {
  return line.size() >= word.size() && strncasecmp(line.data(), word.data(), word.size()) == 0 &&
         (line.size() == word.size() || std::isspace(static_cast<unsigned char>(line[word.size()])));
}

// Base 0 lets the text choose the radix: 7000 and 0x1B58 give the same number, and a leading zero
// means octal, so 010 gives 8. The copy is there because strtoul needs a terminating zero. used
// counts the characters taken, which lets the TOPIC line go on to its title behind the number.
bool number(std::string_view s, DWORD& out, size_t& used) {
  std::string t(s);
  char* end = nullptr;
  unsigned long v = std::strtoul(t.c_str(), &end, 0);
  used = size_t(end - t.c_str());
  if (used == 0) return false;
  out = DWORD(v);
  return true;
}

}  // namespace

// The first topic wins when two carry the same number. The pointer goes into topics, so it holds
// only as long as that vector is left alone.
const HelpTopic* HelpFile::find(DWORD context) const {
  for (const HelpTopic& t : topics)
    if (t.context == context) return &t;
  return nullptr;
}

// Falls back to the first topic when the file has no CONTENTS line or its number names no topic.
// Null is left for a file without topics.
const HelpTopic* HelpFile::contentsTopic() const {
  const HelpTopic* t = find(contents);
  return t ? t : topics.empty() ? nullptr : &topics.front();
}

// An empty key with exact off compares zero characters and so matches every keyword; the search
// list relies on this. A topic is listed once for each keyword that matches, in file order.
std::vector<std::pair<std::string, const HelpTopic*>> HelpFile::byKeyword(std::string_view key, bool exact) const {
  std::vector<std::pair<std::string, const HelpTopic*>> out;
  for (const HelpTopic& t : topics)
    for (const std::string& k : t.keywords) {
      bool hit = exact ? strcasecmp(k.c_str(), std::string(key).c_str()) == 0
                       : strncasecmp(k.c_str(), key.data(), key.size()) == 0;
      if (hit) out.emplace_back(k, &t);
    }
  return out;
}

// The order of the three passes decides between similar names: with the topics "Print Setup" and
// "Print", the name "Print" opens the second, because whole titles are tried before keywords and
// title beginnings come last.
const HelpTopic* HelpFile::named(std::string_view name) const {
  if (name.empty()) return nullptr;
  std::string n(name);
  for (const HelpTopic& t : topics)
    if (strcasecmp(t.title.c_str(), n.c_str()) == 0) return &t;
  if (auto hits = byKeyword(name, true); !hits.empty()) return hits.front().second;
  for (const HelpTopic& t : topics)
    if (strncasecmp(t.title.c_str(), n.c_str(), n.size()) == 0) return &t;
  return nullptr;
}

// On failure error holds the reason, with the line counted from 1 for a malformed line, and out
// may hold the topics read so far, so callers must not use it then.
bool parseHelpFile(std::string_view text, HelpFile& out, std::string& error) {
  out = HelpFile{};
  int lineNo = 0;
  // The last body line was paragraph text: a plain line after it goes on the same paragraph,
  // since the source's own line breaks only wrap it. Indented lines (lists) keep their breaks.
  bool inParagraph = false;
  while (!text.empty()) {
    size_t nl = text.find('\n');
    std::string_view raw = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    ++lineNo;
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    std::string_view line = trimmed(raw);
    auto fail = [&](const char* why) {
      error = "line " + std::to_string(lineNo) + ": " + why;
      return false;
    };
    // Skipped before inParagraph is touched, so a comment between two lines of a paragraph does
    // not split it.
    if (!line.empty() && line.front() == '#') continue;
    if (startsWord(line, "TOPIC")) {
      HelpTopic t;
      std::string_view rest = trimmed(line.substr(5));
      size_t used = 0;
      if (!number(rest, t.context, used)) return fail("TOPIC needs a context number");
      rest = trimmed(rest.substr(used));
      size_t i = 0;
      if (rest.empty() || rest[0] != '"' || !readQuoted(rest, i, t.title)) return fail("TOPIC needs a quoted title");
      out.topics.push_back(std::move(t));
      inParagraph = false;
    } else if (startsWord(line, "KEYWORDS")) {
      if (out.topics.empty()) return fail("KEYWORDS before any TOPIC");
      std::string_view rest = trimmed(line.substr(8));
      while (!rest.empty()) {
        size_t i = 0;
        std::string k;
        if (rest[0] != '"' || !readQuoted(rest, i, k)) return fail("keywords are quoted texts");
        out.topics.back().keywords.push_back(k);
        rest = trimmed(rest.substr(i));
      }
    } else if (out.topics.empty() && startsWord(line, "TITLE")) {
      std::string_view rest = trimmed(line.substr(5));
      size_t i = 0;
      if (rest.empty() || rest[0] != '"' || !readQuoted(rest, i, out.title)) return fail("TITLE needs a quoted text");
    } else if (out.topics.empty() && startsWord(line, "CONTENTS")) {
      size_t used = 0;
      if (!number(trimmed(line.substr(8)), out.contents, used)) return fail("CONTENTS needs a context number");
    } else if (!out.topics.empty()) {
      std::string& body = out.topics.back().text;
      bool indented = !raw.empty() && std::isspace(static_cast<unsigned char>(raw.front()));
      if (inParagraph && !line.empty() && !indented) {
        // Takes off the CR LF that the previous line added, so "one" and "two" become "one two"
        // and a single line end. inParagraph guarantees that those two characters are there; a
        // TOPIC line clears it because the new body is empty.
        body.resize(body.size() - 2);
        body.append(" ").append(line).append("\r\n");
      } else if (!body.empty() || !line.empty()) {
        // The untrimmed line goes in, which keeps the indentation of lists. Empty lines before the
        // first text of a topic are dropped, later ones separate paragraphs.
        body.append(raw).append("\r\n");
      }
      inParagraph = !line.empty() && !indented;
    } else if (!line.empty()) {
      return fail("text before the first TOPIC");
    }
  }
  // Cuts empty lines at the end of each topic down to one line end: "a" followed by three CR LF
  // pairs keeps one.
  for (HelpTopic& t : out.topics)
    while (t.text.size() >= 4 && t.text.compare(t.text.size() - 4, 4, "\r\n\r\n") == 0) t.text.resize(t.text.size() - 2);
  if (out.topics.empty()) {
    error = "no topics";
    return false;
  }
  return true;
}

}  // namespace kx
