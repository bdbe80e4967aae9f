// The command that starts the program, made from its registered open command.
#pragma once

#include <string>
#include <string_view>

namespace kx52fm {

// The registered value without its trailing "%1" word (and the blanks before it), each double quote
// a blank; `minimised` also trims blanks at both ends. A '%' anywhere else belongs to the path.
std::string StartCommand(std::string_view registered, bool minimised);

}  // namespace kx52fm
