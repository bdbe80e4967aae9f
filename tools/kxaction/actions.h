// The desktop actions on the files a file manager hands over: each path is taken whole, as given.
#pragma once

#include <string>
#include <vector>

#include "engines/commands/ui.h"

namespace kxaction {

enum class Action { ExtractHere, ExtractToFolder, AddToZip };

// The action a command word names ("extract-here", "extract-to-folder", "add-to-zip"); false for
// any other word.
bool ActionNamed(const std::string& word, Action& action);
// The action's name as the desktop's menus show it ("Extract Here").
std::string ActionTitle(Action action);

// Runs `action` on `paths`, each line of report going to `ui`. 0 when everything was done, else the
// first KX_ENGINE_* failure (or 2 for a file that is no archive); nothing that existed is replaced.
int RunAction(Action action, const std::vector<std::string>& paths, kxengine::EngineUi& ui);

// `stem` + `suffix` in `directory`, else `stem (2)` + `suffix` and so on: the first name nothing
// has, links included.
std::string FreeName(const std::string& directory, const std::string& stem, const std::string& suffix);

}  // namespace kxaction
