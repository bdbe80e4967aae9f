// The registration database: the platform's own store laid over the desktop's associations.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/kernel.h"
#include "platform/kernel/atomic_file.h"
#include "platform/kernel/handle_table.h"
#include "platform/kernel/text_out.h"
#include "platform/shell.h"
#include "platform/shell/registry_tree.h"

namespace {

constexpr char kStoreName[] = "kestrix.reg";
constexpr char kStoreHeader[] = "KXREG 1";

using Path = std::vector<std::string>;

// Fields of a store line are separated by tabs; these escapes keep tabs and line breaks inside them.
std::string Escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

bool Unescape(const std::string& s, std::string& out) {
  out.clear();
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\') {
      out += s[i];
      continue;
    }
    if (++i == s.size()) return false;
    switch (s[i]) {
      case '\\': out += '\\'; break;
      case 't': out += '\t'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      default: return false;
    }
  }
  return true;
}

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> f;
  size_t i = 0;
  for (;;) {
    size_t t = line.find('\t', i);
    f.push_back(line.substr(i, t == std::string::npos ? std::string::npos : t - i));
    if (t == std::string::npos) return f;
    i = t + 1;
  }
}

// The store as written: its own keys, and the desktop keys it hides.
struct Store {
  KxRegKey root;
  std::map<std::string, Path> hidden;  // by folded path

  // Lines "K path... value" (a key with a value), "P path..." (a key leading further) and
  // "D path..." (a desktop key deleted).
  bool Parse(const std::string& data) {
    size_t i = 0;
    bool first = true;
    while (i < data.size()) {
      size_t nl = data.find('\n', i);
      if (nl == std::string::npos) return false;  // a store always ends its last line
      std::string line = data.substr(i, nl - i);
      i = nl + 1;
      if (first) {
        if (line != kStoreHeader) return false;
        first = false;
        continue;
      }
      std::vector<std::string> f = SplitTabs(line);
      if (f.size() < 2 || f[0].size() != 1) return false;
      char kind = f[0][0];
      size_t names = kind == 'K' ? f.size() - 2 : f.size() - 1;
      if ((kind != 'K' && kind != 'P' && kind != 'D') || names == 0) return false;
      Path path(names);
      for (size_t n = 0; n < names; ++n)
        if (!Unescape(f[n + 1], path[n]) || path[n].empty()) return false;
      if (kind == 'D') {
        hidden[KxRegFold(path)] = path;
        continue;
      }
      KxRegKey* k = MakePath(path);
      k->valueSet = kind == 'K';
      if (kind == 'K' && !Unescape(f.back(), k->value)) return false;
    }
    return true;
  }

  // The key at `path`, made when missing; keys it makes have no value of their own.
  KxRegKey* MakePath(const Path& path) {
    KxRegKey* k = &root;
    for (const std::string& n : path) {
      bool made = !k->Child(n);
      k = k->MakeChild(n);
      if (made) k->valueSet = false;
    }
    return k;
  }

  std::string Serialize() const {
    std::string out = std::string(kStoreHeader) + "\n";
    for (const auto& [folded, path] : hidden) {
      out += "D";
      for (const std::string& n : path) {
        out += '\t';
        out += Escape(n);
      }
      out += '\n';
    }
    Path path;
    Write(root, path, out);
    return out;
  }

 private:
  static void Write(const KxRegKey& key, Path& path, std::string& out) {
    for (const auto& [folded, child] : key.children) {
      path.push_back(child->name);
      out += child->valueSet ? "K" : "P";
      for (const std::string& n : path) {
        out += '\t';
        out += Escape(n);
      }
      if (child->valueSet) {
        out += '\t';
        out += Escape(child->value);
      }
      out += '\n';
      Write(*child, path, out);
      path.pop_back();
    }
  }
};

void CopyTree(const KxRegKey& from, KxRegKey& to, Path& path, const std::map<std::string, Path>& hidden) {
  for (const auto& [folded, child] : from.children) {
    path.push_back(child->name);
    if (!hidden.count(KxRegFold(path))) {
      KxRegKey* k = to.MakeChild(child->name);
      if (child->valueSet) k->value = child->value;
      CopyTree(*child, *k, path, hidden);
    }
    path.pop_back();
  }
}

// The identity of the store file, to know when the view must be built again.
struct Stamp {
  ino_t inode = 0;
  long long mtimeNs = -1;
  off_t size = -1;
  std::string path;
  bool operator==(const Stamp&) const = default;
};

class Database {
 public:
  static Database& Get() {
    static Database d;
    return d;
  }

  std::mutex lock;
  // Keys the program holds open, by the path each names; 1 is the root's own handle.
  KxHandleTable<HKEY, Path> handles{2, 0xFFFF};

  // Loads the store and the merged view when either changed. ERROR_BADDB for a store that is not ours
  // or is damaged: it is neither used nor overwritten.
  LONG Refresh() {
    std::string file = KxSettingsDirectory() + "/" + kStoreName;
    Stamp now;
    now.path = file;
    struct stat st;
    if (stat(file.c_str(), &st) == 0) {
      now.inode = st.st_ino;
      now.mtimeNs = st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
      now.size = st.st_size;
    }
    const KxRegKey* desktop = &KxDesktopAssociations();
    if (now == stamp_ && desktop == desktop_ && valid_) return ERROR_SUCCESS;
    store_ = Store();
    std::string data;
    valid_ = now.size < 0 || (KxReadWholeFile(file, data) && store_.Parse(data));
    stamp_ = now;
    desktop_ = desktop;
    if (!valid_) return ERROR_BADDB;
    view_ = KxRegKey();
    Path path;
    CopyTree(*desktop, view_, path, store_.hidden);
    CopyTree(store_.root, view_, path, {});
    return ERROR_SUCCESS;
  }

  const KxRegKey& View() const { return view_; }
  const KxRegKey& Desktop() const { return *desktop_; }
  Store& Edit() { return store_; }

  // Writes the edited store under an exclusive lock on a lock file, so two programs editing it at once
  // do not lose each other's change: the edit is made again on the store as it is on disk.
  template <typename Change>
  LONG Commit(Change change) {
    std::string dir = KxSettingsDirectory();
    int fd = open((dir + "/" + kStoreName + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return ERROR_CANTWRITE;
    flock(fd, LOCK_EX);
    stamp_ = Stamp();
    LONG r = Refresh();
    if (r == ERROR_SUCCESS) {
      change(store_);
      r = KxWriteFileAtomically(dir + "/" + kStoreName, store_.Serialize(), true) ? ERROR_SUCCESS : ERROR_CANTWRITE;
      stamp_ = Stamp();
      LONG again = Refresh();
      if (r == ERROR_SUCCESS) r = again;
    }
    close(fd);
    return r;
  }

  // The path a handle names, or false for a handle that is not open.
  bool Base(HKEY key, Path& path) {
    if (key == HKEY_CLASSES_ROOT) {
      path.clear();
      return true;
    }
    const Path* p = handles.Find(key);
    if (!p) return false;
    path = *p;
    return true;
  }

 private:
  Store store_;
  KxRegKey view_;
  const KxRegKey* desktop_ = nullptr;
  Stamp stamp_;
  bool valid_ = false;
};

// Resolves key + subKey to a full path, with the database refreshed.
LONG Resolve(Database& db, HKEY key, LPCSTR subKey, Path& path) {
  if (!db.Base(key, path)) return ERROR_BADKEY;
  for (std::string& p : KxRegSplit(subKey ? subKey : "")) path.push_back(std::move(p));
  return db.Refresh();
}

LONG OpenOrCreate(HKEY key, LPCSTR subKey, HKEY* result, bool create) {
  if (!result) return ERROR_INVALID_PARAMETER;
  Database& db = Database::Get();
  std::lock_guard<std::mutex> guard(db.lock);
  Path path;
  if (LONG r = Resolve(db, key, subKey, path)) return r;
  if (!db.View().Find(path)) {
    if (!create) return ERROR_BADKEY;
    if (LONG r = db.Commit([&](Store& s) { s.MakePath(path); })) return r;
  }
  if (path.empty()) {
    *result = HKEY_CLASSES_ROOT;
    return ERROR_SUCCESS;
  }
  *result = db.handles.Add(path);
  return *result ? ERROR_SUCCESS : ERROR_OUTOFMEMORY;
}

// Removes the key at `path` from `key`'s children, with everything below it.
void Erase(KxRegKey& root, const Path& path) {
  Path parent(path.begin(), path.end() - 1);
  if (KxRegKey* p = root.Find(parent)) p->children.erase(KxRegFold({path.back()}));
}

}  // namespace

LONG RegOpenKey(HKEY key, LPCSTR subKey, HKEY* result) { return OpenOrCreate(key, subKey, result, false); }

LONG RegCreateKey(HKEY key, LPCSTR subKey, HKEY* result) { return OpenOrCreate(key, subKey, result, true); }

LONG RegCloseKey(HKEY key) {
  if (key == HKEY_CLASSES_ROOT) return ERROR_SUCCESS;
  Database& db = Database::Get();
  std::lock_guard<std::mutex> guard(db.lock);
  return db.handles.items.erase(key) ? ERROR_SUCCESS : ERROR_BADKEY;
}

LONG RegDeleteKey(HKEY key, LPCSTR subKey) {
  Database& db = Database::Get();
  std::lock_guard<std::mutex> guard(db.lock);
  Path path;
  if (LONG r = Resolve(db, key, subKey, path)) return r;
  if (path.empty()) return ERROR_ACCESS_DENIED;
  if (!db.View().Find(path)) return ERROR_BADKEY;
  bool onDesktop = db.Desktop().Find(path) != nullptr;
  return db.Commit([&](Store& s) {
    Erase(s.root, path);
    std::string folded = KxRegFold(path);
    // Hiding a key hides what lies below it: hidden keys further down need no line of their own.
    for (auto it = s.hidden.begin(); it != s.hidden.end();)
      it = it->first.rfind(folded + "\\", 0) == 0 ? s.hidden.erase(it) : std::next(it);
    if (onDesktop) s.hidden[folded] = path;
  });
}

LONG RegQueryValue(HKEY key, LPCSTR subKey, LPSTR value, LONG* size) {
  if (!size) return ERROR_INVALID_PARAMETER;
  Database& db = Database::Get();
  std::lock_guard<std::mutex> guard(db.lock);
  Path path;
  if (LONG r = Resolve(db, key, subKey, path)) return r;
  const KxRegKey* k = db.View().Find(path);
  if (!k) return ERROR_BADKEY;
  LONG need = static_cast<LONG>(k->value.size() + 1);
  if (!value) {
    *size = need;
    return ERROR_SUCCESS;
  }
  KxCopyOut(k->value, value, *size);
  LONG given = *size;
  *size = need;
  return given < need ? ERROR_MORE_DATA : ERROR_SUCCESS;
}

LONG RegSetValue(HKEY key, LPCSTR subKey, DWORD type, LPCSTR value, DWORD) {
  if (type != REG_SZ || !value) return ERROR_INVALID_PARAMETER;
  Database& db = Database::Get();
  std::lock_guard<std::mutex> guard(db.lock);
  Path path;
  if (LONG r = Resolve(db, key, subKey, path)) return r;
  if (path.empty()) return ERROR_ACCESS_DENIED;
  if (const KxRegKey* k = db.View().Find(path); k && k->value == value) return ERROR_SUCCESS;
  return db.Commit([&](Store& s) {
    KxRegKey* k = s.MakePath(path);
    k->value = value;
    k->valueSet = true;
  });
}

LONG RegEnumKey(HKEY key, DWORD index, LPSTR name, DWORD size) {
  Database& db = Database::Get();
  std::lock_guard<std::mutex> guard(db.lock);
  Path path;
  if (LONG r = Resolve(db, key, nullptr, path)) return r;
  const KxRegKey* k = db.View().Find(path);
  if (!k) return ERROR_BADKEY;
  if (index >= k->children.size()) return ERROR_NO_MORE_ITEMS;
  auto it = k->children.begin();
  std::advance(it, index);
  const std::string& n = it->second->name;
  if (!name) return ERROR_INVALID_PARAMETER;
  KxCopyOut(n, name, static_cast<int>(size));
  return n.size() + 1 > size ? ERROR_MORE_DATA : ERROR_SUCCESS;
}
