// Writing files without harm: a new archive that replaces the old one only when complete, and
// extracted files that stay inside their target directory.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <mutex>
#include <string>
#include <unordered_map>
#include <string_view>

namespace kxengine {

// A new version of `target` being written. Until Commit, nothing on disk changes: the data go to
// an unnamed file (in `scratchDir` when that is on the archive's file system), which vanishes
// with the process whatever ends it.
class PendingArchive {
 public:
  PendingArchive(const std::string& target, const std::string& scratchDir);
  ~PendingArchive();
  PendingArchive(const PendingArchive&) = delete;
  PendingArchive& operator=(const PendingArchive&) = delete;

  int fd() const { return fd_; }
  // Flushes to disk and puts the new file in place of `target` in one rename, with the old
  // file's permissions; `mtime` (when non-zero) becomes the archive's modification time.
  void Commit(time_t mtime);

 private:
  std::string target_;
  std::string named_;  // a named temporary file, when unnamed ones are not supported
  int fd_ = -1;
  bool committed_ = false;
};

// Converts a stored name (either separator) into a safe relative path: false for absolute names,
// drive letters, ".." components and names that are no file ("." or empty).
bool SafeRelativeName(std::string_view stored, std::string& rel);

// Why SafeRelativeName refuses `stored`, in words for the user.
std::string UnsafeNameReason(std::string_view stored);

// Extraction into one target directory. Paths are relative and checked; no component is
// followed through a symbolic link, so nothing lands outside the target.
class TargetDir {
 public:
  explicit TargetDir(const std::string& hostDir);
  ~TargetDir();
  TargetDir(const TargetDir&) = delete;
  TargetDir& operator=(const TargetDir&) = delete;

  // What is at `rel` now: 0 nothing, 1 a file (its mtime in `mtime`), 2 something else.
  int Probe(const std::string& rel, time_t& mtime) const;
  // Creates the directories of `rel` (all of it when `whole`).
  void MakeDirs(const std::string& rel, bool whole);

  // Makes `rel` a symbolic link to `linkTarget`, replacing a file there. Refused (ZipError) when
  // the target is absolute or could lead out of this directory.
  void MakeLink(const std::string& rel, const std::string& linkTarget);

  // A file being extracted to `rel`. It is written unnamed (or under a temporary name when the file
  // system has no unnamed files) and takes its name only in Finish: dropped unfinished, by an
  // error, a cancel or a kill, it leaves nothing, and a file it replaces stays as it was.
  class File {
   public:
    // `sizeHint`: the size the file will have, to size its write buffer.
    File(TargetDir& dir, const std::string& rel, uint64_t sizeHint);
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    void Write(const void* data, size_t size);
    void Finish(time_t mtime, uint32_t mode);

   private:
    int dirfd_ = -1;
    int fd_ = -1;
    mode_t umask_;
    std::string name_, temp_, display_;  // temp_ empty while the file is unnamed
    std::string buffer_;
  };

 private:
  // Opens the directory holding `rel`, creating missing levels when `create`; -1 when absent.
  int OpenParent(const std::string& rel, bool create, std::string& leaf) const;
  int root_ = -1;
  // Directories opened for earlier members, by their path below the root: a handle keeps to the
  // directory it was opened on, whatever is renamed meanwhile, and spares walking every level again.
  mutable std::mutex openMu_;
  mutable std::unordered_map<std::string, int> open_;
  mode_t umask_;  // read once: asking for it changes it for a moment, for every thread
  std::string path_;
};

}  // namespace kxengine
