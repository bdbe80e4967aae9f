// The file association table: which class or command opens a file of each extension, gathered from
// the registration database and from the system profile's [Extensions] section.
#pragma once

#include <string>
#include <vector>

enum AssociationSource : int {
  ASSOCIATION_PROFILE = 0,   // the system profile's [Extensions]
  ASSOCIATION_REGISTRY = 1,  // the registration database
};

struct AssociationRecord {
  std::string extension;    // without its dot
  std::string description;  // the class's own value; empty for profile entries
  std::string command;      // the class name (registration database) or the command (profile)
  AssociationSource source;
};

constexpr int kMaxAssociations = 121;

extern std::vector<AssociationRecord> AssociationTable;

// Rebuilds the table: first every ".ext" key at the root of the registration database that names a
// class, then the [Extensions] entries ("command ^.ext"), which fill records whose class is empty
// and add new extensions. At most kMaxAssociations records.
void BuildAssociationTable();

// The name of the root key at `index` of the registration database, whole; false past the last.
bool RootKeyName(unsigned long index, std::string& name);

// The value of a key below the root of the registration database, whole; "" when it has none.
std::string RootValue(const std::string& key);
