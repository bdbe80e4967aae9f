// Names in commands for the host arj, which matches them exactly. The program names members as it
// shows them (lower case, '\' separators) and files as DOS would take them (in any case); arj
// must get the members' stored names and the files' names on disk.
#pragma once

#include <map>
#include <set>
#include <string>

class ArjNames {
 public:
  // `command` is arj's command word, `hostArchive` the archive it works on.
  ArjNames(const std::string& command, const std::string& hostArchive);
  // A name operand or list entry (already with '/' separators) as arj must see it. Absolute
  // paths, names stored as given, unknown names and wildcards (but for the directories before
  // them) stay as they are.
  std::string Fix(const std::string& name) const;

 private:
  bool members_ = false;                         // the command's names are members, not files
  std::set<std::string, std::less<>> exact_;    // stored names: a name stored as given stays so
  std::map<std::string, std::string> stored_;    // lower-case name -> stored name
};
