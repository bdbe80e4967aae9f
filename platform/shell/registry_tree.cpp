/*
 * Builds and searches the key tree by walking a split path one component at a time, folding each
 * name before it meets the map, so differently cased spellings reach the same key.
 */
#include "platform/shell/registry_tree.h"

#include <cctype>

namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

KxRegKey* KxRegKey::Child(std::string_view n) const {
  auto it = children.find(Lower(n));
  return it == children.end() ? nullptr : it->second.get();
}

KxRegKey* KxRegKey::MakeChild(std::string_view n) {
  std::unique_ptr<KxRegKey>& slot = children[Lower(n)];
  if (!slot) {
    slot = std::make_unique<KxRegKey>();
    slot->name = std::string(n);
  }
  return slot.get();
}

KxRegKey* KxRegKey::Find(const std::vector<std::string>& path) const {
  const KxRegKey* k = this;
  for (const std::string& p : path)
    if (!(k = k->Child(p))) return nullptr;
  return const_cast<KxRegKey*>(k);
}

KxRegKey* KxRegKey::Make(const std::vector<std::string>& path) {
  KxRegKey* k = this;
  for (const std::string& p : path) k = k->MakeChild(p);
  return k;
}

std::vector<std::string> KxRegSplit(std::string_view path) {
  std::vector<std::string> parts;
  size_t i = 0;
  // The bound takes in the end: after a trailing backslash i equals path.size(), find gives npos
  // and the empty piece is dropped. "\A\\B\" yields "A" and "B".
  while (i <= path.size()) {
    size_t j = path.find('\\', i);
    if (j == std::string_view::npos) j = path.size();
    if (j > i) parts.emplace_back(path.substr(i, j - i));
    i = j + 1;
  }
  return parts;
}

std::string KxRegFold(const std::vector<std::string>& path) {
  std::string out;
  for (const std::string& p : path) {
    if (!out.empty()) out += '\\';
    out += Lower(p);
  }
  return out;
}
