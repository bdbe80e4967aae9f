/*
 * Turns a zip or unzip command into a filled ZipCommand or UnzipCommand. SplitCommandText cuts a
 * single text into items; arguments that are already separate can go straight to the parsers. Each
 * parser walks the items once, in order: operands are told apart by position, switches carrying a
 * value by their letter, and the rest are looked up in tables. Fields no item names keep the
 * values they came with, so a fresh structure supplies the defaults. After a false return the
 * structure may be partly filled.
 */
#include "engines/commands/command_line.h"

#include <strings.h>

#include <cctype>
#include <cstdlib>

namespace kxengine {
namespace {

// Ignores case but needs the whole switch to match, so "-RP" is "-rp" and never "-r". That is why
// the order of the table entries does not matter.
bool Is(std::string_view sw, const char* name) {
  return sw.size() == std::char_traits<char>::length(name) && strncasecmp(sw.data(), name, sw.size()) == 0;
}

// Switches that tuned DOS memory use and mean nothing here; both engines take them.
bool IsDosTuning(std::string_view sw) {
  for (const char* s : {"-)", "-=", "-~", "-3", "-+", "--", "-("})
    if (sw == s) return true;
  return false;
}

// An empty text succeeds and leaves `size` alone, so a bare "-&" keeps volumeSize at 0. Otherwise
// "1440k" gives 1440 * 1024 = 1474560, while "32k" gives 32768 and is refused as below 65536.
bool ParseSize(std::string_view text, uint64_t& size) {
  if (text.empty()) return true;
  char* end = nullptr;
  // strtoull needs a terminating zero, which a string_view does not promise.
  std::string t(text);
  unsigned long long n = std::strtoull(t.c_str(), &end, 10);
  uint64_t unit = 1;
  if (*end == 'k' || *end == 'K') unit = 1024, end++;
  else if (*end == 'm' || *end == 'M') unit = 1024 * 1024, end++;
  else if (*end == 'g' || *end == 'G') unit = 1024ull * 1024 * 1024, end++;
  // Text left after the unit ("64kb") is refused, and so is text without digits, which strtoull
  // reads as 0.
  if (*end != '\0' || n == 0) return false;
  size = n * unit;
  return size >= 65536;
}

std::string Unknown(const std::string& sw) { return "Unknown switch " + sw + ": nothing was done."; }

}  // namespace

std::vector<std::string> SplitCommandText(std::string_view text) {
  bool wide = text.find("  ") != std::string_view::npos;
  std::vector<std::string> items;
  std::string cur;
  // `any` records that an item has begun, even if it holds no character: a pair of quotes alone
  // yields an empty item, while leading blanks yield none.
  bool quoted = false, any = false;
  auto flush = [&] {
    if (any) items.push_back(cur);
    cur.clear();
    any = false;
  };
  for (size_t i = 0; i < text.size(); i++) {
    char c = text[i];
    if (c == '"') {
      quoted = !quoted;
      any = true;
      continue;
    }
    if (quoted || (c != ' ' && c != '\t')) {
      cur += c;
      any = true;
      continue;
    }
    size_t j = i;
    while (j < text.size() && (text[j] == ' ' || text[j] == '\t')) j++;
    bool single = j == i + 1;
    char next = j < text.size() ? text[j] : '\0';
    // In a text with double blanks somewhere, `a b.zip  c.txt -r` gives "a b.zip", "c.txt" and
    // "-r": the first single blank stays in the name, the last one ends it because "-" follows.
    if (wide && single && any && next != '-' && next != '@' && next != '\0') {
      cur += c;
      continue;
    }
    flush();
    // The loop's own i++ then lands on the first character after the blanks.
    i = j - 1;
  }
  flush();
  return items;
}

namespace {

// Switches that set one thing, as data: the letters and what they do.
template <class Cmd>
struct Flag {
  const char* name;
  void (*apply)(Cmd&);
};

const Flag<ZipCommand> kZipFlags[] = {
    {"-ex", [](ZipCommand& c) { c.level = 12; }},
    {"-en", [](ZipCommand& c) { c.level = 3; }},
    {"-es", [](ZipCommand& c) { c.level = 1; }},
    {"-e0", [](ZipCommand& c) { c.level = 0; }},
    {"-rp", [](ZipCommand& c) { c.recurse = c.storePaths = true; }},
    {"-pr", [](ZipCommand& c) { c.recurse = c.storePaths = true; }},
    {"-r", [](ZipCommand& c) { c.recurse = true; }},
    {"-p", [](ZipCommand& c) { c.storePaths = true; }},
    {"-w", [](ZipCommand& c) { c.hidden = true; }},
    {"-k", [](ZipCommand& c) { c.keepArchiveDate = true; }},
    {"-o", [](ZipCommand& c) { c.newestDate = true; }},
    {"-q", [](ZipCommand& c) { c.quiet = true; }},
    {"-ya", [](ZipCommand& c) { c.aes = true; }},
};

// Kept apart from the flags because two different actions exclude each other, while flags combine.
const struct {
  const char* name;
  ZipAction action;
} kZipActions[] = {
    {"-a", ZipAction::Add},     {"-m", ZipAction::Move},   {"-f", ZipAction::Freshen},
    {"-u", ZipAction::Update},  {"-d", ZipAction::Delete}, {"-z", ZipAction::ArchiveComment},
    {"-c", ZipAction::MemberComments}, {"-v", ZipAction::View},
};

// The same letters can differ from the zip side: "-d" restores directories here and deletes there.
// Test and View merely overwrite `action`, so the last one given wins.
const Flag<UnzipCommand> kUnzipFlags[] = {
    {"-t", [](UnzipCommand& c) { c.action = UnzipAction::Test; }},
    {"-v", [](UnzipCommand& c) { c.action = UnzipAction::View; }},
    {"-d", [](UnzipCommand& c) { c.restoreDirs = true; }},
    {"-o", [](UnzipCommand& c) { c.overwrite = true; }},
    {"-n", [](UnzipCommand& c) { c.newerOnly = true; }},
    {"-en", [](UnzipCommand& c) { c.order = ListOrder::Name; }},
    {"-ee", [](UnzipCommand& c) { c.order = ListOrder::Extension; }},
    {"-es", [](UnzipCommand& c) { c.order = ListOrder::Size; }},
    {"-ed", [](UnzipCommand& c) { c.order = ListOrder::Date; }},
    {"-er", [](UnzipCommand& c) { c.reverse = true; }},
    {"-q", [](UnzipCommand& c) { c.quiet = true; }},
};

template <class Cmd, size_t N>
bool ApplyFlag(const Flag<Cmd> (&table)[N], std::string_view sw, Cmd& cmd) {
  for (const Flag<Cmd>& f : table)
    if (Is(sw, f.name)) {
      f.apply(cmd);
      return true;
    }
  return false;
}

}  // namespace

bool ParseZipCommand(const std::vector<std::string>& items, ZipCommand& cmd, std::string& error) {
  // The action defaults to Add, so this flag is what tells an explicit "-a" from no action at all;
  // without it a lone "-d" would clash with the default.
  bool actionSet = false;
  for (const std::string& it : items) {
    // The length test also guards sw[1] below; a lone "-" therefore counts as an operand.
    if (it.size() < 2 || it[0] != '-') {
      if (cmd.archive.empty()) cmd.archive = it;
      else cmd.specs.push_back(it);
      continue;
    }
    std::string_view sw = it;
    char letter = char(std::tolower(static_cast<unsigned char>(sw[1])));
    if (IsDosTuning(sw) || sw == "-$") continue;
    // Taken before the tables, since whatever follows the letter is the password, with its case
    // kept. A bare "-s" leaves the password empty but still sets passwordSwitch.
    if (letter == 's') {
      cmd.passwordSwitch = true;
      cmd.password = it.substr(2);
      continue;
    }
    if (letter == 'b' && sw.size() > 2) {
      cmd.tempDir = it.substr(2);
      continue;
    }
    if (sw[1] == '&') {
      cmd.split = true;
      if (!ParseSize(sw.substr(2), cmd.volumeSize)) {
        error = "The volume size of " + it + " is not valid (at least 64k).";
        return false;
      }
      continue;
    }
    if (ApplyFlag(kZipFlags, sw, cmd)) continue;
    bool known = false;
    for (const auto& a : kZipActions) {
      if (!Is(sw, a.name)) continue;
      // Repeating the same action is accepted; only a different one is an error.
      if (actionSet && cmd.action != a.action) {
        error = "Only one of -a, -m, -f, -u, -d, -z, -c, -v may be given (" + it + ").";
        return false;
      }
      cmd.action = a.action;
      actionSet = known = true;
    }
    if (!known) {
      error = Unknown(it);
      return false;
    }
  }
  if (cmd.archive.empty()) {
    error = "No archive was named: nothing was done.";
    return false;
  }
  // Keeping the old date and taking the newest one contradict each other, so together they cancel
  // out and neither applies.
  if (cmd.keepArchiveDate && cmd.newestDate) cmd.keepArchiveDate = cmd.newestDate = false;
  return true;
}

bool ParseUnzipCommand(const std::vector<std::string>& items, UnzipCommand& cmd,
                       std::string& error) {
  for (const std::string& it : items) {
    if (it.size() < 2 || it[0] != '-') {
      char last = it.empty() ? '\0' : it.back();
      // A target is recognised only once the archive is named: in "a.zip C: D:" the drive C:
      // becomes the target and D:, coming second, goes to the specs.
      bool drive = it.size() == 2 && it[1] == ':' && std::isalpha(static_cast<unsigned char>(it[0]));
      if (cmd.archive.empty()) cmd.archive = it;
      else if (cmd.target.empty() && (last == '\\' || last == '/' || drive)) cmd.target = it;
      else cmd.specs.push_back(it);
      continue;
    }
    std::string_view sw = it;
    if (IsDosTuning(sw) || sw == "-$" || sw == "-&") continue;
    if (std::tolower(static_cast<unsigned char>(sw[1])) == 's') {
      cmd.passwordSwitch = true;
      cmd.password = it.substr(2);
    } else if (!ApplyFlag(kUnzipFlags, sw, cmd)) {
      error = Unknown(it);
      return false;
    }
  }
  if (cmd.archive.empty()) {
    error = "No archive was named: nothing was done.";
    return false;
  }
  return true;
}

}  // namespace kxengine
