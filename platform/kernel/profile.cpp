// Private profile files: sections of "key=value" lines, read and edited in place.
#include <strings.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos.h"
#include "platform/dos/lookup.h"
#include "platform/gdi/printer.h"
#include "platform/kernel.h"
#include "platform/kernel/atomic_file.h"
#include "platform/kernel/text_out.h"

namespace {

constexpr char kWinIni[] = "WIN.INI";

std::string_view Trim(std::string_view s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

bool SameName(std::string_view a, std::string_view b) {
  // An empty view may carry no pointer at all.
  return a.size() == b.size() && (a.empty() || strncasecmp(a.data(), b.data(), a.size()) == 0);
}

// One line as the reader sees it. Everything else (comments, blank and unknown lines) is kept verbatim.
struct Parsed {
  enum Kind { kOther, kSection, kKey } kind = kOther;
  std::string_view name;
  std::string_view value;
};

Parsed Parse(std::string_view line) {
  Parsed p;
  // Callers name sections and keys by C strings: a line means what comes before a NUL in it, so
  // every name listed can be asked for again.
  std::string_view t = Trim(line.substr(0, line.find('\0')));
  if (t.empty() || t[0] == ';') return p;
  if (t[0] == '[') {
    size_t close = t.find(']');
    p.kind = Parsed::kSection;
    p.name = Trim(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    return p;
  }
  size_t eq = t.find('=');
  if (eq == std::string_view::npos) return p;
  p.kind = Parsed::kKey;
  p.name = Trim(t.substr(0, eq));
  p.value = Trim(t.substr(eq + 1));
  // One pair of matching quotes around a value is not part of it.
  if (p.value.size() >= 2 && (p.value.front() == '"' || p.value.front() == '\'') &&
      p.value.back() == p.value.front())
    p.value = p.value.substr(1, p.value.size() - 2);
  return p;
}

class Profile {
 public:
  explicit Profile(std::string path) : path_(std::move(path)) {
    std::string data;
    if (!KxReadWholeFile(path_, data)) return;
    size_t i = 0;
    while (i < data.size()) {
      size_t nl = data.find('\n', i);
      size_t end = nl == std::string::npos ? data.size() : nl;
      std::string line = data.substr(i, end - i);
      // Every carriage return before the line feed belongs to the line end: one kept in the line
      // would become the line end once the file is written back, and change what the line says.
      if (!line.empty() && line.back() == '\r' && lines_.empty()) crlf_ = true;
      while (!line.empty() && line.back() == '\r') line.pop_back();
      lines_.push_back(std::move(line));
      i = end + 1;
    }
  }

  // Index of the first header of `section`, or npos.
  size_t FindSection(std::string_view section) const {
    for (size_t i = 0; i < lines_.size(); ++i) {
      Parsed p = Parse(lines_[i]);
      if (p.kind == Parsed::kSection && SameName(p.name, section)) return i;
    }
    return npos;
  }
  // One past the last line of the section whose header is at `header`.
  size_t SectionEnd(size_t header) const {
    size_t i = header + 1;
    while (i < lines_.size() && Parse(lines_[i]).kind != Parsed::kSection) ++i;
    return i;
  }
  size_t FindKey(size_t header, std::string_view key) const {
    for (size_t i = header + 1, end = SectionEnd(header); i < end; ++i) {
      Parsed p = Parse(lines_[i]);
      if (p.kind == Parsed::kKey && SameName(p.name, key)) return i;
    }
    return npos;
  }

  std::vector<std::string_view> SectionNames() const {
    std::vector<std::string_view> names;
    for (const std::string& l : lines_) {
      Parsed p = Parse(l);
      if (p.kind == Parsed::kSection) names.push_back(p.name);
    }
    return names;
  }
  std::vector<std::string_view> KeyNames(size_t header) const {
    std::vector<std::string_view> names;
    for (size_t i = header + 1, end = SectionEnd(header); i < end; ++i) {
      Parsed p = Parse(lines_[i]);
      if (p.kind == Parsed::kKey) names.push_back(p.name);
    }
    return names;
  }
  std::string_view Value(size_t line) const { return Parse(lines_[line]).value; }

  void DeleteSection(size_t header) {
    lines_.erase(lines_.begin() + static_cast<long>(header), lines_.begin() + static_cast<long>(SectionEnd(header)));
  }
  void DeleteLine(size_t line) { lines_.erase(lines_.begin() + static_cast<long>(line)); }

  void Set(std::string_view section, std::string_view key, std::string_view value) {
    size_t header = FindSection(section);
    if (header == npos) {
      if (!lines_.empty() && !Trim(lines_.back()).empty()) lines_.emplace_back();
      std::string headerLine(1, '[');
      headerLine.append(section).push_back(']');
      lines_.push_back(std::move(headerLine));
      lines_.push_back(std::string(key) + "=" + std::string(value));
      return;
    }
    size_t at = FindKey(header, key);
    if (at != npos) {
      // The key keeps its spelling on disk; only the value changes.
      std::string_view old = lines_[at];
      lines_[at] = std::string(Trim(old.substr(0, old.find('=')))) + "=" + std::string(value);
      return;
    }
    // A new key goes after the section's last non-blank line, ahead of the gap before the next one.
    size_t end = SectionEnd(header);
    while (end > header + 1 && Trim(lines_[end - 1]).empty()) --end;
    lines_.insert(lines_.begin() + static_cast<long>(end), std::string(key) + "=" + std::string(value));
  }

  bool Save() const {
    std::string data;
    const char* eol = crlf_ ? "\r\n" : "\n";
    for (const std::string& l : lines_) data += l + eol;
    // Settings are written a key at a time, hundreds at the end of a run: not flushed to the disk
    // one by one, which would make that take seconds.
    return KxWriteFileAtomically(path_, data, false);
  }

  static constexpr size_t npos = static_cast<size_t>(-1);

 private:
  std::string path_;
  std::vector<std::string> lines_;
  bool crlf_ = false;
};

// One profile operation at a time in this process: a write reads, edits and replaces the whole file.
std::mutex& ProfileLock() {
  static std::mutex m;
  return m;
}

bool ResolveProfile(LPCSTR fileName, std::string& host) {
  if (!fileName || !*fileName) return false;
  std::string_view name(fileName);
  if (name.find_first_of("\\/:") == std::string_view::npos) {
    std::string dir = KxSettingsDirectory();
    host = dir + "/" + KxMatchName(dir, std::string(name));
    return true;
  }
  return DosPathToHost(name, host);
}

// A zero-separated list ending in a second zero, cut to the buffer as the Win16 calls do.
int CopyList(const std::vector<std::string_view>& names, LPSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  if (size < 2) {
    buffer[0] = '\0';
    return 0;
  }
  int used = 0;
  for (std::string_view n : names) {
    if (used + static_cast<int>(n.size()) + 2 > size) {
      int room = size - 2 - used;
      if (room > 0) n.copy(buffer + used, static_cast<size_t>(room));
      buffer[size - 2] = '\0';
      buffer[size - 1] = '\0';
      return size - 2;
    }
    n.copy(buffer + used, n.size());
    used += static_cast<int>(n.size());
    buffer[used++] = '\0';
  }
  buffer[used] = '\0';
  return used > 0 ? used : 0;
}

bool HasLineBreak(LPCSTR s) { return s && std::string_view(s).find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size,
                            LPCSTR fileName) {
  std::string host;
  // A default loses its trailing blanks, as a value read from the file does.
  std::string_view fallback = defaultValue ? defaultValue : "";
  fallback = fallback.substr(0, fallback.find_last_not_of(" \t") + 1);
  if (!ResolveProfile(fileName, host)) return section && key ? KxCopyOut(fallback, buffer, size) : CopyList({}, buffer, size);
  std::lock_guard<std::mutex> lock(ProfileLock());
  Profile profile(host);
  if (!section) return CopyList(profile.SectionNames(), buffer, size);
  // Names are compared without their outer blanks, as a write stores them.
  size_t header = profile.FindSection(Trim(section));
  if (!key) return CopyList(header == Profile::npos ? std::vector<std::string_view>{} : profile.KeyNames(header), buffer, size);
  size_t line = header == Profile::npos ? Profile::npos : profile.FindKey(header, Trim(key));
  return KxCopyOut(line == Profile::npos ? fallback : profile.Value(line), buffer, size);
}

UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR fileName) {
  if (!section || !key) return static_cast<UINT>(defaultValue);
  char text[64];
  if (GetPrivateProfileString(section, key, "", text, sizeof text, fileName) == 0) return static_cast<UINT>(defaultValue);
  return static_cast<UINT>(std::strtol(text, nullptr, 10));
}

BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
  std::string host;
  if (!section || !ResolveProfile(fileName, host)) return FALSE;
  if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value)) return FALSE;
  if (std::string_view(section).find(']') != std::string_view::npos || Trim(section).empty()) return FALSE;
  if (key && (std::string_view(key).find('=') != std::string_view::npos || Trim(key).empty())) return FALSE;
  std::lock_guard<std::mutex> lock(ProfileLock());
  Profile profile(host);
  size_t header = profile.FindSection(Trim(section));
  if (!key) {
    if (header == Profile::npos) return TRUE;
    profile.DeleteSection(header);
  } else if (!value) {
    size_t line = header == Profile::npos ? Profile::npos : profile.FindKey(header, Trim(key));
    if (line == Profile::npos) return TRUE;
    profile.DeleteLine(line);
  } else {
    profile.Set(Trim(section), Trim(key), value);
  }
  return profile.Save() ? TRUE : FALSE;
}

int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size) {
  // The default printer follows the system's default queue unless the profile names one.
  if (section && key && !strcasecmp(std::string(Trim(section)).c_str(), "windows") &&
      !strcasecmp(std::string(Trim(key)).c_str(), "device")) {
    std::string entry = kx::defaultPrinterEntry();
    return GetPrivateProfileString(section, key, entry.c_str(), buffer, size, kWinIni);
  }
  return GetPrivateProfileString(section, key, defaultValue, buffer, size, kWinIni);
}

UINT GetProfileInt(LPCSTR section, LPCSTR key, int defaultValue) {
  return GetPrivateProfileInt(section, key, defaultValue, kWinIni);
}

BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value) {
  return WritePrivateProfileString(section, key, value, kWinIni);
}
