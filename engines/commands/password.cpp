/*
 * Takes the password from the environment when the source allows it and the variable is not empty,
 * and otherwise asks the user.
 */
#include "engines/commands/password.h"

#include <cstdlib>

namespace kxengine {

std::optional<std::string> ObtainPassword(EngineUi& ui, PasswordSource source,
                                          const std::string& prompt) {
  if (source == PasswordSource::EnvironmentThenAsk) {
    if (const char* env = std::getenv(kPasswordVariable); env && *env) return std::string(env);
  }
  return ui.AskPassword(prompt);
}

}  // namespace kxengine
