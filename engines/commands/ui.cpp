/*
 * Joins report lines into one text, replacing the middle of a long list with a count.
 */
#include "engines/commands/ui.h"

namespace kxengine {

std::string ShortReport(const std::vector<std::string>& lines) {
  constexpr size_t kLines = 16;
  std::string text;
  for (size_t i = 0; i < lines.size(); i++) {
    // Of 20 lines, 0 to 15 and 19 are kept, with "... 3 more" between; 17 lines are all kept.
    if (i < kLines || i + 1 == lines.size()) text += lines[i] + "\n";
    else if (i == kLines) text += "... " + std::to_string(lines.size() - kLines - 1) + " more\n";
  }
  return text;
}

}  // namespace kxengine
