#include "kx52/core/associations.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "kx52/core/records.h"
#include "kx52/core/settings.h"
#include "platform/kernel.h"
#include "platform/shell.h"

std::vector<AssociationRecord> AssociationTable;

namespace {

constexpr int kKeyListChars = 16384;

void AddRegistryRecords() {
  std::string name;
  for (DWORD index = 0; RootKeyName(index, name); ++index) {
    if (name[0] != '.') continue;
    std::string className = RootValue(name);
    if (className.empty()) continue;
    AssociationTable.push_back({name.substr(1), RootValue(className), className, ASSOCIATION_REGISTRY});
  }
}

void AddProfileRecords() {
  std::vector<char> keys(kKeyListChars + 2, '\0');
  GetProfileString(kExtensionsSection, nullptr, "", keys.data(), kKeyListChars);
  std::vector<char> value(kKeyListChars + 2, '\0');
  for (const char* key = keys.data(); *key; key += std::char_traits<char>::length(key) + 1) {
    // A command too long for the buffer is left out rather than cut into another command.
    int length = GetProfileString(kExtensionsSection, key, "", value.data(), kKeyListChars);
    if (length >= kKeyListChars - 1) continue;
    std::string_view text(value.data(), static_cast<size_t>(std::max(length, 0)));
    size_t caret = text.rfind('^');
    if (caret == std::string_view::npos) continue;
    // "notepad.exe ^.txt": the command ends before the blank in front of the caret.
    std::string command(text.substr(0, caret > 0 ? caret - 1 : 0));
    auto same = std::find_if(AssociationTable.begin(), AssociationTable.end(),
                             [&](const AssociationRecord& r) { return strcasecmp(r.extension.c_str(), key) == 0; });
    if (same == AssociationTable.end()) {
      AssociationTable.push_back({key, "", command, ASSOCIATION_PROFILE});
    } else if (same->command.empty()) {
      same->command = command;
      same->source = ASSOCIATION_PROFILE;
    }
  }
}

// The desktop's own associations name their MIME type ("text/plain") as the class; the user's and
// the program's classes never hold a slash.
bool FromDesktop(const AssociationRecord& record) {
  return record.source == ASSOCIATION_REGISTRY && record.command.find('/') != std::string::npos;
}

}  // namespace

bool RootKeyName(unsigned long index, std::string& name) {
  for (DWORD size = 256;; size *= 2) {
    name.assign(size, '\0');
    LONG answer = RegEnumKey(HKEY_CLASSES_ROOT, static_cast<DWORD>(index), name.data(), size);
    if (answer == ERROR_MORE_DATA) continue;
    name.resize(answer == ERROR_SUCCESS ? std::strlen(name.c_str()) : 0);
    return answer == ERROR_SUCCESS;
  }
}

std::string RootValue(const std::string& key) {
  LONG size = 0;
  if (RegQueryValue(HKEY_CLASSES_ROOT, key.c_str(), nullptr, &size) != ERROR_SUCCESS || size <= 0) return {};
  std::string value(static_cast<size_t>(size), '\0');
  if (RegQueryValue(HKEY_CLASSES_ROOT, key.c_str(), value.data(), &size) != ERROR_SUCCESS) return {};
  value.resize(std::char_traits<char>::length(value.c_str()));
  return value;
}

void BuildAssociationTable() {
  AssociationTable.clear();
  AddRegistryRecords();
  AddProfileRecords();
  // The desktop knows many more types than the table holds: the user's own records are kept first.
  std::stable_partition(AssociationTable.begin(), AssociationTable.end(),
                        [](const AssociationRecord& r) { return !FromDesktop(r); });
  if (AssociationTable.size() > static_cast<size_t>(kMaxAssociations)) AssociationTable.resize(kMaxAssociations);
  AssociationTable.shrink_to_fit();
}
