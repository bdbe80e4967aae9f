// A help file read into topics.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/windef.h"

namespace kx {

struct HelpTopic {
  DWORD context = 0;
  std::string title;
  std::vector<std::string> keywords;
  // Paragraphs and list lines joined with CR LF, as a multi-line edit shows them: the edit wraps
  // each paragraph to the window.
  std::string text;
};

struct HelpFile {
  std::string title;
  DWORD contents = 0;
  std::vector<HelpTopic> topics;

  const HelpTopic* find(DWORD context) const;
  const HelpTopic* contentsTopic() const;
  // Topics with a keyword starting with the key (case-blind); exact matches only when asked.
  std::vector<std::pair<std::string, const HelpTopic*>> byKeyword(std::string_view key, bool exact) const;
  // The topic a name in a list of topics stands for: by its title, a keyword, or the start of its
  // title (case-blind); null when none.
  const HelpTopic* named(std::string_view name) const;
};

bool parseHelpFile(std::string_view text, HelpFile& out, std::string& error);

}  // namespace kx
