// Arbitrary bytes as a ZIP archive for the engines: the reader and every member's decoding fail
// cleanly.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "engines/zip/member_data.h"
#include "engines/zip/reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The archive lives in memory: the reader opens it by its /proc name, nothing lands on disk.
  static const int fd = memfd_create("kx-zip-fuzz", MFD_CLOEXEC);
  static const std::string path = "/proc/self/fd/" + std::to_string(fd);
  if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != ssize_t(size)) return 0;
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
