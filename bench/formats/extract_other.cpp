// Extracts one read-only-format archive (tar and its compressed forms, 7z, ...) with its paths
// through the internal engine, as Edit > Extract does, for formats_bench.py to time.
// Usage: bench_extract_other ARCHIVE TARGET_DIR
#include <cstdio>

#include "kx52/drivers/other_archive.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s ARCHIVE TARGET_DIR\n", argv[0]);
    return 2;
  }
  OtherOutcome outcome = ExtractOtherArchive(argv[1], argv[2], {}, true);
  for (const std::string& problem : outcome.problems) std::fprintf(stderr, "%s\n", problem.c_str());
  if (!outcome.succeeded) return 1;
  std::printf("%lld files\n", static_cast<long long>(outcome.files));
  return 0;
}
