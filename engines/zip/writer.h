// Writing ZIP archives member by member: local headers patched once sizes are known, ZIP64 where
// sizes, offsets or the member count need it, members of another archive copied unchanged.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engines/zip/format.h"
#include "engines/zip/reader.h"

namespace kxzip {

class ZipWriter {
 public:
  // Writes to `fd` (not owned) from its offset 0; what is there is overwritten.
  explicit ZipWriter(int fd);
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  uint64_t position() const { return pos_; }
  // Bytes that come before the first member, such as a self-extractor's program.
  void WriteRaw(const void* data, size_t size);

  // Starts a member: its local header. `m` gives name, comment, method, flags, times, attributes,
  // and CRC and sizes when they are known already; `zip64` reserves 64-bit sizes in the local
  // header (needed when the member may reach 4 GiB).
  void BeginMember(const Member& m, bool zip64);
  void WriteData(const void* data, size_t size);
  // Ends the member begun last with its CRC and sizes (compressed size counts the encryption
  // header): patches the local header, or with flag 3 writes a data descriptor.
  void EndMember(uint32_t crc, uint64_t compressedSize, uint64_t size);
  // Forgets the member begun last; the file is cut back to where it started.
  void AbandonMember();

  // Copies a member of another archive as it is stored; `m` is the member as the new central
  // directory shall describe it (its comment may differ from the original's). `betweenChunks`,
  // when given, runs after each megabyte copied and may throw to stop inside a large member.
  void CopyMember(const ZipReader& from, const Member& original, const Member& m,
                  const std::function<void()>& betweenChunks = nullptr);

  // Writes the central directory and the end records, then flushes.
  void Finish(std::string_view comment);
  // Rewrites nothing and forces the ZIP64 end records even when they are not needed.
  void ForceZip64() { forceZip64_ = true; }

  const std::vector<Member>& members() const { return members_; }

 private:
  void Write(const void* data, size_t size);
  void Flush();
  void PatchAt(uint64_t pos, const void* data, size_t size);
  std::string LocalHeader(const Member& m, bool zip64) const;
  std::string CentralRecord(const Member& m) const;

  int fd_;
  uint64_t pos_ = 0;
  std::string buffer_;
  uint64_t bufferPos_ = 0;  // file position of buffer_[0]
  std::vector<Member> members_;
  bool open_ = false;       // a member is begun and not ended
  bool openZip64_ = false;
  bool forceZip64_ = false;
};

// The central record of `m` as it would be written (used to rebuild lost directories too).
std::string BuildCentralRecord(const Member& m);

}  // namespace kxzip
