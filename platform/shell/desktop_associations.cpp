// The desktop's file associations (XDG MIME database and default applications) as registry keys.
#include <dirent.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/shell/registry_tree.h"

namespace {

// A variable that is set but empty counts as unset and gives the fallback.
std::string Env(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::string(v) : fallback;
}

// Empty items are dropped, so a trailing separator adds nothing, but a field's position is
// dependable only when no field before it is empty.
std::vector<std::string> SplitList(const std::string& text, char sep) {
  std::vector<std::string> out;
  std::stringstream s(text);
  std::string item;
  while (std::getline(s, item, sep))
    if (!item.empty()) out.push_back(item);
  return out;
}

struct Xdg {
  std::vector<std::string> dataDirs;    // most important first
  std::vector<std::string> configDirs;  // most important first
  // Identifies this set of directories in the cache of built trees. The bar keeps the two lists
  // apart, so data "/a" with config "/b" gives "/a:|/b:", which differs from both being data
  // directories.
  std::string Key() const {
    std::string k;
    for (const auto& d : dataDirs) k += d + ":";
    k += "|";
    for (const auto& d : configDirs) k += d + ":";
    return k;
  }
};

// Reads the environment afresh on every call. The user's own directory goes ahead of the system
// list, and ExtensionTypes, LoadApp and Describe take their precedence from that order.
Xdg CurrentXdg() {
  std::string home = Env("HOME", "/tmp");
  Xdg x;
  x.dataDirs.push_back(Env("XDG_DATA_HOME", home + "/.local/share"));
  for (const std::string& d : SplitList(Env("XDG_DATA_DIRS", "/usr/local/share:/usr/share"), ':')) x.dataDirs.push_back(d);
  x.configDirs.push_back(Env("XDG_CONFIG_HOME", home + "/.config"));
  for (const std::string& d : SplitList(Env("XDG_CONFIG_DIRS", "/etc/xdg"), ':')) x.configDirs.push_back(d);
  return x;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Extension (lower case) to MIME type, from the simple "*.ext" patterns; the highest weight wins and,
// at equal weight, the more important directory.
std::map<std::string, std::string> ExtensionTypes(const Xdg& x) {
  std::map<std::string, std::pair<int, std::string>> best;
  for (const std::string& dir : x.dataDirs) {
    std::ifstream in(dir + "/mime/globs2");
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::vector<std::string> f = SplitList(line, ':');
      // A line such as "50:text/plain:*.txt" splits into weight, type and pattern; the shortest
      // pattern accepted has one character after the dot.
      if (f.size() < 3 || f[2].size() < 3 || f[2].compare(0, 2, "*.") != 0) continue;
      // Only the star is cut off: the dot stays, because ".txt" is also the name of the registry
      // key.
      std::string ext = f[2].substr(1);
      // What is left is looked up literally, so a pattern with further wildcards cannot be
      // represented and is skipped.
      if (ext.find_first_of("*?[]\\") != std::string::npos) continue;
      int weight = std::atoi(f[0].c_str());
      std::string key = Lower(ext);
      auto it = best.find(key);
      if (it == best.end() || weight > it->second.first) best[key] = {weight, f[1]};
    }
  }
  std::map<std::string, std::string> out;
  for (auto& [ext, wt] : best) out[ext] = wt.second;
  return out;
}

std::map<std::string, std::string> Parents(const Xdg& x) {
  std::map<std::string, std::string> parent;
  for (auto it = x.dataDirs.rbegin(); it != x.dataDirs.rend(); ++it) {
    std::ifstream in(*it + "/mime/subclasses");
    std::string child, par;
    while (in >> child >> par) parent.emplace(child, par);
  }
  return parent;
}

// The "key=value" entries of one group of a desktop-entry style file.
std::map<std::string, std::string> ReadGroup(const std::string& path, const std::string& group) {
  std::map<std::string, std::string> entries;
  std::ifstream in(path);
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '[') {
      // The header must match the whole line exactly; a group that appears twice is read as one.
      inside = line == "[" + group + "]";
      continue;
    }
    size_t eq = line.find('=');
    if (!inside || eq == std::string::npos || line[0] == '#') continue;
    std::string k = line.substr(0, eq), v = line.substr(eq + 1);
    while (!k.empty() && k.back() == ' ') k.pop_back();
    while (!v.empty() && v.front() == ' ') v.erase(0, 1);
    // emplace does not overwrite, so the first of several equal keys in the group counts.
    entries.emplace(k, v);
  }
  return entries;
}

struct App {
  // Empty until LoadApp succeeds, which Build uses to tell that no application was found.
  std::string exec;
  bool terminal = false;
};

bool LoadApp(const Xdg& x, const std::string& id, App& app) {
  for (const std::string& dir : x.dataDirs) {
    std::map<std::string, std::string> e = ReadGroup(dir + "/applications/" + id, "Desktop Entry");
    // The first directory that has the entry decides. If that entry is hidden or has no command,
    // the search ends there, so a user's file can mask a system one of the same name.
    if (e.empty()) continue;
    if (e["Hidden"] == "true" || e["Exec"].empty()) return false;
    app.exec = e["Exec"];
    app.terminal = e["Terminal"] == "true";
    return true;
  }
  return false;
}

// MIME type to the desktop entry that opens it: the default-application lists first, then the first
// installed entry that names the type.
class Defaults {
 public:
  explicit Defaults(const Xdg& x) : x_(x) {
    std::vector<std::string> lists;
    for (const std::string& d : x.configDirs) lists.push_back(d + "/mimeapps.list");
    for (const std::string& d : x.dataDirs) {
      lists.push_back(d + "/applications/mimeapps.list");
      lists.push_back(d + "/applications/defaults.list");
    }
    // Ids are appended in list order, so for each type the vector runs from the most to the least
    // preferred application.
    for (const std::string& list : lists)
      for (const auto& [type, ids] : ReadGroup(list, "Default Applications"))
        for (const std::string& id : SplitList(ids, ';')) named_[type].push_back(id);
    for (const std::string& dir : x.dataDirs) {
      std::vector<std::string> ids;
      if (DIR* d = opendir((dir + "/applications").c_str())) {
        while (dirent* e = readdir(d)) {
          std::string n = e->d_name;
          if (n.size() > 8 && n.compare(n.size() - 8, 8, ".desktop") == 0) ids.push_back(n);
        }
        closedir(d);
      }
      // readdir gives no particular order; sorting makes the choice between several applications
      // for a type repeatable.
      std::sort(ids.begin(), ids.end());
      for (const std::string& id : ids)
        for (const std::string& type : SplitList(ReadGroup(dir + "/applications/" + id, "Desktop Entry")["MimeType"], ';'))
          listed_[type].push_back(id);
    }
  }

  // An id whose entry is absent, hidden or without a command is passed over for the next one. app
  // is written only when the result is true.
  bool For(const std::string& type, App& app) const {
    for (const auto* table : {&named_, &listed_}) {
      auto it = table->find(type);
      if (it == table->end()) continue;
      for (const std::string& id : it->second)
        if (LoadApp(x_, id, app)) return true;
    }
    return false;
  }

 private:
  // Held by reference: the Xdg must outlive this object, since For still reads entry files through
  // it.
  const Xdg& x_;
  std::map<std::string, std::vector<std::string>> named_;
  std::map<std::string, std::vector<std::string>> listed_;
};

// A desktop Exec line as an open command: the file's place becomes %1.
std::string OpenCommand(const App& app) {
  std::string cmd;
  // Only the first file code becomes %1; without one, %1 is added at the end. "view %U" gives
  // "view %1", and "edit -n" gives "edit -n %1". Other codes, such as %i, are dropped because
  // nothing would expand them here.
  bool placed = false;
  for (size_t i = 0; i < app.exec.size(); ++i) {
    char c = app.exec[i];
    if (c != '%' || i + 1 == app.exec.size()) {
      cmd += c;
      continue;
    }
    char code = app.exec[++i];
    if (code == '%') {
      cmd += '%';
    } else if (std::string("fFuU").find(code) != std::string::npos) {
      if (!placed) cmd += "%1";
      placed = true;
    }
  }
  while (!cmd.empty() && cmd.back() == ' ') cmd.pop_back();
  if (!placed) cmd += " %1";
  return app.terminal ? "xterm -e " + cmd : cmd;
}

std::string Describe(const Xdg& x, const std::string& type) {
  for (const std::string& dir : x.dataDirs) {
    std::ifstream in(dir + "/mime/" + type + ".xml");
    std::string line;
    while (std::getline(in, line)) {
      size_t at = line.find("<comment>");
      size_t end = line.find("</comment>");
      // Both tags must be on one line, and an opening tag with a language attribute does not
      // match. The 9 is the length of the opening tag: for "<comment>plain text</comment>" at is 0
      // and end is 19, leaving 10 characters.
      if (at != std::string::npos && end != std::string::npos && end > at) return line.substr(at + 9, end - at - 9);
    }
  }
  return type;
}

std::unique_ptr<KxRegKey> Build(const Xdg& x) {
  auto root = std::make_unique<KxRegKey>();
  Defaults defaults(x);
  std::map<std::string, std::string> parents = Parents(x);
  for (const auto& [ext, type] : ExtensionTypes(x)) {
    // A type without an application of its own may be opened as the type it refines.
    std::string t = type;
    App app;
    // Tries the type, then its ancestors, eight types at most, so a loop in the subclass data
    // cannot hang the build. t ends up empty when the ancestors run out; app.exec stays empty when
    // the limit is reached.
    for (int depth = 0; depth < 8 && !defaults.For(t, app); ++depth) {
      auto p = parents.find(t);
      t = p == parents.end() ? std::string() : p->second;
      if (t.empty()) break;
    }
    if (t.empty() || app.exec.empty()) continue;
    // The key names the original type, not the ancestor that supplied the application, so the
    // description stays the specific one.
    root->MakeChild(ext)->value = type;
    KxRegKey* cls = root->MakeChild(type);
    // Several extensions can share a type; a class that already has its description is not filled
    // again.
    if (cls->value.empty()) {
      cls->value = Describe(x, type);
      cls->Make({"shell", "open", "command"})->value = OpenCommand(app);
    }
  }
  return root;
}

}  // namespace

// The reference stays valid for callers because the trees are never removed from the map. Each set
// of directories is read once, so associations changed on disk later do not show up in a tree
// already built.
const KxRegKey& KxDesktopAssociations() {
  static std::mutex lock;
  static std::map<std::string, std::unique_ptr<KxRegKey>> byXdg;
  Xdg x = CurrentXdg();
  // Held through Build as well, so threads asking at the same time wait for one tree and do not
  // build it twice.
  std::lock_guard<std::mutex> guard(lock);
  std::unique_ptr<KxRegKey>& tree = byXdg[x.Key()];
  if (!tree) tree = Build(x);
  return *tree;
}
