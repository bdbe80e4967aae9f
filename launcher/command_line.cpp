/*
 * Parses the launcher's arguments and takes command texts and DOS names apart. The helpers return
 * views into the text they are given, so that text must outlive the result.
 */
#include "launcher/command_line.h"

#include <strings.h>

std::optional<LaunchOptions> ParseLaunchOptions(const std::vector<std::string>& args) {
  LaunchOptions options;
  for (const std::string& arg : args) {
    if (arg.size() == 2 && (arg[0] == '-' || arg[0] == '/')) {
      switch (arg[1]) {
        case 'T': case 't': options.temporary = true; continue;
        case 'B': case 'b': options.background = true; continue;
        case 'V': case 'v': options.scanner = true; continue;
        default: return std::nullopt;
      }
    }
    // Other arguments are pieces of one directory name, split at its blanks: "-t", "C:\My", "Temp"
    // give "C:\My Temp".
    if (!options.tempDir.empty()) options.tempDir += ' ';
    options.tempDir += arg;
  }
  if (options.tempDir.empty()) return std::nullopt;
  return options;
}

std::string_view TrimCommandText(std::string_view text) {
  while (!text.empty()) {
    char last = text.back();
    // '\x1a' is the DOS end-of-file character.
    if (last != '\r' && last != '\n' && last != '\0' && last != ' ' && last != '\t' && last != '\x1a') break;
    text.remove_suffix(1);
  }
  return text;
}

std::string_view DosBaseName(std::string_view path) {
  // The colon counts as a separator too, so "C:a.txt" gives "a.txt".
  size_t cut = path.find_last_of("\\/:");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

std::string_view DosStem(std::string_view name) {
  // More than four characters are required, so a bare ".exe" does not become an empty stem.
  if (name.size() > 4 && name[name.size() - 4] == '.') {
    std::string ext(name.substr(name.size() - 3));
    for (const char* known : {"exe", "com", "bat"})
      if (strcasecmp(ext.c_str(), known) == 0) return name.substr(0, name.size() - 4);
  }
  return name;
}
