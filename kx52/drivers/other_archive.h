// The internal engine for the read-only formats (tar and its compressed forms, 7z, rar, cpio, ISO
// 9660) over libarchive: listing, extraction and testing, with the zip engine's name safety.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// True when the file name has one of the read-only formats' extensions.
bool IsOtherArchiveName(std::string_view name);
// Those extensions as a file chooser's patterns: "*.tar;*.tgz;...".
std::string OtherArchivePatterns();

struct OtherMember {
  std::string storedName;  // UTF-8, control characters replaced by '_'
  int64_t size = 0;
  std::time_t modified = 0;
  bool directory = false;
};

// Where a member bomb is stopped: a member (or the whole) past `memberBytes`, or a whole whose
// written size passes `ratio` times the archive's once past `ratioFloor` bytes.
struct OtherLimits {
  int64_t memberBytes = int64_t(256) << 30;
  int64_t ratioFloor = int64_t(1) << 30;
  int64_t ratio = 10000;
};

struct OtherOutcome {
  bool succeeded = false;
  int64_t files = 0;                  // members written or checked
  std::vector<std::string> problems;  // one plain sentence each
};

// Every member's header, in archive order. False with the reason in `problem` when the file is not
// an archive of these formats or is damaged.
bool ListOtherArchive(const std::string& hostArchive, const std::function<void(const OtherMember&)>& member,
                      std::string& problem);

// Writes the members named (stored names; all when empty) under hostTarget, with their stored
// directories when withPaths, else each file directly in the target. Names that are absolute or
// climb out, links that point out of the target and writes through links are refused; a bomb
// stops the run and leaves no partial file. The members of a compressed stream (tar.gz, ...) take
// their places only once the stream has been read to its end and its check has passed.
OtherOutcome ExtractOtherArchive(const std::string& hostArchive, const std::string& hostTarget,
                                 const std::vector<std::string>& members, bool withPaths,
                                 const OtherLimits& limits = {});

// Reads every member's data through, and a compressed stream to its end (checksums checked where
// the format has them).
OtherOutcome TestOtherArchive(const std::string& hostArchive, const OtherLimits& limits = {});
