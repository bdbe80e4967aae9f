// The Desktop Entry rules for the values KX5DLL writes: strings escaped for the key file, and an
// Exec line whose arguments are quoted so that every path arrives as exactly one argument.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kx5 {

// A string value: backslash, line breaks and tabs as escapes, a leading blank as "\s". Other control
// characters become blanks (a name is shown, never run).
std::string EscapeValue(std::string_view text);

// One Exec argument: as it is when it holds no reserved character, else in double quotes with the
// four characters that keep their meaning there escaped; "%" doubled either way.
std::string QuoteExecArgument(std::string_view argument);

// The Exec value for the argument vector (program first), escaped as a string value. Nothing when an
// argument cannot be carried: it is empty, not UTF-8 or holds a control character other than a tab
// or line break.
std::optional<std::string> ExecValue(const std::vector<std::string>& arguments);

// True for text a key file can hold: UTF-8 without NUL.
bool IsUtf8(std::string_view text);

// A file name part made of letters, digits, '-' and '_' only, lower case, at most 64 characters;
// empty when nothing of `text` is left.
std::string SafeBaseName(std::string_view text);

}  // namespace kx5
