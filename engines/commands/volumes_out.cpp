/*
 * Copies a finished archive member by member into temporary files beside the target, noting each
 * member's new disk number and offset, then builds a new central directory and end records from
 * those values. SplitArchive decides what is written, VolumeWriter where: a Reserve before a piece
 * keeps it on one volume, while Write alone lets data run on into the next. Positions must be read
 * after Reserve, since it may start a volume. Commit gives the final names; without it the
 * destructor removes the volumes still under temporary names.
 */
#include "engines/commands/volumes_out.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engines/zip/bytes.h"
#include "engines/zip/error.h"
#include "engines/zip/reader.h"
#include "engines/zip/volumes.h"
#include "engines/zip/writer.h"
#include "engines/commands/add_pipeline.h"

namespace kxengine {
namespace {

using namespace kxzip;

// Returns 0 when the file system cannot be asked, which SplitArchive takes as "unknown". For
// /a.zip the slash is at 0, and the max keeps "/" as the directory.
uint64_t FreeSpace(const std::string& archive) {
  struct statvfs vfs;
  size_t slash = archive.rfind('/');
  std::string dir = slash == std::string::npos ? "." : archive.substr(0, std::max<size_t>(slash, 1));
  return statvfs(dir.c_str(), &vfs) == 0 ? uint64_t(vfs.f_bavail) * vfs.f_frsize : 0;
}

class VolumeWriter {
 public:
  // `limit`: the size asked for (0: none); `first`: the size of the first volume.
  VolumeWriter(std::string archive, uint64_t limit, uint64_t first, EngineUi& ui, char removable)
      : archive_(std::move(archive)), limit_(limit), size_(first), ui_(ui), removable_(removable) {}
  ~VolumeWriter() {
    if (fd_ >= 0) close(fd_);
    if (!done_)
      for (size_t i = placed_; i < temps_.size(); i++) unlink(temps_[i].c_str());
  }

  // Needs an open volume: with temps_ empty the subtraction would wrap around.
  uint32_t volume() const { return uint32_t(temps_.size() - 1); }
  uint64_t offset() const { return used_; }
  // Starts a new volume unless `n` bytes still fit in this one.
  void Reserve(uint64_t n) {
    // With 65500 of 65536 bytes used, 36 more still fit and 37 start a new volume. An empty volume
    // is never passed over, whatever `n` is.
    if (fd_ < 0 || (used_ + n > size_ && used_ > 0)) Next();
  }
  // The first Write must follow a Reserve, which opens the first volume; Write itself calls Next
  // only when the current one is full.
  void Write(const char* p, uint64_t n) {
    while (n > 0) {
      if (used_ >= size_) Next();
      uint64_t k = std::min(n, size_ - used_);
      WriteFully(p, k);
      p += k;
      n -= k;
    }
  }
  // Renames every volume into place: NAME.z01 ... and NAME.zip last.
  void Commit() {
    close(fd_);
    fd_ = -1;
    // Starts after the volumes already named on earlier media. The archive's own name comes last,
    // so it appears only once the other volumes are in place.
    for (size_t i = placed_; i < temps_.size(); i++) {
      std::string name = i + 1 == temps_.size() ? archive_ : VolumeName(uint32_t(i));
      if (rename(temps_[i].c_str(), name.c_str()) != 0) ThrowSystemError("cannot create", name);
    }
    done_ = true;
  }

 private:
  std::string VolumeName(uint32_t i) const { return SplitVolumeName(archive_, i); }
  void Next() {
    if (fd_ >= 0) close(fd_);
    // fd_ still holds the closed descriptor's number here, which tells a finished volume from the
    // very first call.
    if (removable_ && fd_ >= 0) {
      // This medium is full: the volume gets its name now, and the next one a new medium.
      size_t i = temps_.size() - 1;
      std::string name = VolumeName(uint32_t(i));
      if (rename(temps_[i].c_str(), name.c_str()) != 0) ThrowSystemError("cannot create", name);
      temps_[i] = name;
      // From here on neither Commit nor the destructor touches this volume, which may be on a disk
      // already taken out.
      placed_ = temps_.size();
      std::string ask = "Volume " + std::to_string(i + 1) + " is complete. Put a new disk into drive " +
                        std::string(1, removable_) + ":.";
      if (!ui_.AskNextMedium(ask)) {
        // The descriptor is closed already; without this the destructor would close it a second
        // time.
        fd_ = -1;
        throw CancelledError();
      }
    }
    if (removable_ && !temps_.empty()) {
      uint64_t room = FreeSpace(archive_);
      // Each new medium is measured afresh: a limit of 1000000 with 700000 bytes free gives
      // 700000. The first volume keeps the size given to the constructor.
      size_ = std::max<uint64_t>(65536, limit_ ? std::min(limit_, room) : room);
    }
    // A new file of a name nobody can foresee, never an existing one or a link's target: the
    // archive's directory may be writable by others.
    std::string temp = archive_ + ".kxvol" + std::to_string(temps_.size()) + ".XXXXXX";
    fd_ = mkostemp(temp.data(), O_CLOEXEC);
    if (fd_ < 0) ThrowSystemError("cannot create a volume beside", archive_);
    // Recorded only after mkostemp has filled in the name and made the file, and before anything
    // else can throw, so the destructor can remove it.
    temps_.push_back(temp);
    // The mask can only be read by setting it, so it is put back at once. mkostemp makes files
    // private to the owner; a mask of 027 turns 0644 into 0640.
    mode_t mask = umask(0);
    umask(mask);
    if (fchmod(fd_, 0644 & ~mask) != 0) ThrowSystemError("cannot create", temp);
    used_ = 0;
  }
  // write may take fewer bytes than asked, so used_ grows by what was really written. The caller
  // keeps `n` within the volume.
  void WriteFully(const char* p, uint64_t n) {
    while (n > 0) {
      ssize_t w = write(fd_, p, size_t(n));
      if (w < 0) {
        if (errno == EINTR) continue;
        ThrowSystemError("cannot write", temps_.back());
      }
      p += w;
      n -= uint64_t(w);
      used_ += uint64_t(w);
    }
  }
  std::string archive_;
  uint64_t limit_, size_;
  EngineUi& ui_;
  char removable_;
  size_t placed_ = 0;  // volumes already under their names (on earlier media)
  int fd_ = -1;
  uint64_t used_ = 0;
  std::vector<std::string> temps_;
  bool done_ = false;
};

}  // namespace

void SplitArchive(int fd, const std::string& archive, uint64_t volumeSize, EngineUi& ui,
                  char removableDrive) {
  // Opening the descriptor through /proc lets ZipReader, which takes a path, read a file that may
  // have no name.
  std::string self = "/proc/self/fd/" + std::to_string(fd);
  ZipReader r(self);
  uint64_t total = r.volumes().Size();
  // Without a size, a volume takes what its medium has free.
  uint64_t first = volumeSize ? volumeSize : FreeSpace(archive);
  if (first == 0) first = total;
  first = std::max<uint64_t>(first, 65536);
  VolumeWriter out(archive, volumeSize, first, ui, removableDrive);
  std::vector<Member> members = r.members();
  // Copying in file order; the central directory below is written from the same sorted vector.
  std::sort(members.begin(), members.end(),
            [](const Member& a, const Member& b) { return a.localOffset < b.localOffset; });
  // Only a split set starts with the marker. Its 4 bytes shift what follows, one reason why
  // offsets are taken from `out` and not kept.
  bool single = total <= first;
  if (!single) {
    ByteWriter sig;
    sig.u32(kSplitMarker);
    out.Reserve(4);
    out.Write(sig.str().data(), 4);
  }
  std::string buf;
  for (Member& m : members) {
    DataSpan span = r.Locate(m);
    uint64_t header = span.dataPos - span.headerPos;
    // Only the header is kept whole; the member's data may cross volumes. Disk and offset are read
    // afterwards, as this call may move to a new volume.
    out.Reserve(header);
    m.disk = out.volume();
    m.localOffset = out.offset();
    for (uint64_t at = span.headerPos; at < span.end;) {
      if (ui.Cancelled()) throw CancelledError();
      // Pieces of at most 1 MiB bound the buffer and let a cancel be noticed within a large
      // member.
      uint64_t n = std::min<uint64_t>(span.end - at, 1 << 20);
      buf.resize(size_t(n));
      r.Read(at, buf.data(), size_t(n));
      out.Write(buf.data(), n);
      at += n;
    }
  }
  // The central directory: records whole, each on one volume.
  uint32_t cdDisk = 0;
  uint64_t cdOffset = 0, cdSize = 0, onLast = 0;
  for (size_t i = 0; i < members.size(); i++) {
    std::string rec = BuildCentralRecord(members[i]);
    out.Reserve(rec.size());
    if (i == 0) cdDisk = out.volume(), cdOffset = out.offset();
    uint32_t before = out.volume();
    out.Write(rec.data(), rec.size());
    onLast = out.volume() == before ? onLast + 1 : 1;
    cdSize += rec.size();
  }
  // Without members no record has set the directory's position, so it is taken where the end
  // records are to go.
  if (members.empty()) {
    out.Reserve(kEndSize);
    cdDisk = out.volume();
    cdOffset = out.offset();
  }
  uint32_t lastRecordDisk = out.volume();
  ByteWriter end;
  // A field holding its largest value sends readers to the zip64 record, so reaching that value
  // already calls for one, hence >=.
  bool zip64 = members.size() >= k16Max || cdOffset >= k32Max || cdSize >= k32Max || out.volume() >= k16Max;
  uint64_t endLen = kEndSize + r.comment().size() + (zip64 ? kEnd64Size + kEnd64LocatorSize : 0);
  // One reservation covers all the end records, so that a single disk number holds for them.
  out.Reserve(endLen);
  uint32_t disk = out.volume();
  if (disk != lastRecordDisk) onLast = 0;
  if (zip64) {
    uint64_t recordAt = out.offset();
    end.u32(kEnd64Sig);
    // The size leaves out the signature (4 bytes) and this field itself (8).
    end.u64(kEnd64Size - 12);
    end.u16((kHostUnix << 8) | 45);
    end.u16(45);
    end.u32(disk);
    end.u32(cdDisk);
    end.u64(onLast);
    end.u64(members.size());
    end.u64(cdSize);
    end.u64(cdOffset);
    end.u32(kEnd64LocatorSig);
    end.u32(disk);
    end.u64(recordAt);
    end.u32(disk + 1);
  }
  end.u32(kEndSig);
  // Values too large for these fields are capped: 70000 members are stored as 65535 here and in
  // full in the zip64 record.
  end.u16(uint16_t(std::min<uint32_t>(disk, k16Max)));
  end.u16(uint16_t(std::min<uint32_t>(cdDisk, k16Max)));
  end.u16(uint16_t(std::min<uint64_t>(onLast, k16Max)));
  end.u16(uint16_t(std::min<uint64_t>(members.size(), k16Max)));
  end.u32(uint32_t(std::min<uint64_t>(cdSize, k32Max)));
  end.u32(uint32_t(std::min<uint64_t>(cdOffset, k32Max)));
  end.u16(uint16_t(r.comment().size()));
  end.bytes(r.comment());
  out.Write(end.str().data(), end.size());
  out.Commit();
  if (disk > 0) ui.Report("The archive was written as " + std::to_string(disk + 1) + " volumes.");
}

}  // namespace kxengine
