// The view command: one line per member, then the totals.
#pragma once

#include <string>
#include <vector>

#include "engines/commands/command_line.h"
#include "engines/commands/ui.h"
#include "engines/zip/reader.h"

namespace kxengine {

// The members matching the names in `specs`, in the order asked for.
std::vector<const kxzip::Member*> SelectMembers(const kxzip::ZipReader& r,
                                                const std::vector<std::string>& specs,
                                                ListOrder order, bool reverse);

int ListArchive(const kxzip::ZipReader& r, const std::vector<std::string>& specs, ListOrder order,
                bool reverse, EngineUi& ui);

}  // namespace kxengine
