#include "kx52/drivers/other_archive.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <memory>
#include <thread>

#include "kx52/catalogue/rows.h"
#include "kx52/core/file_mask.h"

namespace {

constexpr std::array kOtherMasks = {"*.TAR", "*.TGZ",  "*.TAZ",  "*.TBZ", "*.TBZ2", "*.TXZ", "*.TZST",
                                    "*.GZ",  "*.BZ2",  "*.XZ",   "*.ZST", "*.LZMA", "*.7Z",  "*.RAR",
                                    "*.CPIO", "*.ISO"};

constexpr size_t kBlockBytes = size_t(1) << 20;

struct ReaderClose {
  void operator()(archive* a) const { archive_read_free(a); }
};
using Reader = std::unique_ptr<archive, ReaderClose>;

// A file descriptor closed when it goes out of scope.
struct Fd {
  int fd = -1;
  explicit Fd(int value) : fd(value) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd >= 0) close(fd);
  }
};

std::string StoredName(archive_entry* entry) {
  const char* raw = archive_entry_pathname(entry);
  std::string_view bytes = raw ? raw : "";
  return MemberNameFromBytes(bytes, IsUtf8(bytes));
}

Reader OpenReader(const std::string& hostArchive, std::string& problem) {
  Reader reader(archive_read_new());
  archive_read_support_filter_all(reader.get());
  archive_read_support_format_tar(reader.get());
  archive_read_support_format_gnutar(reader.get());
  archive_read_support_format_7zip(reader.get());
  archive_read_support_format_rar(reader.get());
  archive_read_support_format_rar5(reader.get());
  archive_read_support_format_cpio(reader.get());
  archive_read_support_format_iso9660(reader.get());
  if (archive_read_open_filename(reader.get(), hostArchive.c_str(), kBlockBytes) != ARCHIVE_OK) {
    const char* why = archive_error_string(reader.get());
    problem = std::string("The archive cannot be read: ") + (why ? why : "unknown format") + ".";
    return nullptr;
  }
  return reader;
}

std::string ReadProblem(archive* reader) {
  const char* why = archive_error_string(reader);
  return std::string("The archive is damaged: ") + (why ? why : "a read failed") + ".";
}

// The name's components, without empty and "." ones (none for the archive's root); false for an
// absolute name or one with "..".
bool SafeComponents(std::string_view name, std::vector<std::string>& parts) {
  parts.clear();
  if (name.empty() || name[0] == '/') return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = std::min(name.find('/', start), name.size());
    std::string_view part = name.substr(start, end - start);
    if (part == "..") return false;
    if (!part.empty() && part != ".") parts.emplace_back(part);
    start = end + 1;
  }
  return true;
}

// A link target relative to the link's own directory (depth components below the target) stays
// inside the target.
bool LinkStaysInside(std::string_view link, size_t depth) {
  if (link.empty() || link[0] == '/') return false;
  long level = static_cast<long>(depth);
  size_t start = 0;
  while (start <= link.size()) {
    size_t end = std::min(link.find('/', start), link.size());
    std::string_view part = link.substr(start, end - start);
    if (part == "..") {
      if (--level < 0) return false;
    } else if (!part.empty() && part != ".") {
      ++level;
    }
    start = end + 1;
  }
  return true;
}

// Opens (making, when asked) each directory of `parts` but the last under `root`, never following
// a link. -1 when a component is missing, is a link or is not a directory.
int OpenParent(int root, const std::vector<std::string>& parts, bool make) {
  int fd = dup(root);
  for (size_t i = 0; fd >= 0 && i + 1 < parts.size(); ++i) {
    if (make) mkdirat(fd, parts[i].c_str(), 0755);
    int next = openat(fd, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    close(fd);
    fd = next;
  }
  return fd;
}

class Run {
 public:
  Run(const OtherLimits& limits, int64_t archiveBytes) : limits_(limits), archiveBytes_(archiveBytes) {}

  // Counts a block; false (with the problem noted) once a limit is passed.
  bool Count(int64_t memberSoFar, size_t block, const std::string& name) {
    total_ += static_cast<int64_t>(block);
    if (memberSoFar > limits_.memberBytes || total_ > limits_.memberBytes) {
      outcome.problems.push_back(name + ": refused, it would write more than " +
                                 std::to_string(limits_.memberBytes) + " bytes (an archive bomb).");
      return false;
    }
    if (total_ > limits_.ratioFloor && total_ / std::max<int64_t>(archiveBytes_, 1) > limits_.ratio) {
      outcome.problems.push_back(name + ": refused, the archive expands more than " +
                                 std::to_string(limits_.ratio) + " times its size (an archive bomb).");
      return false;
    }
    return true;
  }

  OtherOutcome outcome;

 private:
  const OtherLimits& limits_;
  int64_t archiveBytes_;
  int64_t total_ = 0;
};

int64_t FileBytes(const std::string& host) {
  struct stat st;
  return stat(host.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
}

enum class Step { Done, Refused, Stop };

// Copies the current member's data into fd (-1: read through only).
Step CopyData(archive* reader, int fd, Run& run, const std::string& name) {
  const void* block;
  size_t length;
  la_int64_t offset;
  int64_t written = 0;
  for (;;) {
    int status = archive_read_data_block(reader, &block, &length, &offset);
    if (status == ARCHIVE_EOF) return Step::Done;
    if (status < ARCHIVE_WARN) {
      run.outcome.problems.push_back(name + ": " + ReadProblem(reader));
      return Step::Stop;
    }
    // Sparse members give offsets past holes.
    written = std::max<int64_t>(written, offset + static_cast<int64_t>(length));
    if (!run.Count(written, length, name)) return Step::Stop;
    if (fd >= 0 && length > 0 && pwrite(fd, block, length, offset) != static_cast<ssize_t>(length)) {
      run.outcome.problems.push_back(name + ": could not be written to the disk.");
      return Step::Stop;
    }
  }
}

Step WriteFile(archive* reader, archive_entry* entry, int parent, const std::string& leaf, Run& run,
               const std::string& name) {
  struct stat st;
  if (fstatat(parent, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
    run.outcome.problems.push_back(name + ": refused, it would be written through a link.");
    return Step::Refused;
  }
  // Written beside its place and renamed over it when whole: a failure loses no earlier file.
  const std::string partial = "." + leaf + ".kxpart";
  Fd out(openat(parent, partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (out.fd < 0) {
    run.outcome.problems.push_back(name + ": could not be created.");
    return Step::Refused;
  }
  Step step = CopyData(reader, out.fd, run, name);
  const mode_t mode = archive_entry_perm(entry) & 0777;
  // A sparse member may end in a hole.
  if (step == Step::Done && archive_entry_size_is_set(entry) && ftruncate(out.fd, archive_entry_size(entry)) != 0) {
    run.outcome.problems.push_back(name + ": could not be written to the disk.");
    step = Step::Stop;
  }
  if (step == Step::Done) {
    fchmod(out.fd, mode ? mode : 0644);
    const timespec times[2] = {{archive_entry_mtime(entry), 0}, {archive_entry_mtime(entry), 0}};
    futimens(out.fd, times);
    if (renameat(parent, partial.c_str(), parent, leaf.c_str()) == 0) return Step::Done;
    run.outcome.problems.push_back(name + ": could not be put in place.");
    step = Step::Refused;
  }
  unlinkat(parent, partial.c_str(), 0);
  return step;
}

Step WriteMember(archive* reader, archive_entry* entry, int root, bool withPaths, Run& run) {
  const std::string name = StoredName(entry);
  const mode_t type = archive_entry_filetype(entry);
  std::vector<std::string> parts;
  if (!SafeComponents(name, parts)) {
    run.outcome.problems.push_back(name + ": refused, its name leaves the target directory.");
    return Step::Refused;
  }
  // The root directory of an image ("." on an ISO) is the target itself.
  if (parts.empty()) return type == AE_IFDIR ? Step::Done : Step::Refused;
  if (!withPaths) {
    if (type == AE_IFDIR) return Step::Done;
    parts.erase(parts.begin(), parts.end() - 1);
  }
  if (type == AE_IFDIR) parts.emplace_back(".");
  Fd parent(OpenParent(root, parts, true));
  if (parent.fd < 0) {
    run.outcome.problems.push_back(name + ": refused, its directory is a link or cannot be made.");
    return Step::Refused;
  }
  const std::string& leaf = parts.back();
  if (type == AE_IFDIR) return Step::Done;
  if (const char* hard = archive_entry_hardlink(entry)) {
    std::vector<std::string> source;
    Fd from(SafeComponents(hard, source) && !source.empty() && withPaths ? OpenParent(root, source, false) : -1);
    if (from.fd < 0 || linkat(from.fd, source.back().c_str(), parent.fd, leaf.c_str(), 0) != 0) {
      run.outcome.problems.push_back(name + ": refused, its link target is not inside the target directory.");
      return Step::Refused;
    }
    return Step::Done;
  }
  if (type == AE_IFLNK) {
    const char* target = archive_entry_symlink(entry);
    if (!target || !LinkStaysInside(target, parts.size() - 1)) {
      run.outcome.problems.push_back(name + ": refused, it links to a place outside the target directory.");
      return Step::Refused;
    }
    unlinkat(parent.fd, leaf.c_str(), 0);
    if (symlinkat(target, parent.fd, leaf.c_str()) != 0) {
      run.outcome.problems.push_back(name + ": the link could not be made.");
      return Step::Refused;
    }
    return Step::Done;
  }
  if (type != AE_IFREG && type != 0) {
    run.outcome.problems.push_back(name + ": skipped, a device or special file.");
    return Step::Refused;
  }
  return WriteFile(reader, entry, parent.fd, leaf, run, name);
}

// Walks the archive, handing each member the filter accepts to `member`.
OtherOutcome Walk(const std::string& hostArchive, const OtherLimits& limits,
                  const std::function<bool(const std::string& name)>& wanted,
                  const std::function<Step(archive*, archive_entry*, Run&)>& member) {
  Run run(limits, FileBytes(hostArchive));
  std::string problem;
  Reader reader = OpenReader(hostArchive, problem);
  if (!reader) {
    run.outcome.problems.push_back(problem);
    return run.outcome;
  }
  archive_entry* entry;
  bool stopped = false;
  for (;;) {
    int status = archive_read_next_header(reader.get(), &entry);
    if (status == ARCHIVE_EOF) break;
    if (status < ARCHIVE_WARN) {
      run.outcome.problems.push_back(ReadProblem(reader.get()));
      stopped = true;
      break;
    }
    if (!wanted(StoredName(entry))) continue;
    // A size the header declares is refused before a byte is written.
    const int64_t declared = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : 0;
    Step step = run.Count(declared, 0, StoredName(entry)) ? member(reader.get(), entry, run) : Step::Stop;
    if (step == Step::Done && archive_entry_filetype(entry) != AE_IFDIR) ++run.outcome.files;
    if (step == Step::Stop) {
      stopped = true;
      break;
    }
  }
  run.outcome.succeeded = !stopped && run.outcome.problems.empty();
  return run.outcome;
}

// zlib's gzip reader checks each member's CRC-32 and length, which libarchive's does not.
bool GzipSound(const std::string& hostArchive, std::vector<std::string>& problems, const std::atomic<bool>& cancel) {
  gzFile file = gzopen(hostArchive.c_str(), "rb");
  if (!file) return true;
  std::vector<char> buffer(kBlockBytes);
  int read = 0;  // stays 0 when cancelled before the first read
  while (!cancel && (read = gzread(file, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0) {
  }
  int code = Z_OK;
  // The error text belongs to the file: taken before it is closed.
  const std::string why = read < 0 ? gzerror(file, &code) : "";
  gzclose(file);
  if (read >= 0) return true;
  problems.push_back("The compressed data is damaged: " + why + ".");
  return false;
}

// A reader stops at the archive's end marker, before a compressed stream's own check (the gzip,
// bzip2, xz or zstd trailer) is read: the whole stream is read through once more to its end.
bool CompressedStreamSound(const std::string& hostArchive, std::vector<std::string>& problems,
                           const std::atomic<bool>& cancel) {
  Reader reader(archive_read_new());
  archive_read_support_filter_all(reader.get());
  archive_read_support_format_raw(reader.get());
  archive_entry* entry;
  if (archive_read_open_filename(reader.get(), hostArchive.c_str(), kBlockBytes) != ARCHIVE_OK ||
      archive_read_next_header(reader.get(), &entry) != ARCHIVE_OK)
    return true;  // not a compressed stream (7z, rar, ISO): their members carry their own checks
  if (archive_filter_count(reader.get()) < 2) return true;
  if (archive_filter_code(reader.get(), 0) == ARCHIVE_FILTER_GZIP) return GzipSound(hostArchive, problems, cancel);
  const void* block;
  size_t length;
  la_int64_t offset;
  while (!cancel) {
    int status = archive_read_data_block(reader.get(), &block, &length, &offset);
    if (status == ARCHIVE_EOF) return true;
    if (status < ARCHIVE_WARN) {
      problems.push_back(ReadProblem(reader.get()));
      return false;
    }
  }
  return true;
}

// The trailer check decompresses the whole stream a second time, so it runs on a thread of its own
// beside the extraction or test; a run that fails stops it, so a bomb is not read to its end.
class StreamCheck {
 public:
  explicit StreamCheck(const std::string& hostArchive)
      : worker_([this, hostArchive] { sound_ = CompressedStreamSound(hostArchive, problems_, cancel_); }) {}
  ~StreamCheck() {
    if (!worker_.joinable()) return;
    cancel_ = true;
    worker_.join();
  }
  // Waits for the check; a run that succeeded fails with the check's problems.
  void Finish(OtherOutcome& outcome) {
    if (!outcome.succeeded) cancel_ = true;
    worker_.join();
    if (!outcome.succeeded || sound_) return;
    outcome.succeeded = false;
    outcome.problems.insert(outcome.problems.end(), problems_.begin(), problems_.end());
  }

 private:
  std::atomic<bool> cancel_{false};
  bool sound_ = true;
  std::vector<std::string> problems_;
  std::thread worker_;  // last, so it starts once the members above exist
};

}  // namespace

bool IsOtherArchiveName(std::string_view name) {
  for (const char* mask : kOtherMasks)
    if (MatchFileMask(name, mask) == 1) return true;
  return false;
}

std::string OtherArchivePatterns() {
  std::string patterns;
  for (std::string_view mask : kOtherMasks) {
    if (!patterns.empty()) patterns += ';';
    for (char c : mask) patterns += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return patterns;
}

bool ListOtherArchive(const std::string& hostArchive, const std::function<void(const OtherMember&)>& member,
                      std::string& problem) {
  Reader reader = OpenReader(hostArchive, problem);
  if (!reader) return false;
  archive_entry* entry;
  OtherMember m;
  for (;;) {
    int status = archive_read_next_header(reader.get(), &entry);
    if (status == ARCHIVE_EOF) return true;
    if (status < ARCHIVE_WARN) {
      problem = ReadProblem(reader.get());
      return false;
    }
    m.storedName = StoredName(entry);
    m.size = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : 0;
    m.modified = archive_entry_mtime(entry);
    m.directory = archive_entry_filetype(entry) == AE_IFDIR;
    member(m);
  }
}

OtherOutcome ExtractOtherArchive(const std::string& hostArchive, const std::string& hostTarget,
                                 const std::vector<std::string>& members, bool withPaths, const OtherLimits& limits) {
  Fd root(open(hostTarget.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (root.fd < 0) {
    OtherOutcome outcome;
    outcome.problems.push_back("The target directory " + hostTarget + " cannot be opened.");
    return outcome;
  }
  std::vector<bool> found(members.size());
  auto wanted = [&](const std::string& name) {
    auto at = std::find(members.begin(), members.end(), name);
    if (at != members.end()) found[static_cast<size_t>(at - members.begin())] = true;
    return members.empty() || at != members.end();
  };
  StreamCheck check(hostArchive);
  OtherOutcome outcome = Walk(hostArchive, limits, wanted, [&](archive* reader, archive_entry* entry, Run& run) {
    return WriteMember(reader, entry, root.fd, withPaths, run);
  });
  for (size_t i = 0; i < members.size(); ++i)
    if (!found[i]) outcome.problems.push_back(members[i] + ": not found in the archive.");
  if (!outcome.problems.empty()) outcome.succeeded = false;
  check.Finish(outcome);
  return outcome;
}

OtherOutcome TestOtherArchive(const std::string& hostArchive, const OtherLimits& limits) {
  StreamCheck check(hostArchive);
  OtherOutcome outcome = Walk(hostArchive, limits, [](const std::string&) { return true; },
                              [](archive* reader, archive_entry* entry, Run& run) {
                                return CopyData(reader, -1, run, StoredName(entry));
                              });
  check.Finish(outcome);
  return outcome;
}
