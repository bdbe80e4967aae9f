// The one extraction core: pkunzip, the engine library and the self-extractor all extract (or
// test) members through it, with the same name safety, bomb checks and atomic files.
#pragma once

#include <string>
#include <vector>

#include "engines/commands/run.h"
#include "engines/commands/safe_files.h"
#include "engines/commands/ui.h"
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

// Extracts `chosen` into `target`, or tests them when `target` is null; reports each failure and
// a summary. Returns a KX_ENGINE_* result.
int ExtractMembers(const kxzip::ZipReader& reader, const std::vector<const kxzip::Member*>& chosen,
                   TargetDir* target, const ExtractOptions& options, EngineUi& ui);

}  // namespace kxengine
