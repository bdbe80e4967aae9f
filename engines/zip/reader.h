// Reading ZIP archives: the end records (ZIP64 too), the central directory, self-extractor prefixes
// and split sets. Every field is bounds-checked; damaged archives are reported as ZipError.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engines/zip/error.h"
#include "engines/zip/format.h"
#include "engines/zip/volumes.h"

namespace kxzip {

// Where a member's stored bytes lie, learnt from its local header.
struct DataSpan {
  uint64_t headerPos = 0;   // logical position of the local header
  uint64_t dataPos = 0;     // logical position of the first stored byte (the encryption header too)
  uint64_t end = 0;         // one past the stored bytes and the data descriptor, if any
};

class ZipReader {
 public:
  // Opens the archive at a host path; throws ZipError when it holds no readable ZIP.
  // `request` is asked for volumes of a split set that are on other media (none: all volumes
  // lie beside the last one).
  explicit ZipReader(const std::string& hostPath, const VolumeRequest& request = {});

  const std::vector<Member>& members() const { return members_; }
  const std::string& comment() const { return comment_; }
  // Bytes in front of the first member that no member claims: a self-extractor's program.
  uint64_t prefixSize() const { return prefix_; }
  bool split() const { return volumes_->count() > 1; }
  const VolumeSet& volumes() const { return *volumes_; }
  // Where the central directory starts (logical); member data must end before it.
  uint64_t centralStart() const { return centralStart_; }

  // Logical position of a member's local header.
  uint64_t HeaderPos(const Member& m) const;
  // Bytes read ahead for locating many members in the order of their data: the local headers of
  // small members lie close together, and one read finds many.
  struct ReadAhead {
    uint64_t pos = 0;
    std::string bytes;
  };
  // Reads and checks the member's local header (through `ahead` when given).
  DataSpan Locate(const Member& m, ReadAhead* ahead = nullptr) const;
  void Read(uint64_t pos, void* buffer, size_t size) const { volumes_->Read(pos, buffer, size); }

 private:
  void ReadCentral(uint64_t start, uint64_t size, uint64_t count);
  std::unique_ptr<VolumeSet> volumes_;
  std::vector<Member> members_;
  std::string comment_;
  int64_t adjust_ = 0;  // bytes prepended to a single-volume archive without fixing its offsets
  uint64_t prefix_ = 0;
  uint64_t centralStart_ = 0;
};

// Member names as the host sees them: UTF-8 as stored when flag 11 or the Unicode path field says
// so, else the DOS code page of archives made on DOS and Windows.
std::string NameFromArchive(std::string_view raw, uint16_t flags, uint8_t host);

// Applies the extra fields the library understands (ZIP64 sizes, timestamp, Unicode path) to `m`;
// `central` says which record they come from. The rest is kept in `m.centralExtra`.
void ApplyExtraFields(Member& m, std::string_view extra, std::string_view rawName, bool central);

// Members found by walking the local headers from the start, for an archive whose central
// directory is lost. Stops at the first byte that is not a local header.
std::vector<Member> ScanLocalHeaders(const std::string& hostPath);

}  // namespace kxzip
