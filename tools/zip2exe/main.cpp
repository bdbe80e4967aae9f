// zip2exe ARCHIVE: makes ARCHIVE's self-extracting program beside it (ARCHIVE.ZIP becomes
// ARCHIVE.EXE): the extractor program followed by the archive's members, offsets adjusted.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "engines/commands/extraction.h"
#include "engines/commands/safe_files.h"
#include "engines/zip/error.h"
#include "engines/zip/reader.h"
#include "engines/zip/writer.h"
#include "launcher/programs.h"
#include "platform/dos.h"

namespace {

// NAME.ZIP gives NAME.EXE (the extension in the case of the original), NAME gives NAME.exe.
std::string ProgramName(const std::string& archive) {
  size_t slash = archive.rfind('/');
  size_t dot = archive.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return archive + ".exe";
  bool upper = dot + 1 < archive.size() && archive[dot + 1] >= 'A' && archive[dot + 1] <= 'Z';
  return archive.substr(0, dot) + (upper ? ".EXE" : ".exe");
}

bool MayReplace(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return true;
  if (!isatty(0)) {
    fprintf(stderr, "%s exists already; it is left as it is.\n", HostPathToDos(path).c_str());
    return false;
  }
  printf("%s exists already. Replace it (y/n)? ", HostPathToDos(path).c_str());
  fflush(stdout);
  int answer = getchar();
  return answer == 'y' || answer == 'Y';
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "Usage: zip2exe ARCHIVE\nMakes a self-extracting program of a ZIP archive, beside it.\n");
    return 2;
  }
  std::string archive;
  if (!DosPathToHost(argv[1], archive)) {
    fprintf(stderr, "%s: no such drive or path.\n", argv[1]);
    return 2;
  }
  std::string stubPath = ProgramDirectory() + "/zip2exe.sfx";
  std::ifstream stubFile(stubPath, std::ios::binary);
  if (!stubFile) {
    fprintf(stderr, "The extractor %s is missing: build Kestrix again (make).\n", HostPathToDos(stubPath).c_str());
    return 2;
  }
  std::stringstream stub;
  stub << stubFile.rdbuf();
  std::string program = ProgramName(archive);
  try {
    kxzip::ZipReader reader(archive);
    if (reader.split()) {
      fprintf(stderr, "%s is split over several volumes: join it first.\n", argv[1]);
      return 2;
    }
    // Members whose bytes overlap would each be copied whole: a small bomb would become a huge
    // program. Such an archive is refused, as extraction refuses its members.
    kxengine::MemberSpans spans(reader);
    for (const kxzip::Member& m : reader.members()) {
      kxzip::Fault fault = spans.Check(m, reader.Locate(m));
      if (fault != kxzip::Fault::None) {
        fprintf(stderr, "%s: %s: %s. No program is made.\n", argv[1], KxPrintable(m.name).c_str(),
                kxzip::FaultText(fault));
        return 1;
      }
    }
    if (!MayReplace(program)) return 1;
    kxengine::PendingArchive out(program, "");
    kxzip::ZipWriter writer(out.fd());
    writer.WriteRaw(stub.str().data(), stub.str().size());
    for (const kxzip::Member& m : reader.members()) writer.CopyMember(reader, m, m);
    writer.Finish(reader.comment());
    out.Commit(0);
    mode_t mask = umask(0);
    umask(mask);
    chmod(program.c_str(), 0777 & ~mask);
    printf("%s made: %zu members.\n", HostPathToDos(program).c_str(), reader.members().size());
  } catch (const kxzip::ZipError& e) {
    fprintf(stderr, "%s: %s\n", argv[1], e.what());
    return 1;
  }
  return 0;
}
