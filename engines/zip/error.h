// The one failure type of the zip library: a message in plain words for the user.
#pragma once

#include <stdexcept>
#include <string>

namespace kxzip {

class ZipError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A failure of a system call, with the file it concerned and the system's reason.
[[noreturn]] void ThrowSystemError(const std::string& what, const std::string& path);

}  // namespace kxzip
