// Reading a comment back from its archive, at the place its comment row records.
#pragma once

#include <string>
#include <string_view>

// The comment of a comment row: for an ARJ archive what follows the member's name and its zero
// byte, for a ZIP archive the whole text; line feeds become CR LF and code page 437 the program's
// text. False when the row carries no position or the archive cannot be read there.
bool ReadArchiveComment(std::string_view archivePath, int kind, std::string_view row, std::string& text);
