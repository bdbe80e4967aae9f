// The registration database as a tree of keys, and the path and name rules both its sources share.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A key: its name as first spelled, its value, and its subkeys by name folded to lower case. A key of
// the store that only leads to keys below it has no value of its own (`valueSet` false), so the
// desktop's value of the same key shows through.
struct KxRegKey {
  std::string name;
  std::string value;
  bool valueSet = true;
  std::map<std::string, std::unique_ptr<KxRegKey>> children;

  KxRegKey* Child(std::string_view name) const;
  // The child of that name, made (with the given spelling) when missing.
  KxRegKey* MakeChild(std::string_view name);
  // The key at the end of `path` below this one; null when a component is missing.
  KxRegKey* Find(const std::vector<std::string>& path) const;
  KxRegKey* Make(const std::vector<std::string>& path);
};

// A key path split at its backslashes; empty components are dropped.
std::vector<std::string> KxRegSplit(std::string_view path);
// A path in the form keys are compared in: components folded to lower case, joined by backslashes.
std::string KxRegFold(const std::vector<std::string>& path);

// The desktop's file associations as keys below the root (computed once per set of XDG directories).
const KxRegKey& KxDesktopAssociations();
