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
#include <cerrno>
#include <cstring>
#include <memory>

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

void AddFormats(archive* reader) {
  archive_read_support_format_tar(reader);
  archive_read_support_format_gnutar(reader);
  archive_read_support_format_7zip(reader);
  archive_read_support_format_rar(reader);
  archive_read_support_format_rar5(reader);
  archive_read_support_format_cpio(reader);
  archive_read_support_format_iso9660(reader);
}

std::string Damaged(std::string_view why) { return "The archive is damaged: " + std::string(why) + "."; }

std::string ReadProblem(archive* reader) {
  const char* why = archive_error_string(reader);
  return Damaged(why ? why : "a read failed");
}

// The decompressed bytes of a compressed archive (tar.gz, tar.xz, ...), read once. The stream's own
// check (gzip's CRC-32 and length; xz's, bzip2's and zstd's checks) lies past the archive's end
// marker, where the members' reader stops: the stream is read through to its end after the members.
class Stream {
 public:
  virtual ~Stream() = default;
  // The next bytes and their count; 0 at the sound end of the stream, -1 with the reason in `why`.
  virtual ssize_t Next(const void** block) = 0;
  std::string why;
};

// gzip through zlib, which checks each member's CRC-32 and length (libarchive's gzip reader does not).
class GzipStream final : public Stream {
 public:
  explicit GzipStream(int fd) : file_(fd), in_(kBlockBytes), out_(kBlockBytes) {
    if (file_.fd < 0) why = "it cannot be opened";
    else if (inflateInit2(&z_, 15 + 16) != Z_OK) why = "out of memory";
    else ready_ = true;
  }
  ~GzipStream() override {
    if (ready_) inflateEnd(&z_);
  }

  ssize_t Next(const void** block) override {
    if (!why.empty()) return -1;
    if (ended_) return 0;
    z_.next_out = out_.data();
    z_.avail_out = static_cast<uInt>(out_.size());
    while (z_.avail_out > 0) {
      if (z_.avail_in == 0 && !Fill()) {
        if (why.empty()) why = "the compressed data ends too soon";
        break;
      }
      int status = inflate(&z_, Z_NO_FLUSH);
      if (status == Z_STREAM_END) {
        // Another member may follow; anything else after the last one is ignored, as gzip does.
        if (!MemberFollows()) {
          ended_ = true;
          break;
        }
        inflateReset(&z_);
      } else if (status != Z_OK && status != Z_BUF_ERROR) {
        why = z_.msg ? z_.msg : "the compressed data is damaged";
        break;
      }
    }
    // Bytes made before a failure are handed on; the failure comes with the next call.
    const size_t produced = out_.size() - z_.avail_out;
    *block = out_.data();
    if (produced > 0) return static_cast<ssize_t>(produced);
    return why.empty() ? 0 : -1;
  }

 private:
  // Moves the unread input to the front and reads more after it; false at the file's end or on a
  // read error (`why` set).
  bool Fill() {
    if (z_.avail_in > 0) std::memmove(in_.data(), z_.next_in, z_.avail_in);
    ssize_t n;
    do n = read(file_.fd, in_.data() + z_.avail_in, in_.size() - z_.avail_in);
    while (n < 0 && errno == EINTR);
    z_.next_in = in_.data();
    if (n < 0) {
      why = "it cannot be read";
      return false;
    }
    z_.avail_in += static_cast<uInt>(n);
    return n > 0;
  }
  bool MemberFollows() {
    while (z_.avail_in < 2 && Fill()) {
    }
    return z_.avail_in >= 2 && z_.next_in[0] == 0x1f && z_.next_in[1] == 0x8b;
  }

  Fd file_;
  std::vector<Bytef> in_, out_;
  z_stream z_{};
  bool ready_ = false;
  bool ended_ = false;
};

// Every other filter (bzip2, xz, zstd, lzma, compress, ...) through libarchive's raw reader, whose
// decoders check their streams and report a failed check as an error at the end.
class FilterStream final : public Stream {
 public:
  explicit FilterStream(Reader raw) : raw_(std::move(raw)) {}

  ssize_t Next(const void** block) override {
    if (!why.empty()) return -1;
    if (ended_) return 0;
    size_t length;
    la_int64_t offset;
    for (;;) {
      int status = archive_read_data_block(raw_.get(), block, &length, &offset);
      if (status == ARCHIVE_EOF) {
        ended_ = true;
        if (archive_read_close(raw_.get()) == ARCHIVE_OK) return 0;
      }
      if (status == ARCHIVE_EOF || status < ARCHIVE_WARN) {
        const char* error = archive_error_string(raw_.get());
        why = error ? error : "a read failed";
        return -1;
      }
      if (length > 0) return static_cast<ssize_t>(length);
    }
  }

 private:
  Reader raw_;
  bool ended_ = false;
};

la_ssize_t ReadStream(archive* reader, void* stream, const void** block) {
  Stream& from = *static_cast<Stream*>(stream);
  ssize_t n = from.Next(block);
  if (n < 0) archive_set_error(reader, EIO, "%s", from.why.c_str());
  return n;
}

// An archive open for its members: straight from its file, or over its decompressed stream.
struct Source {
  std::unique_ptr<Stream> stream;  // none when the archive is not a compressed stream
  Reader reader;                   // after the stream, so it is freed first
};

bool OpenSource(const std::string& hostArchive, Source& source, std::string& problem) {
  auto cannot = [&](archive* reader) {
    const char* why = archive_error_string(reader);
    problem = std::string("The archive cannot be read: ") + (why ? why : "unknown format") + ".";
    return false;
  };
  // The raw reader names the filters the file is wrapped in, without a format.
  Reader raw(archive_read_new());
  archive_read_support_filter_all(raw.get());
  archive_read_support_format_raw(raw.get());
  if (archive_read_open_filename(raw.get(), hostArchive.c_str(), kBlockBytes) != ARCHIVE_OK) return cannot(raw.get());
  source.reader.reset(archive_read_new());
  AddFormats(source.reader.get());
  const int filters = archive_filter_count(raw.get());
  int opened;
  archive_entry* entry;
  if (filters < 2) {
    raw.reset();
    opened = archive_read_open_filename(source.reader.get(), hostArchive.c_str(), kBlockBytes);
  } else {
    if (filters == 2 && archive_filter_code(raw.get(), 0) == ARCHIVE_FILTER_GZIP) {
      raw.reset();
      source.stream = std::make_unique<GzipStream>(open(hostArchive.c_str(), O_RDONLY | O_CLOEXEC));
    } else if (archive_read_next_header(raw.get(), &entry) == ARCHIVE_OK) {
      source.stream = std::make_unique<FilterStream>(std::move(raw));
    } else {
      return cannot(raw.get());
    }
    opened = archive_read_open(source.reader.get(), source.stream.get(), nullptr, ReadStream, nullptr);
  }
  return opened == ARCHIVE_OK || cannot(source.reader.get());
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

enum class Step { Done, Refused, Stop };

// A member written but not yet in its place.
struct Written {
  std::string name;                 // stored, for messages
  std::vector<std::string> parts;   // its path below the target
  std::string partial;              // the file written beside its place; empty for a hard link
  std::vector<std::string> source;  // a hard link's source below the target
};

class Run {
 public:
  Run(const OtherLimits& limits, int64_t archiveBytes, int root = -1)
      : limits_(limits), archiveBytes_(archiveBytes), root_(root) {}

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

  // Members of a compressed stream are held until its check has passed at its end: like a zip
  // member whose CRC fails, none whose data the failed check covers is kept.
  void HoldUntilChecked() { holding_ = true; }

  // Puts the member in place now, or once the stream is found sound. `parent` is its directory,
  // open, or -1.
  Step Place(Written written, int parent) {
    if (holding_) {
      held_.push_back(std::move(written));
      return Step::Done;
    }
    return PutInPlace(written, parent) ? Step::Done : Step::Refused;
  }

  // At the end of a held run: the members are put in place when the stream was read whole and
  // sound, else their partial files are removed.
  void Release(bool sound) {
    if (sound) {
      for (const Written& w : held_)
        if (!PutInPlace(w, -1)) --outcome.files;
    } else if (!held_.empty()) {
      for (const Written& w : held_) {
        Fd parent(w.partial.empty() ? -1 : OpenParent(root_, w.parts, false));
        if (parent.fd >= 0) unlinkat(parent.fd, w.partial.c_str(), 0);
      }
      outcome.problems.push_back("None of the " + std::to_string(held_.size()) +
                                 " members extracted from it was kept: the data they came from failed its check.");
      outcome.files = 0;
    }
    held_.clear();
  }

  OtherOutcome outcome;

 private:
  bool PutInPlace(const Written& w, int parent) {
    Fd opened(parent >= 0 ? -1 : OpenParent(root_, w.parts, false));
    const int dir = parent >= 0 ? parent : opened.fd;
    if (w.partial.empty()) {
      Fd from(OpenParent(root_, w.source, false));
      if (dir >= 0 && from.fd >= 0 && linkat(from.fd, w.source.back().c_str(), dir, w.parts.back().c_str(), 0) == 0)
        return true;
      outcome.problems.push_back(w.name + ": refused, its link target is not inside the target directory.");
      return false;
    }
    if (dir >= 0 && renameat(dir, w.partial.c_str(), dir, w.parts.back().c_str()) == 0) return true;
    if (dir >= 0) unlinkat(dir, w.partial.c_str(), 0);
    outcome.problems.push_back(w.name + ": could not be put in place.");
    return false;
  }

  const OtherLimits& limits_;
  int64_t archiveBytes_;
  int root_;
  int64_t total_ = 0;
  bool holding_ = false;
  std::vector<Written> held_;
};

int64_t FileBytes(const std::string& host) {
  struct stat st;
  return stat(host.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
}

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

// A new file beside `leaf` in `parent`, under a short name of its own whatever the leaf's length.
int CreatePartial(int parent, std::string& partial) {
  static std::atomic<unsigned> serial{0};
  for (int tries = 0; tries < 100; ++tries) {
    partial = ".kxpart" + std::to_string(getpid()) + "-" + std::to_string(serial++);
    int fd = openat(parent, partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

Step WriteFile(archive* reader, archive_entry* entry, int parent, std::vector<std::string>& parts, Run& run,
               const std::string& name) {
  const std::string& leaf = parts.back();
  struct stat st;
  if (fstatat(parent, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
    run.outcome.problems.push_back(name + ": refused, it would be written through a link.");
    return Step::Refused;
  }
  // Written beside its place and renamed over it when whole: a failure loses no earlier file.
  std::string partial;
  Fd out(CreatePartial(parent, partial));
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
  if (step != Step::Done) {
    unlinkat(parent, partial.c_str(), 0);
    return step;
  }
  fchmod(out.fd, mode ? mode : 0644);
  const timespec times[2] = {{archive_entry_mtime(entry), 0}, {archive_entry_mtime(entry), 0}};
  futimens(out.fd, times);
  return run.Place({name, std::move(parts), std::move(partial), {}}, parent);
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
    if (!SafeComponents(hard, source) || source.empty() || !withPaths) {
      run.outcome.problems.push_back(name + ": refused, its link target is not inside the target directory.");
      return Step::Refused;
    }
    return run.Place({name, std::move(parts), {}, std::move(source)}, parent.fd);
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
  return WriteFile(reader, entry, parent.fd, parts, run, name);
}

// Walks the archive, handing each member the filter accepts to `member`, and reads a compressed
// stream through to its check. True when the archive was read whole and sound.
bool Walk(const std::string& hostArchive, Run& run, const std::function<bool(const std::string& name)>& wanted,
          const std::function<Step(archive*, archive_entry*)>& member) {
  Source source;
  std::string problem;
  if (!OpenSource(hostArchive, source, problem)) {
    run.outcome.problems.push_back(problem);
    return false;
  }
  if (source.stream) run.HoldUntilChecked();
  archive_entry* entry;
  for (;;) {
    int status = archive_read_next_header(source.reader.get(), &entry);
    if (status == ARCHIVE_EOF) break;
    if (status < ARCHIVE_WARN) {
      run.outcome.problems.push_back(ReadProblem(source.reader.get()));
      return false;
    }
    if (!wanted(StoredName(entry))) continue;
    // A size the header declares is refused before a byte is written.
    const int64_t declared = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : 0;
    Step step = run.Count(declared, 0, StoredName(entry)) ? member(source.reader.get(), entry) : Step::Stop;
    if (step == Step::Done && archive_entry_filetype(entry) != AE_IFDIR) ++run.outcome.files;
    if (step == Step::Stop) return false;
  }
  // What follows the members in a compressed stream is decompressed too, up to the stream's check:
  // it counts against the limits as a member's data does.
  if (source.stream) {
    const void* block;
    ssize_t n;
    int64_t rest = 0;
    while ((n = source.stream->Next(&block)) > 0)
      if (!run.Count(rest += n, static_cast<size_t>(n), "The data after the last member")) return false;
    if (n < 0) {
      run.outcome.problems.push_back(Damaged(source.stream->why));
      return false;
    }
  }
  if (archive_read_close(source.reader.get()) != ARCHIVE_OK) {
    run.outcome.problems.push_back(ReadProblem(source.reader.get()));
    return false;
  }
  return true;
}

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
  Source source;
  if (!OpenSource(hostArchive, source, problem)) return false;
  archive_entry* entry;
  OtherMember m;
  for (;;) {
    int status = archive_read_next_header(source.reader.get(), &entry);
    if (status == ARCHIVE_EOF) return true;
    if (status < ARCHIVE_WARN) {
      problem = ReadProblem(source.reader.get());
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
  Run run(limits, FileBytes(hostArchive), root.fd);
  const bool sound = Walk(hostArchive, run, wanted, [&](archive* reader, archive_entry* entry) {
    return WriteMember(reader, entry, root.fd, withPaths, run);
  });
  run.Release(sound);
  for (size_t i = 0; i < members.size(); ++i)
    if (!found[i]) run.outcome.problems.push_back(members[i] + ": not found in the archive.");
  run.outcome.succeeded = sound && run.outcome.problems.empty();
  return run.outcome;
}

OtherOutcome TestOtherArchive(const std::string& hostArchive, const OtherLimits& limits) {
  Run run(limits, FileBytes(hostArchive));
  const bool sound = Walk(hostArchive, run, [](const std::string&) { return true; },
                          [&](archive* reader, archive_entry* entry) {
                            // A directory has no data, and some readers (rar 5) refuse to read it.
                            if (archive_entry_filetype(entry) == AE_IFDIR) return Step::Done;
                            return CopyData(reader, -1, run, StoredName(entry));
                          });
  run.outcome.succeeded = sound && run.outcome.problems.empty();
  return run.outcome;
}
