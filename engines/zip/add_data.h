// Adding data to a writer as one member: compression (or storing when that is not smaller),
// CRC and encryption.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

#include "engines/zip/writer.h"

namespace kxzip {

struct AddOptions {
  int level = 6;                // 0 stores; 1 to 12 deflate
  std::string_view password;    // empty: not encrypted
};

// Writes `data` as member `m` (name, times, attributes and comment taken from it).
void AddBuffer(ZipWriter& w, Member m, std::string_view data, const AddOptions& options);

// A member description for a host file: name as given, times and Unix mode from `st`.
Member MemberForFile(const std::string& name, const struct stat& st);

}  // namespace kxzip
