// Running one zip or unzip command, from the text the engine libraries receive or from the
// arguments of the stand-ins. Returns one of the KX_ENGINE_* results of engines/engine.h.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engines/commands/ui.h"

namespace kxengine {

// Where a bare -s (no password in the command) finds the password: the stand-ins read the
// environment variable KX_ZIP_PASSWORD, then ask; the engine libraries ask.
enum class PasswordSource { AskOnly, EnvironmentThenAsk };

int RunZipItems(const std::vector<std::string>& items, EngineUi& ui, PasswordSource source);
int RunUnzipItems(const std::vector<std::string>& items, EngineUi& ui, PasswordSource source);

inline constexpr const char* kPasswordVariable = "KX_ZIP_PASSWORD";

}  // namespace kxengine
