// The extractor at the front of a program made by zip2exe: it extracts the archive that follows
// it into the current directory. "-o" replaces files that exist; without it they are kept.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "engines/commands/safe_files.h"
#include "engines/zip/error.h"
#include "engines/zip/member_data.h"
#include "engines/zip/reader.h"

namespace {

// The password: KX_ZIP_PASSWORD when set, else asked once on the terminal without echo.
std::string AskPassword() {
  if (const char* env = getenv("KX_ZIP_PASSWORD")) return env;
  fprintf(stderr, "Password: ");
  termios saved{};
  bool tty = tcgetattr(0, &saved) == 0;
  if (tty) {
    termios quiet = saved;
    quiet.c_lflag &= tcflag_t(~ECHO);
    tcsetattr(0, TCSANOW, &quiet);
  }
  std::string password;
  for (char ch; read(0, &ch, 1) == 1 && ch != '\n';) password += ch;
  if (tty) tcsetattr(0, TCSANOW, &saved);
  fprintf(stderr, "\n");
  return password;
}

std::string SelfPath() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, size_t(n)) : std::string();
}

}  // namespace

int main(int argc, char** argv) {
  bool overwrite = false;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "-o") == 0) {
      overwrite = true;
    } else {
      fprintf(stderr, "Usage: %s [-o]\nExtracts the archive it holds into the current directory; -o replaces "
                      "files that exist.\n", argv[0]);
      return 2;
    }
  }
  int failed = 0, skipped = 0, done = 0;
  try {
    kxzip::ZipReader archive(SelfPath());
    kxengine::TargetDir target(".");
    std::optional<std::string> password;
    for (const kxzip::Member& m : archive.members()) {
      try {
        if (m.isDirectory()) {
          target.MakeDirs(m.name.substr(0, m.name.find_last_not_of('/') + 1), true);
          continue;
        }
        time_t mtime;
        if (target.Probe(m.name, mtime) != 0 && !overwrite) {
          printf("  kept:      %s (it exists; -o replaces it)\n", m.name.c_str());
          ++skipped;
          continue;
        }
        kxzip::DataSpan span = archive.Locate(m);
        if (m.encrypted() && !password) password = AskPassword();
        target.MakeDirs(m.name, false);
        kxengine::TargetDir::File file(target, m.name, m.size);
        kxzip::Fault fault = kxzip::DecodeMember(archive, m, span, password.value_or(""),
                                                 [&](const uint8_t* p, size_t n) { file.Write(p, n); });
        if (fault != kxzip::Fault::None) {
          fprintf(stderr, "  failed:    %s: %s\n", m.name.c_str(), kxzip::FaultText(fault));
          ++failed;
          continue;
        }
        file.Finish(m.mtime, m.unixMode());
        printf("  extracted: %s\n", m.name.c_str());
        ++done;
      } catch (const kxzip::ZipError& e) {
        fprintf(stderr, "  failed:    %s: %s\n", m.name.c_str(), e.what());
        ++failed;
      }
    }
  } catch (const kxzip::ZipError& e) {
    fprintf(stderr, "%s\n", e.what());
    return 2;
  }
  printf("%d extracted, %d kept, %d failed.\n", done, skipped, failed);
  return failed ? 1 : 0;
}
