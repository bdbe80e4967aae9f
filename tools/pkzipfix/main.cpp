// pkzipfix NAME DIR: rebuilds the central directory of the damaged ZIP archive NAME (relative to
// DIR) from its local headers, into the new archive PKFIXED.ZIP in DIR. NAME is only read.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>

#include "engines/commands/safe_files.h"
#include "engines/zip/error.h"
#include "engines/zip/reader.h"
#include "engines/zip/writer.h"
#include "platform/dos.h"

namespace {

// Recovers a ZIP archive from the local headers in front of its members, without using its central
// directory. main turns both names into host paths, refuses to write over the source, scans for
// members and copies the compressed bytes of each unchanged into a pending archive, which is
// committed only after the writer has finished. The exit status is 2 for bad arguments or paths, 1
// when nothing is found or a ZipError is thrown, and 0 on success.
constexpr const char* kFixedName = "PKFIXED.ZIP";
constexpr uint64_t kPiece = 4 << 20;

// A name with a drive counts as absolute even without a backslash after it, as in C:A.ZIP.
bool IsAbsoluteDos(const std::string& path) {
  return (path.size() >= 2 && path[1] == ':') || (!path.empty() && (path[0] == '\\' || path[0] == '/'));
}

// Reads exactly `size` bytes at `pos`.
void ReadAt(int fd, uint64_t pos, void* buffer, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = pread(fd, static_cast<char*>(buffer) + done, size - done, off_t(pos + done));
    // End of file and a read error both end up here; a short read just goes round again.
    if (n <= 0) throw kxzip::ZipError("it ends inside a member");
    done += size_t(n);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "Usage: pkzipfix NAME DIR\nRebuilds a damaged ZIP archive NAME into DIR\\%s.\n", kFixedName);
    return 2;
  }
  std::string name = argv[1], dir = argv[2];
  std::string source, target;
  std::string dosSource = IsAbsoluteDos(name) ? name : dir + (dir.back() == '\\' ? "" : "\\") + name;
  if (!DosPathToHost(dosSource, source) || !DosPathToHost(dir + "\\" + kFixedName, target)) {
    fprintf(stderr, "%s: no such drive or path.\n", dosSource.c_str());
    return 2;
  }
  // Every path is shown as the DOS path of the file it names, the way the program shows them.
  const std::string shownSource = HostPathToDos(source), shownTarget = HostPathToDos(target);
  int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    fprintf(stderr, "%s: %s.\n", shownSource.c_str(), strerror(errno));
    return 2;
  }
  struct stat from, to;
  // Device and inode are compared because two different paths can name one file. When the target
  // does not exist yet, stat fails and the test passes.
  if (fstat(in, &from) == 0 && stat(target.c_str(), &to) == 0 && from.st_dev == to.st_dev && from.st_ino == to.st_ino) {
    fprintf(stderr, "%s would be rebuilt over itself: rename it first.\n", shownSource.c_str());
    close(in);
    return 2;
  }
  try {
    std::vector<kxzip::Member> members = kxzip::ScanLocalHeaders(source);
    if (members.empty()) {
      fprintf(stderr, "%s holds no member that can be recovered.\n", shownSource.c_str());
      close(in);
      return 1;
    }
    kxengine::PendingArchive out(target, "");
    kxzip::ZipWriter writer(out.fd());
    std::string data;
    for (const kxzip::Member& m : members) {
      uint8_t lengths[4];
      // The name and extra field lengths, two bytes each with the low byte first, sit at offset 26
      // of the local header. Bytes 10 0 28 0 put the data 38 bytes after the fixed part.
      ReadAt(in, m.localOffset + 26, lengths, sizeof lengths);
      uint64_t start = m.localOffset + kxzip::kLocalSize + (lengths[0] | lengths[1] << 8) + (lengths[2] | lengths[3] << 8);
      bool zip64 = m.size >= kxzip::k32Max || m.compressedSize >= kxzip::k32Max;
      writer.BeginMember(m, zip64);
      // In pieces: a member may be larger than memory.
      data.resize(std::min<uint64_t>(m.compressedSize, kPiece));
      for (uint64_t done = 0; done < m.compressedSize;) {
        // A member of 10 MiB goes in pieces of 4, 4 and 2 MiB; an empty one skips the loop.
        size_t piece = size_t(std::min<uint64_t>(m.compressedSize - done, kPiece));
        ReadAt(in, start + done, data.data(), piece);
        writer.WriteData(data.data(), piece);
        done += piece;
      }
      // The checksum and sizes are those the scan found; nothing is unpacked here.
      writer.EndMember(m.crc, m.compressedSize, m.size);
      printf("  recovered: %s\n", KxPrintable(m.name).c_str());
    }
    writer.Finish("");
    out.Commit(0);
    printf("%s made: %zu members recovered from %s.\n", shownTarget.c_str(), members.size(), shownSource.c_str());
  } catch (const kxzip::ZipError& e) {
    fprintf(stderr, "%s: %s\n", shownSource.c_str(), e.what());
    close(in);
    return 1;
  }
  close(in);
  return 0;
}
