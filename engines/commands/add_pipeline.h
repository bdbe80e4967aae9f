// Writing a new archive from kept members and disk files: files are read and compressed on every
// core (large files in pieces), and written in order by the calling thread. Memory in flight is
// bounded, whatever the sizes.
#pragma once

#include <string>
#include <vector>

#include "engines/commands/ui.h"
#include "engines/zip/reader.h"
#include "engines/zip/writer.h"

namespace kxengine {

struct OutputItem {
  // A kept member, copied as stored (`original` in the old archive, described as `member`).
  const kxzip::Member* original = nullptr;
  // Otherwise a disk file: `member` gives its name, times and attributes.
  std::string host;
  uint64_t size = 0;
  bool link = false;  // a symbolic link: its target is the data
  kxzip::Member member;
  bool written = false;  // set once the item is in the archive
};

struct PipelineOptions {
  int level = 6;
  std::string password;
  bool aes = false;  // encrypted members are AES-256 rather than traditional
  bool progress = true;
};

class CancelledError {};

// Writes every item in order. A file that cannot be read is reported through `ui` and left out
// (its `written` stays false). Throws CancelledError when the user stops, ZipError when the
// archive cannot be written.
void WriteItems(kxzip::ZipWriter& w, const kxzip::ZipReader* from, std::vector<OutputItem>& items,
                const PipelineOptions& options, EngineUi& ui);

}  // namespace kxengine
