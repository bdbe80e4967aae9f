// Names in commands for the host arj, which matches them exactly. The program names members as it
// shows them (lower case, '\' separators) and files as DOS would take them (in any case); arj
// must get the members' stored names and the files' names on disk.
#pragma once

#include <string>
#include <vector>

class ArjNames {
 public:
  // `command` is arj's command word, `hostArchive` the archive it works on.
  ArjNames(const std::string& command, const std::string& hostArchive);
  // A name operand or list entry (already with '/' separators) as arj must see it. A member name
  // addresses its member exactly: the member of that exact name first, else the one member of that
  // name in another case; only when no member bears the name is it a pattern (wildcards) or left
  // as it is. Absolute paths stay as they are.
  std::string Fix(const std::string& name);
  // arj takes a name without '/' in every directory and a member's wildcards as wildcards, so
  // besides the members addressed it would take others: "-x" switches leaving those out. A member
  // whose exclusion would also leave out one addressed (or one a pattern asks for) is not excluded.
  std::vector<std::string> Exclusions() const;

 private:
  bool members_ = false;                // the command's names are members, not files
  std::vector<std::string> stored_;     // the members' stored names, in archive order
  std::vector<std::string> addressed_;  // members named by an operand or list entry
  std::vector<std::string> patterns_;   // names given to arj as patterns
};
