// The launcher's own messages: every text it shows or logs, in one table.
#pragma once

#include <string>

enum class LauncherText {
  Usage,
  NoCommandFile,
  EmptyCommand,
  ProgramMissing,
  InstallPackage,
  RebuildKestrix,
  InstallOrConfigure,
  ListUnreadable,
  NotStarted,
  Finished,
  ExitCode,
  Signalled,
  LauncherStopped,
  WindowClosed,
  NoTerminal,
  PressAKey,
  LineBreakInArgument,
  SwitchDropped,
  LogNotWritten,
  InfectedFound,
  NoInfection,
};

// The text of `id` with each "%s" replaced, in order, by the arguments.
std::string Text(LauncherText id, std::initializer_list<std::string> args = {});
