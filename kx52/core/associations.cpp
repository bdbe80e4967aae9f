#include "kx52/core/associations.h"

#include <strings.h>

#include <algorithm>
#include <array>
#include <vector>

#include "kx52/core/records.h"
#include "platform/kernel.h"
#include "platform/shell.h"

std::vector<AssociationRecord> AssociationTable;

namespace {

constexpr int kKeyListChars = 16384;

bool Full() { return AssociationTable.size() >= static_cast<size_t>(kMaxAssociations); }

void AddRegistryRecords() {
  std::array<char, kPathField> name{};
  for (DWORD index = 0; !Full(); ++index) {
    name.fill('\0');
    if (RegEnumKey(HKEY_CLASSES_ROOT, index, name.data(), kPathChars + 1) != ERROR_SUCCESS) break;
    if (name[0] != '.') continue;
    std::string className = RootValue(name.data());
    if (className.empty()) continue;
    AssociationTable.push_back({std::string(FieldText(name).substr(1)), RootValue(className.c_str()), className,
                                ASSOCIATION_REGISTRY});
  }
}

void AddProfileRecords() {
  std::vector<char> keys(kKeyListChars + 2, '\0');
  GetProfileString("Extensions", nullptr, "", keys.data(), kKeyListChars);
  std::vector<char> value(kKeyListChars + 2, '\0');
  for (const char* key = keys.data(); *key && !Full(); key += std::char_traits<char>::length(key) + 1) {
    // A command too long for the buffer is left out rather than cut into another command.
    int length = GetProfileString("Extensions", key, "", value.data(), kKeyListChars);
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

}  // namespace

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
  AssociationTable.shrink_to_fit();
}
