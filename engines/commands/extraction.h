// The one extraction core: pkunzip, the engine library and the self-extractor all extract (or
// test) members through it, with the same name safety, bomb checks and atomic files.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engines/commands/run.h"
#include "engines/commands/safe_files.h"
#include "engines/commands/ui.h"
#include "engines/zip/member_data.h"
#include "engines/zip/reader.h"

namespace kxengine {

struct ExtractOptions {
  bool restoreDirs = false;  // keep the members' directories
  bool overwrite = false;    // replace files without asking
  bool newerOnly = false;    // replace only older files
  bool quiet = false;
  std::string password;      // empty: obtained from `source` when a member needs one
  PasswordSource source = PasswordSource::AskOnly;
};

// Where each member's stored bytes lie. Check gives Fault::Overlap for a member whose bytes
// overlap another's or run into the central directory (a zip bomb), Fault::Truncated for one
// running past the end, Fault::None otherwise.
class MemberSpans {
 public:
  explicit MemberSpans(const kxzip::ZipReader& reader);
  kxzip::Fault Check(const kxzip::Member& m, const kxzip::DataSpan& span) const;
  // The span of one of the reader's members as found, or null when its local header is damaged
  // (each local header is read once, here).
  const kxzip::DataSpan* Find(const kxzip::Member& m) const;

 private:
  size_t IndexOf(const kxzip::Member& m) const;  // members().size() for a member not of the reader's
  // The k-th span in order of header starts, as header start and data end.
  uint64_t StartAt(size_t k) const;
  uint64_t EndAt(size_t k) const;

  const kxzip::ZipReader& reader_;
  // Every member found, starts rising: the k-th span is member k's, and no sorted copy is made.
  bool byIndex_ = false;
  std::vector<std::pair<uint64_t, uint64_t>> spans_;  // header start, data end; sorted; only when not by index
  std::vector<kxzip::DataSpan> located_;  // by member index
  std::vector<bool> found_;
};

// Extracts `chosen` into `target`, or tests them when `target` is null; reports each failure and
// a summary. Returns a KX_ENGINE_* result.
int ExtractMembers(const kxzip::ZipReader& reader, const std::vector<const kxzip::Member*>& chosen,
                   TargetDir* target, const ExtractOptions& options, EngineUi& ui);

}  // namespace kxengine
