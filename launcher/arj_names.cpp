#include "launcher/arj_names.h"

#include <dirent.h>
#include <fnmatch.h>
#include <strings.h>
#include <sys/stat.h>

#include "kx52/catalogue/arj_reader.h"
#include "kx52/catalogue/rows.h"
#include "platform/dos.h"

namespace {

std::string Key(std::string_view name) {
  std::string key(name);
  for (char& ch : key) {
    if (ch == '\\') ch = '/';
    if (ch >= 'A' && ch <= 'Z') ch = char(ch - 'A' + 'a');
  }
  return key;
}

// `rel` (relative to the current directory) with every existing component spelt as on disk.
std::string CaseOnDisk(const std::string& rel) {
  std::string done, dir = ".";
  size_t i = 0;
  while (i <= rel.size()) {
    size_t j = rel.find('/', i);
    if (j == std::string::npos) j = rel.size();
    std::string part = rel.substr(i, j - i);
    struct stat st;
    if (!part.empty() && stat((dir + "/" + part).c_str(), &st) != 0) {
      if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
          if (strcasecmp(e->d_name, part.c_str()) == 0) {
            part = e->d_name;
            break;
          }
        closedir(d);
      }
    }
    done += part;
    dir += "/" + part;
    if (j < rel.size()) done += '/';
    i = j + 1;
  }
  return done;
}

}  // namespace

ArjNames::ArjNames(const std::string& command, const std::string& hostArchive) {
  // Commands whose names are members of the archive; the others (add, move, freshen, update,
  // join) name files on disk.
  std::string word = Key(command);
  if (!word.empty() && word[0] == '-') word.erase(0, 1);
  members_ = !word.empty() && std::string_view("cdegnpstvwx").find(word[0]) != std::string_view::npos;
  if (!members_) return;
  CatalogueSink sink;
  sink.kind = SinkKind::ArchivePane;
  sink.addRow = [this](std::string_view row) {
    if (IsCommentRow(row) || IsDirectoryRow(row)) return;
    std::string_view stored = RowStoredName(row);
    if (!stored.empty()) stored_.emplace_back(stored);
  };
  ReadArjCatalogueFile(HostPathToDos(hostArchive), sink, "*.*");
}

std::string ArjNames::Fix(const std::string& name) {
  if (name.empty() || name[0] == '/') return name;
  if (!members_) return CaseOnDisk(name);
  const std::string* chosen = nullptr;
  for (const std::string& m : stored_)
    if (m == name) chosen = &m;
  if (!chosen) {
    // Another case only when it names one member: of two, neither is meant more than the other.
    int found = 0;
    for (const std::string& m : stored_)
      if (Key(m) == Key(name) && found++ == 0) chosen = &m;
    if (found > 1) chosen = nullptr;
  }
  if (!chosen) {
    patterns_.push_back(name);
    return name;
  }
  addressed_.push_back(*chosen);
  return *chosen;
}

namespace {

// Whether arj, given `pattern`, takes `member`: a pattern with '/' against the whole name, one
// without against its last component; in any case, so that the answer covers arj's own.
bool ArjTakes(const std::string& pattern, const std::string& member) {
  bool whole = pattern.find('/') != std::string::npos;
  std::string target = whole ? member : member.substr(member.rfind('/') + 1);
  return fnmatch(pattern.c_str(), target.c_str(), FNM_CASEFOLD) == 0;
}

}  // namespace

std::vector<std::string> ArjNames::Exclusions() const {
  std::vector<std::string> out;
  auto takenBy = [](const std::vector<std::string>& patterns, const std::string& member) {
    for (const std::string& p : patterns)
      if (ArjTakes(p, member)) return true;
    return false;
  };
  for (const std::string& m : stored_) {
    if (m.find_first_of("*?") != std::string::npos) continue;  // as an exclusion it would be a pattern
    if (!takenBy(addressed_, m) || takenBy(patterns_, m)) continue;
    bool wanted = false;
    for (const std::string& a : addressed_) wanted = wanted || a == m || ArjTakes(m, a);
    if (!wanted) out.push_back("-x" + m);
  }
  return out;
}
