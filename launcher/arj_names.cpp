#include "launcher/arj_names.h"

#include <dirent.h>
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
    if (stored.empty()) return;
    exact_.emplace(stored);
    stored_.emplace(Key(stored), std::string(stored));
  };
  ReadArjCatalogueFile(HostPathToDos(hostArchive), sink, "*.*");
}

std::string ArjNames::Fix(const std::string& name) const {
  if (name.empty() || name[0] == '/') return name;
  if (!members_) return CaseOnDisk(name);
  if (name.find_first_of("*?") != std::string::npos || exact_.count(name)) return name;
  auto it = stored_.find(Key(name));
  return it == stored_.end() ? name : it->second;
}
