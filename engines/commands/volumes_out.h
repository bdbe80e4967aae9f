// Cutting a finished archive into the volumes of a split set (NAME.z01, ..., NAME.zip).
#pragma once

#include <cstdint>
#include <string>

#include "engines/commands/ui.h"

namespace kxengine {

// Reads the complete archive in `fd` and writes it as volumes of at most `volumeSize` bytes
// (0: what the target's file system has free; a set of one when it all fits). Local headers and
// end records never straddle two volumes. The volumes appear only when all are written, except on
// a removable drive (`driveLetter` names it): there each volume is completed on its own medium,
// and the next medium is asked for before the next volume.
void SplitArchive(int fd, const std::string& archive, uint64_t volumeSize, EngineUi& ui,
                  char removableDrive);

}  // namespace kxengine
