/*
 * Presents one file, or the files of a split set, as a single run of bytes with logical positions.
 * The constructor opens the last volume alone, because the end record found there tells how many
 * precede it. OpenEarlierVolumes then puts the others in front and gives each file its base, which
 * shifts the positions of the last volume. Read uses Locate to turn a logical position into a
 * descriptor and an offset, and goes on across volume borders.
 */
#include "engines/zip/volumes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "engines/zip/error.h"

namespace kxzip {
namespace {

int OpenVolume(const std::string& path, uint64_t& size) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) ThrowSystemError("cannot open", path);
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    throw ZipError(path + " is not a file");
  }
  size = uint64_t(st.st_size);
  return fd;
}

}  // namespace

std::string SplitVolumeName(const std::string& last, uint32_t index) {
  size_t dot = last.rfind('.');
  size_t slash = last.rfind('/');
  // A dot before the last slash belongs to a directory, so "dir.d/file" gives "dir.d/file.z01".
  std::string stem = dot == std::string::npos || (slash != std::string::npos && dot < slash)
                         ? last
                         : last.substr(0, dot);
  bool upper = dot != std::string::npos && dot + 1 < last.size() && last[dot + 1] == 'Z';
  char ext[16];
  // Index 0 of "photos.zip" gives "photos.z01", and "photos.ZIP" gives "photos.Z01". Two digits
  // are a minimum: index 99 gives ".z100".
  std::snprintf(ext, sizeof ext, ".%c%02u", upper ? 'Z' : 'z', index + 1);
  return stem + ext;
}

VolumeSet::VolumeSet(const std::string& path) {
  uint64_t size = 0;
  int fd = OpenVolume(path, size);
  files_.push_back({path, fd, size});
}

VolumeSet::~VolumeSet() {
  for (File& f : files_) close(f.fd);
}

namespace {

// A private copy of a volume in an unnamed temporary file, so that its medium may go.
int CopyAside(int fd, const std::string& name) {
  const char* tmp = std::getenv("TMPDIR");
  // The file has no name, so it disappears once its descriptor is closed.
  int copy = open(tmp && *tmp ? tmp : "/tmp", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (copy < 0) ThrowSystemError("cannot make room to read", name);
  char buf[1 << 16];
  off_t at = 0;
  ssize_t n;
  while ((n = pread(fd, buf, sizeof buf, at)) > 0) {
    if (write(copy, buf, size_t(n)) != n) {
      close(copy);
      ThrowSystemError("cannot make room to read", name);
    }
    at += n;
  }
  if (n < 0) {
    close(copy);
    ThrowSystemError("cannot read", name);
  }
  return copy;
}

}  // namespace

void VolumeSet::OpenEarlierVolumes(uint32_t count, const VolumeRequest& request) {
  if (count <= 1 || files_.size() != 1) return;
  // With a callback, media may be swapped between volumes, so the last volume is copied before
  // another is asked for.
  if (request) {
    int copy = CopyAside(files_.back().fd, files_.back().path);
    close(files_.back().fd);
    files_.back().fd = copy;
  }
  std::vector<File> earlier;
  try {
    // `count` includes the last volume, which is already open: a count of 3 opens the volumes with
    // index 0 and 1.
    for (uint32_t i = 0; i + 1 < count; i++) {
      std::string name = SplitVolumeName(files_.back().path, i);
      uint64_t size = 0;
      int fd = -1;
      while (fd < 0) {
        try {
          fd = OpenVolume(name, size);
        } catch (const ZipError&) {
          // A true answer from the callback tries the same name again; false, or no callback, ends
          // the opening.
          if (!request || !request(name))
            throw ZipError("volume " + std::to_string(i + 1) + " of the split archive is missing: " +
                           name);
        }
      }
      if (request) {
        int copy = CopyAside(fd, name);
        close(fd);
        fd = copy;
      }
      earlier.push_back({name, fd, size});
    }
  } catch (...) {
    // files_ is still unchanged here, so the destructor closes the last volume and only the new
    // descriptors are closed now.
    for (File& f : earlier) close(f.fd);
    throw;
  }
  earlier.push_back(files_.back());
  files_ = std::move(earlier);
  // Sizes of 100, 100 and 40 give bases 0, 100 and 200.
  for (size_t i = 1; i < files_.size(); i++) files_[i].base = files_[i - 1].base + files_[i - 1].size;
}

uint64_t VolumeSet::Base(uint32_t volume) const {
  if (volume >= files_.size()) throw ZipError("a member lies on a volume that is not there");
  return files_[volume].base;
}

void VolumeSet::Locate(uint64_t pos, int& fd, uint64_t& offset, uint64_t& available) const {
  // The last volume starting at or before `pos` (an empty volume yields to the next one).
  auto after = std::upper_bound(files_.begin(), files_.end(), pos,
                                [](uint64_t p, const File& f) { return p < f.base; });
  // With those bases, position 150 falls in the second volume at offset 50, with 50 bytes
  // available. Position 240 is past the last volume's 40 bytes and throws.
  const File& f = *(after - 1);
  if (pos - f.base >= f.size) throw ZipError("the archive is truncated");
  fd = f.fd;
  offset = pos - f.base;
  available = f.size - offset;
}

void VolumeSet::Read(uint64_t pos, void* buffer, size_t size) const {
  auto* out = static_cast<uint8_t*>(buffer);
  while (size > 0) {
    int fd;
    uint64_t offset, available;
    Locate(pos, fd, offset, available);
    size_t want = size < available ? size : size_t(available);
    // pread moves no file offset, so reads at different positions do not disturb each other. It
    // may return less than asked, and the loop then fetches the rest.
    ssize_t got = pread(fd, out, want, off_t(offset));
    if (got < 0) {
      if (errno == EINTR) continue;
      ThrowSystemError("cannot read", files_.back().path);
    }
    // The file has become shorter since its size was taken; without this check the loop would not
    // end.
    if (got == 0) throw ZipError("the archive is truncated");
    out += got;
    pos += uint64_t(got);
    size -= size_t(got);
  }
}

}  // namespace kxzip
