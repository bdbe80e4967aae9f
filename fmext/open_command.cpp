/*
 * Turns a registered open command into one that can be started without a file.
 */
#include "fmext/open_command.h"

#include <algorithm>

namespace kx52fm {
namespace {

bool Blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string StartCommand(std::string_view registered, bool minimised) {
  std::string command(registered);
  size_t end = command.size();
  while (end > 0 && Blank(command[end - 1])) --end;
  // Only a word of its own: "x%1" and "C:\100%1\KX52" keep their '%'.
  if (end >= 2 && command.compare(end - 2, 2, "%1") == 0 && (end == 2 || Blank(command[end - 3]))) {
    // "KX52.EXE %1" becomes "KX52.EXE", and a lone "%1" becomes an empty command.
    end -= 2;
    while (end > 0 && Blank(command[end - 1])) --end;
    command.resize(end);
  }
  std::replace(command.begin(), command.end(), '"', ' ');
  if (minimised) {
    // Runs after the quotes became blanks, so those at the ends are trimmed too; a command of
    // blanks alone gives an empty string.
    size_t first = command.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    command = command.substr(first, command.find_last_not_of(" \t") - first + 1);
  }
  return command;
}

}  // namespace kx52fm
