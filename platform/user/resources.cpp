// Resource sets, the string table and LoadString.
#include "platform/user/resources.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>

#include "platform/gdi/picture.h"

namespace kx {
namespace {

// Keeps registered resource files in one process-wide map from folded path to bytes, and answers
// lookups by kind and name. Registration, from memory tables or a host folder, goes through add(),
// where a later file replaces an earlier one with the same path. The string table is parsed
// lazily: add() clears stringsParsed, and parseStrings() rebuilds the strings and their problem
// list when they are next needed. The map holds views, so bytes read from folders stay in `owned`,
// while bytes from memory tables remain the caller's.
struct Registry {
  std::map<std::string, std::string_view> files;  // lower-case path -> bytes
  std::vector<std::unique_ptr<std::string>> owned;  // bytes read from directories
  std::map<UINT, std::string> strings;
  std::vector<std::string> stringProblems;
  bool stringsParsed = false;
};

Registry& reg() {
  static Registry r;
  return r;
}

// Folds case byte by byte and turns backslashes into '/', so "Pictures\\Open.PIC" and
// "pictures/open.pic" give the same key.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

void add(std::string_view path, std::string_view data) {
  Registry& r = reg();
  r.files[lower(path)] = data;
  // A new file may be strings.txt itself, so the next reader must parse again.
  r.stringsParsed = false;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Fills the string map and the problem list from strings.txt. A bad line is reported and skipped,
// so the strings after it still load.
void parseStrings() {
  Registry& r = reg();
  if (r.stringsParsed) return;
  // Set before the file is looked up, so a set without strings.txt is not searched again until
  // something is registered.
  r.stringsParsed = true;
  r.strings.clear();
  r.stringProblems.clear();
  auto it = r.files.find("strings.txt");
  if (it == r.files.end()) return;
  std::string_view all = it->second;
  int lineNo = 0;
  size_t pos = 0;
  // The loop admits pos == size so that a last line without a newline is handled; the checks of
  // end against the size leave the loop after it.
  while (pos <= all.size()) {
    size_t end = all.find('\n', pos);
    if (end == std::string_view::npos) end = all.size();
    std::string_view line = trim(all.substr(pos, end - pos));
    ++lineNo;
    pos = end + 1;
    if (line.empty() || line[0] == '#') {
      if (end == all.size()) break;
      continue;
    }
    size_t i = 0;
    UINT number = 0;
    bool digits = false;
    while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) {
      number = number * 10 + UINT(line[i] - '0');
      digits = true;
      ++i;
    }
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == ',')) ++i;
    std::string text;
    // An entry needs a number up to 65535, a quoted text, and nothing but blanks after it. `5 "a"
    // x` is rejected because trimming the rest leaves "x". readQuoted has already moved i past the
    // closing quote when the rest is tested.
    if (!digits || number > 0xFFFF || i >= line.size() || !readQuoted(line, i, text) ||
        !trim(line.substr(i)).empty()) {
      r.stringProblems.push_back("strings.txt:" + std::to_string(lineNo) +
                                 ": expected NUMBER \"text\"");
    } else if (r.strings.count(number)) {
      // The first definition of a number wins; the repeat is reported and dropped.
      r.stringProblems.push_back("strings.txt:" + std::to_string(lineNo) + ": string " +
                                 std::to_string(number) + " is defined twice");
    } else {
      r.strings[number] = std::move(text);
    }
    if (end == all.size()) break;
  }
}

}  // namespace

// Copies characters into out while decoding escapes. False means no opening quote, no closing
// quote or an unknown escape; out may then hold part of the text and i may have moved, so callers
// should use neither.
bool readQuoted(std::string_view s, size_t& i, std::string& out) {
  if (i >= s.size() || s[i] != '"') return false;
  out.clear();
  for (++i; i < s.size(); ++i) {
    char c = s[i];
    if (c == '"') {
      ++i;
      return true;
    }
    if (c != '\\') {
      out.push_back(c);
      continue;
    }
    // A backslash as the last character has nothing to escape, so the text counts as unterminated.
    if (++i >= s.size()) return false;
    char e = s[i];
    switch (e) {
      case 'n': out.push_back('\n'); break;
      case 't': out.push_back('\t'); break;
      case 'r': out.push_back('\r'); break;
      case 'a': out.push_back('\a'); break;
      case '\\': out.push_back('\\'); break;
      case '"': out.push_back('"'); break;
      case '\'': out.push_back('\''); break;
      case 'x': {
        int v = 0, n = 0;
        // Takes at most two hex digits and looks one ahead, leaving i on the last digit for the
        // outer loop to step over. `\x41B` gives 'A' and then a plain 'B'.
        while (n < 2 && i + 1 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1]))) {
          char h = s[++i];
          v = v * 16 + (std::isdigit(static_cast<unsigned char>(h)) ? h - '0' : (std::tolower(h) - 'a' + 10));
          ++n;
        }
        if (n == 0) return false;
        out.push_back(char(v));
        break;
      }
      default:
        // Up to three octal digits, the first already in e: `\101` gives 1, then 8, then 65, which
        // is 'A'.
        if (e >= '0' && e <= '7') {
          int v = e - '0', n = 1;
          while (n < 3 && i + 1 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '7') {
            v = v * 8 + (s[++i] - '0');
            ++n;
          }
          out.push_back(char(v));
        } else {
          return false;
        }
    }
  }
  return false;
}

std::string resourceName(LPCSTR name) {
  if (!name) return "";
  // The pointer value itself is the number and must not be dereferenced: MAKEINTRESOURCE(12) gives
  // "12".
  if (IS_INTRESOURCE(name)) return std::to_string(uintptr_t(name));
  return name;
}

// Tries the path with the kind's usual extension first, then the bare path, so both
// "pictures/7.pic" and a file registered without extension are found. The view in data points at
// the registered bytes and is left alone on failure.
bool findResource(std::string_view kind, LPCSTR name, std::string_view& data) {
  std::string base = std::string(kind) + "/" + lower(resourceName(name));
  Registry& r = reg();
  static const std::map<std::string, std::string> extensions = {
      {"pictures", ".pic"}, {"menus", ".menu"}, {"accelerators", ".acc"}, {"dialogs", ".dlg"}};
  auto ext = extensions.find(std::string(kind));
  if (ext != extensions.end()) {
    auto it = r.files.find(base + ext->second);
    if (it != r.files.end()) {
      data = it->second;
      return true;
    }
  }
  auto it = r.files.find(base);
  if (it == r.files.end()) return false;
  data = it->second;
  return true;
}

std::vector<std::pair<std::string, std::string_view>> resourcesOfKind(std::string_view kind) {
  std::vector<std::pair<std::string, std::string_view>> out;
  // The slash belongs to the prefix, so kind "menus" does not match a folder such as "menus2".
  std::string prefix = std::string(kind) + "/";
  for (const auto& [path, data] : reg().files) {
    if (path.compare(0, prefix.size(), prefix) != 0) continue;
    std::string name = path.substr(prefix.size());
    // Cuts at the last dot, so "a.b.pic" is listed as "a.b".
    if (size_t dot = name.rfind('.'); dot != std::string::npos) name.resize(dot);
    out.emplace_back(name, data);
  }
  return out;
}

// Parses the strings if needed, then tries to decode each picture just for its error text; the
// results go into a new list, so repeated calls don't pile up.
std::vector<std::string> resourceProblems() {
  parseStrings();
  std::vector<std::string> out = reg().stringProblems;
  for (const auto& [name, data] : resourcesOfKind("pictures")) {
    std::string error;
    if (!parsePicture(data, error)) out.push_back("pictures/" + name + ".pic: " + error);
  }
  return out;
}

}  // namespace kx

using namespace kx;

// The bytes are not copied: the table's data must stay in place as long as resources are looked
// up. Entries with a null path are skipped.
void WINAPI KxRegisterResources(const KxResourceFile* files, size_t count) {
  for (size_t i = 0; files && i < count; ++i)
    if (files[i].path)
      add(files[i].path, std::string_view(reinterpret_cast<const char*>(files[i].data), files[i].size));
}

// Registers each regular file under its path relative to the folder. A failure part way returns
// FALSE but keeps the files already added.
BOOL WINAPI KxRegisterResourceDirectory(LPCSTR hostDirectory) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!hostDirectory || !fs::is_directory(hostDirectory, ec)) return FALSE;
  fs::path root(hostDirectory);
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    std::ifstream in(it->path(), std::ios::binary);
    if (!in) return FALSE;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // The string lives on the heap, so the view given to add() stays good when the vector of
    // owners grows.
    auto owned = std::make_unique<std::string>(bytes.str());
    add(fs::relative(it->path(), root, ec).generic_string(), *owned);
    reg().owned.push_back(std::move(owned));
  }
  return !ec;
}

// Both outputs are optional. The data points into the registered bytes, which need not end in a
// zero, so callers should go by size.
BOOL WINAPI KxFindResource(LPCSTR kind, LPCSTR name, const char** data, size_t* size) {
  std::string_view d;
  if (!kind || !findResource(kind, name, d)) return FALSE;
  if (data) *data = d.data();
  if (size) *size = d.size();
  return TRUE;
}

int WINAPI LoadString(HINSTANCE, UINT id, LPSTR buffer, int bufferSize) {
  if (!buffer || bufferSize <= 0) return 0;
  parseStrings();
  auto it = reg().strings.find(id);
  if (it == reg().strings.end()) {
    buffer[0] = 0;
    return 0;
  }
  // Leaves room for the closing zero: "Hello" into a 4-byte buffer stores "Hel" and returns 3.
  int n = std::min(int(it->second.size()), bufferSize - 1);
  std::memcpy(buffer, it->second.data(), size_t(n));
  buffer[n] = 0;
  return n;
}
