// Arbitrary bytes as a ZIP archive for the engines: the reader and every member's decoding fail
// cleanly.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "engines/zip/member_data.h"
#include "engines/zip/reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/kx-zip-fuzz-" + std::to_string(getpid()) + ".zip";
  int fd = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
  if (fd < 0) return 0;
  bool ok = write(fd, data, size) == ssize_t(size);
  close(fd);
  if (!ok) return 0;
  try {
    kxzip::ZipReader r(path);
    for (const kxzip::Member& m : r.members()) {
      if (m.size > (16u << 20)) continue;  // keep each run small
      try {
        kxzip::DataSpan span = r.Locate(m);
        kxzip::DecodeMember(r, m, span, "pw", [](const uint8_t*, size_t) {});
      } catch (const kxzip::ZipError&) {
      }
    }
  } catch (const kxzip::ZipError&) {
  }
  return 0;
}
