/*
 * Moves to a start directory, runs the archive chooser there and records the choice; on Cancel
 * nothing is recorded, and the move is not undone here.
 */
#include "kx52/express/archive_prompt.h"

#include "kx52/core/paths.h"
#include "kx52/core/records.h"
#include "kx52/core/settings.h"
#include "kx52/programs/open_dialog.h"

bool ExpressArchivePrompt(HWND owner, std::string& archive) {
  std::string start = Paths.expressArchiveDirectory.empty() ? Paths.sourceDirectory : Paths.expressArchiveDirectory;
  if (!start.empty()) ChangeToDirectory(start.c_str());
  if (!ChooseArchiveFile(owner, archive)) return false;
  SetField(OpenArchiveName, archive);
  std::string directory = DirectoryPart(archive, false);
  // Without a directory part, the remembered directory stays as it is.
  if (!directory.empty()) {
    Paths.expressArchiveDirectory = directory;
    WritePathSetting(Setting::ExpArcDir, directory);
    EnterDirectoryOf(archive, false);
  }
  return true;
}
