/*
 * Holds the launcher's message patterns in one constant table and fills them in on request. Text
 * looks its pattern up by key and copies it character by character, putting the next argument in
 * place of each "%s". Nothing here is kept between calls.
 */
#include "launcher/texts.h"

#include <array>
#include <utility>

namespace {

// The size must equal the number of rows. A larger one would add rows with a null text under the
// key Usage, the first enumerator, and the lookup would pick them up.
constexpr std::array<std::pair<LauncherText, const char*>, 21> kTexts{{
    {LauncherText::Usage, "Usage: kxkbdtrp.exe TEMPDIR [-T] [-B] [-V]"},
    {LauncherText::NoCommandFile, "There is no command to run: %s cannot be read (%s)."},
    {LauncherText::EmptyCommand, "There is no command to run: %s is empty."},
    {LauncherText::ProgramMissing,
     "The program %s cannot be found: it is neither in the program directory %s nor on the PATH."},
    {LauncherText::InstallPackage, "Install it with: sudo apt-get install %s"},
    {LauncherText::RebuildKestrix, "It is part of Kestrix: build Kestrix again (make) to restore it."},
    {LauncherText::InstallOrConfigure, "Install it, or name an installed program in the Kestrix settings."},
    {LauncherText::ListUnreadable, "The list file %s cannot be prepared for the program (%s)."},
    {LauncherText::NotStarted, "%s could not be started: %s."},
    {LauncherText::Finished, "%s finished."},
    {LauncherText::ExitCode, "%s failed: it ended with exit code %s."},
    {LauncherText::Signalled, "%s was ended by signal %s (%s)."},
    {LauncherText::LauncherStopped, "The launcher was stopped by signal %s; %s was ended."},
    {LauncherText::WindowClosed, "The window was closed before %s had finished."},
    {LauncherText::NoTerminal, "No terminal window can be opened (%s); %s runs without one."},
    {LauncherText::PressAKey, "Press a key to close this window."},
    {LauncherText::LineBreakInArgument,
     "%s was not started: an argument holds a line break, which would split it into further switches."},
    {LauncherText::SwitchDropped, "The switch %s was left out: it would let the extraction write outside its target."},
    {LauncherText::LogNotWritten, "%s is not a file of this user's own: no log is written there."},
    {LauncherText::InfectedFound, "%s: infected files found."},
    {LauncherText::NoInfection, "%s: no infected files found."},
}};

}  // namespace

std::string Text(LauncherText id, std::initializer_list<std::string> args) {
  const char* pattern = "";
  // The loop does not stop at a match, so of two rows with the same key the later one counts.
  for (const auto& [key, text] : kTexts)
    if (key == id) pattern = text;
  std::string out;
  auto arg = args.begin();
  for (const char* p = pattern; *p; ++p) {
    if (p[0] == '%' && p[1] == 's') {
      // With too few arguments the placeholder simply vanishes, and surplus ones are ignored.
      // Inserted text is not scanned again, so a "%s" inside a file name stays as it is.
      if (arg != args.end()) out += *arg++;
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}
