// The one quoting rule of the command lines that the program hands to its engines and to the DOS
// launcher: the program's builders write words with it and the launcher reads them back with it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// `word` as it must stand in a command line to arrive as one word: in double quotes when it holds
// a blank or a tab, as it is otherwise. Nothing when the rule cannot carry it: a double quote, a
// line break or another control character would split or end the command.
std::optional<std::string> QuoteCommandWord(std::string_view word);

// Splits a command line at blanks, tabs and line ends; a double-quoted stretch stays in one word (the
// quotes are dropped). Runs of blanks count as one separator.
std::vector<std::string> SplitCommandLine(std::string_view line);
