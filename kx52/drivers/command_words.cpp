/*
 * Writes and reads command words under one rule, in which double quotes protect blanks and there
 * is no escape character.
 */
#include "kx52/drivers/command_words.h"

std::optional<std::string> QuoteCommandWord(std::string_view word) {
  // An empty word is quoted too, since unquoted it would vanish when the line is split.
  bool blank = word.empty();
  for (char ch : word) {
    if (ch == '"' || (static_cast<unsigned char>(ch) < 0x20 && ch != '\t') || ch == 0x7f) return std::nullopt;
    if (ch == ' ' || ch == '\t') blank = true;
  }
  if (!blank) return std::string(word);
  std::string quoted(1, '"');
  return quoted.append(word).append(1, '"');
}

std::vector<std::string> SplitCommandLine(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false, quoted = false;
  for (char ch : line) {
    if (ch == '"') {
      quoted = !quoted;
      // Set even when nothing stands between the quotes, so "" yields an empty word and a"b c"d
      // yields ab cd.
      inWord = true;
    } else if (!quoted && (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n')) {
      if (inWord) words.push_back(std::move(word));
      word.clear();
      inWord = false;
    } else {
      word += ch;
      inWord = true;
    }
  }
  if (inWord) words.push_back(std::move(word));
  return words;
}
