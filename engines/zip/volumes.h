// The files of one archive: a single file, or the volumes of a split set (NAME.z01, NAME.z02, ...,
// NAME.zip), read as one address space in which volume N starts where volume N-1 ended.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kxzip {

// The name of volume `index` (0 for the first) of the split set whose last volume is `last`:
// NAME.z01 for NAME.zip, NAME.Z01 for NAME.ZIP.
std::string SplitVolumeName(const std::string& last, uint32_t index);

// Asked for a volume that is not there (it is on another medium); false gives up.
using VolumeRequest = std::function<bool(const std::string& name)>;

class VolumeSet {
 public:
  explicit VolumeSet(const std::string& path);  // opens the last (or only) volume
  ~VolumeSet();
  VolumeSet(const VolumeSet&) = delete;
  VolumeSet& operator=(const VolumeSet&) = delete;

  // Opens the volumes before the last one, named as Info-ZIP names split sets; `count` is the
  // number of volumes the end record gives. With `request`, the volumes are on media that are
  // changed one after the other: each is asked for when missing and copied aside once read.
  void OpenEarlierVolumes(uint32_t count, const VolumeRequest& request);

  uint32_t count() const { return uint32_t(files_.size()); }
  uint64_t Base(uint32_t volume) const;  // where `volume` starts in the address space
  uint64_t Size() const { return files_.back().base + files_.back().size; }  // of the whole address space
  uint64_t LastBase() const { return Base(count() - 1); }
  const std::string& LastPath() const { return files_.back().path; }
  // The volume's descriptor and its offset inside it, for one position of the address space.
  void Locate(uint64_t pos, int& fd, uint64_t& offset, uint64_t& available) const;

  // Reads exactly `size` bytes at `pos`; a range beyond the end is a truncated archive.
  void Read(uint64_t pos, void* buffer, size_t size) const;

 private:
  struct File {
    std::string path;
    int fd;
    uint64_t size;
    uint64_t base = 0;  // where it starts in the address space, set when the set is complete
  };
  std::vector<File> files_;
};

}  // namespace kxzip
