// kxlist ARCHIVE [MASK]: reads a ZIP or ARJ archive with the program's own readers and prints the
// lines the program writes for a printed listing, CR LF included. A reported failure prints the
// message on standard error and exits with 1. An archive is read as ARJ when it starts with an ARJ
// header id, as ZIP otherwise.
#include <cstdio>
#include <string>
#include <string_view>

#include "kx52/catalogue/arj_reader.h"
#include "kx52/catalogue/rows.h"
#include "kx52/catalogue/zip_reader.h"
#include "kx52/core/messages.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fputs("usage: kxlist ARCHIVE [MASK]\n", stderr);
    return 2;
  }
  std::string_view path = argv[1];
  std::string_view mask = argc > 2 ? argv[2] : "*.*";

  // Lines go out as they come, through one large buffer; a line comes in many small pieces, and
  // only this thread writes, so the stream is not locked for each.
  static char buffer[1 << 20];
  std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
  CatalogueSink sink = OutputFileSink([](std::string_view text) { fwrite_unlocked(text.data(), 1, text.size(), stdout); });
  std::string failure;
  sink.report = [&](int stringId, std::string_view argument, unsigned) {
    failure = StringMessage(stringId, argument);
  };
  int result = IsArjArchive(path) ? ReadArjCatalogueFile(path, sink, mask) : ReadZipCatalogueFile(path, sink, mask);
  std::fflush(stdout);
  if (result < 0) {
    // A missing file is the one failure the readers do not report.
    if (failure.empty()) failure = "kxlist: " + std::string(path) + ": no such file";
    std::fprintf(stderr, "%s\n", failure.c_str());
    return 1;
  }
  return 0;
}
