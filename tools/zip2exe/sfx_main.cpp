// The extractor at the front of a program made by zip2exe: it extracts the archive that follows
// it into the current directory, through the engines' one extraction core (names kept inside the
// directory, overlapping members refused, files complete or absent). "-o" replaces files that
// exist; without it they are kept.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engines/commands/console_ui.h"
#include "engines/commands/extraction.h"
#include "engines/engine.h"
#include "engines/zip/error.h"

namespace {

std::string SelfPath() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, size_t(n)) : std::string();
}

// Answers "no" to every replacement, so existing files are kept without a question.
class KeepingUi : public kxengine::ConsoleUi {
 public:
  kxengine::OverwriteAnswer AskOverwrite(std::string_view) override { return kxengine::OverwriteAnswer::None; }
};

}  // namespace

int main(int argc, char** argv) {
  kxengine::ExtractOptions options;
  options.restoreDirs = true;
  options.source = kxengine::PasswordSource::EnvironmentThenAsk;  // KX_ZIP_PASSWORD, else asked
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "-o") == 0) {
      options.overwrite = true;
    } else {
      fprintf(stderr, "Usage: %s [-o]\nExtracts the archive it holds into the current directory; -o replaces "
                      "files that exist.\n", argv[0]);
      return 2;
    }
  }
  KeepingUi ui;
  try {
    kxzip::ZipReader archive(SelfPath());
    kxengine::TargetDir target(".");
    std::vector<const kxzip::Member*> all;
    for (const kxzip::Member& m : archive.members()) all.push_back(&m);
    int result = kxengine::ExtractMembers(archive, all, &target, options, ui);
    return result == KX_ENGINE_OK ? 0 : result == KX_ENGINE_CANCELLED ? 130 : 1;
  } catch (const kxzip::ZipError& e) {
    fprintf(stderr, "%s\n", e.what());
    return 2;
  }
}
