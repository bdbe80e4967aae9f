// Host programs whose command lines differ from their DOS namesakes'.
#pragma once

#include <string>
#include <vector>

// Adapts the rewritten arguments of the host program `hostName` (the base name of its file):
// - arc: the DOS extraction programs take "ARCHIVE [TARGET\]"; arc wants "x ARCHIVE", run in TARGET.
// - lha: "e ARCHIVE TARGET\ [FILES]" names its target as an operand; lha wants "ew=TARGET".
// - arj: a target directory after member names moves to its place right after the archive.
// `cwd` receives the directory to run in, when the adaptation needs one.
void AdaptHostSyntax(const std::string& hostName, std::vector<std::string>& args, std::string& cwd);
