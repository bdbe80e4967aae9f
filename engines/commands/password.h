// Where a password comes from when the command does not carry it.
#pragma once

#include <optional>
#include <string>

#include "engines/commands/run.h"
#include "engines/commands/ui.h"

namespace kxengine {

std::optional<std::string> ObtainPassword(EngineUi& ui, PasswordSource source,
                                          const std::string& prompt);

}  // namespace kxengine
