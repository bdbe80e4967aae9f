// Files opened by DOS path behind 16-bit handles, with DOS share modes among this process's files.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "platform/dos.h"
#include "platform/dos/drive_state.h"
#include "platform/kernel.h"
#include "platform/kernel/atomic_file.h"
#include "platform/kernel/file_handles.h"
#include "platform/kernel/handle_table.h"
#include "platform/kernel/search_path.h"
#include "platform/kernel/text_out.h"

namespace {

// Device and inode identify the file, so opens through different paths or links still meet in the
// share check.
struct OpenEntry {
  int fd;
  dev_t dev;
  ino_t ino;
  UINT access;  // OF_READ, OF_WRITE or OF_READWRITE
  UINT share;   // OF_SHARE_*
};

// 0 through 4 are the DOS standard handles, and HFILE_ERROR is no handle.
using Files = KxHandleTable<HFILE, OpenEntry>;

Files& TheFiles() {
  static Files f(5, HFILE_ERROR - 1);
  return f;
}

bool Reads(UINT access) { return access != OF_WRITE; }
bool Writes(UINT access) { return access != OF_READ; }

// Whether a new open of a file (access, share) may stand beside one already open.
bool Compatible(const OpenEntry& old, UINT access, UINT share) {
  auto denies = [](UINT s, UINT a) {
    return s == OF_SHARE_EXCLUSIVE || (s == OF_SHARE_DENY_WRITE && Writes(a)) || (s == OF_SHARE_DENY_READ && Reads(a));
  };
  // Both sides must agree. With a file open for reading under OF_SHARE_DENY_WRITE, a new open for
  // writing fails the first test; a new OF_SHARE_DENY_READ open fails the second, because the old
  // one reads. Compatibility mode denies nothing here.
  return !denies(old.share, access) && !denies(share, old.access);
}

// DOS codes: 2 file not found, 3 path not found, 4 no handles left, 80 file exists, and 5 access
// denied for whatever else went wrong.
UINT DosError(int error) {
  switch (error) {
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EEXIST: return 80;
    default: return 5;
  }
}

// Resolves the name an OpenFile call means: a search for a bare name, else the DOS path.
bool Locate(LPCSTR name, UINT style, std::string& host, UINT& error) {
  std::string n(name);
  bool bare = n.find_first_of("\\/:") == std::string::npos;
  // A create skips the search, so it cannot land on a file of that name found elsewhere. A search
  // that finds nothing falls through to the plain DOS path.
  if ((style & OF_SEARCH) && bare && !(style & OF_CREATE) && KxSearchFile(n, host)) return true;
  KxDosPath path;
  if (!KxResolveDos(n, path)) {
    error = 3;
    return false;
  }
  host = path.host;
  return true;
}

HFILE Fail(OFSTRUCT* info, UINT error) {
  if (info) info->nErrCode = error;
  return HFILE_ERROR;
}

// Works in stages: find the host path, fill in info, serve the styles that need no handle, then
// open, check sharing and register. Failures leave the DOS code in info->nErrCode.
HFILE Open(LPCSTR name, OFSTRUCT* info, UINT style) {
  OFSTRUCT scratch{};
  if (!info) info = &scratch;
  // The name may now point into info itself; szPathName is rewritten only after Locate has used
  // it. Without an info the scratch path is empty and the call fails with 2.
  if (style & OF_REOPEN) name = info->szPathName;
  info->cBytes = static_cast<BYTE>(sizeof(OFSTRUCT) > 255 ? 255 : sizeof(OFSTRUCT));
  info->nErrCode = 0;
  if (!name || !*name) return Fail(info, 2);
  std::string host;
  UINT error = 2;
  if (!Locate(name, style, host, error)) return Fail(info, error);
  std::string dos = HostPathToDos(host);
  KxCopyOut(dos, info->szPathName, sizeof info->szPathName);
  info->fFixedDisk = !dos.empty() && GetDriveType(dos[0] - 'A') == DRIVE_FIXED;
  if (style & OF_PARSE) return 0;
  if (style & OF_DELETE) return unlink(host.c_str()) == 0 ? 1 : Fail(info, DosError(errno));

  UINT access = style & 0x3;
  // A style of 0x22 splits into access 2 (OF_READWRITE) and share 0x20 (OF_SHARE_DENY_WRITE).
  UINT share = style & 0x70;
  if (access > OF_READWRITE) return Fail(info, 12);  // invalid access code
  int flags = O_CLOEXEC | (access == OF_READ ? O_RDONLY : access == OF_WRITE ? O_WRONLY : O_RDWR);
  // A create opens for both reading and writing whatever the access bits say, and is checked and
  // recorded as OF_READWRITE below.
  if (style & OF_CREATE) flags = O_CLOEXEC | O_RDWR | O_CREAT;
  int fd = open(host.c_str(), flags, 0666);
  if (fd < 0) {
    // DOS tells a missing directory from a missing file.
    struct stat parent;
    bool noDirectory = errno == ENOENT && stat(host.substr(0, host.rfind('/') + 1).c_str(), &parent) != 0;
    return Fail(info, noDirectory ? 3 : DosError(errno));
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(fd);
    return Fail(info, 5);
  }
  Files& files = TheFiles();
  // Held from the share check to Add, so two threads cannot both pass the check before either is
  // recorded.
  std::lock_guard<std::mutex> guard(files.lock);
  for (const auto& [h, e] : files.items)
    if (e.dev == st.st_dev && e.ino == st.st_ino && !Compatible(e, (style & OF_CREATE) ? OF_READWRITE : access, share)) {
      close(fd);
      return Fail(info, 32);
    }
  // Emptied only once the share check has let the open through, so a refused create loses nothing.
  if ((style & OF_CREATE) && ftruncate(fd, 0) != 0) {
    close(fd);
    return Fail(info, DosError(errno));
  }
  // An existence test returns 1, which is not a handle, and gets this far only if the share check
  // passed.
  if (style & OF_EXIST) {
    close(fd);
    return 1;
  }
  HFILE h = files.Add(OpenEntry{fd, st.st_dev, st.st_ino, (style & OF_CREATE) ? OF_READWRITE : access, share});
  if (!h) {
    close(fd);
    return Fail(info, 4);
  }
  return h;
}

// A handle for a file this process has just created (no other handle can share it).
HFILE Adopt(int fd, UINT* error) {
  struct stat st;
  HFILE h = 0;
  if (fstat(fd, &st) == 0) {
    Files& files = TheFiles();
    std::lock_guard<std::mutex> guard(files.lock);
    h = files.Add(OpenEntry{fd, st.st_dev, st.st_ino, OF_READWRITE, OF_SHARE_COMPAT});
  }
  if (h) return h;
  close(fd);
  if (error) *error = 4;
  return HFILE_ERROR;
}

HFILE Refuse(UINT* error, UINT code) {
  if (error) *error = code;
  return HFILE_ERROR;
}

}  // namespace

// The lock covers only the lookup, so the caller must keep the handle from being closed while it
// uses the descriptor.
int KxHostFd(HFILE file) {
  Files& files = TheFiles();
  std::lock_guard<std::mutex> guard(files.lock);
  OpenEntry* e = files.Find(file);
  return e ? e->fd : -1;
}

HFILE OpenFile(LPCSTR fileName, OFSTRUCT* info, UINT style) { return Open(fileName, info, style); }

// 0x73 keeps the access bits (0x03) and share bits (0x70) and drops the rest, so create or delete
// styles cannot get in this way.
HFILE _lopen(LPCSTR path, int readWrite) { return Open(path, nullptr, static_cast<UINT>(readWrite) & 0x73); }

HFILE _lcreat(LPCSTR path, int attribute) {
  HFILE h = Open(path, nullptr, OF_CREATE | OF_READWRITE);
  if (h != HFILE_ERROR && (attribute & (_A_RDONLY | _A_HIDDEN | _A_SYSTEM)))
    _dos_setfileattr(path, (static_cast<unsigned>(attribute) & (_A_RDONLY | _A_HIDDEN | _A_SYSTEM)) | _A_ARCH);
  return h;
}

// Repeats short reads, so a result below count means the end of the file. An error gives -1 even
// after some bytes were read.
LONG _hread(HFILE file, LPVOID buffer, LONG count) {
  int fd = KxHostFd(file);
  if (fd < 0 || count < 0) return -1;
  LONG done = 0;
  while (done < count) {
    ssize_t n = read(fd, static_cast<char*>(buffer) + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<LONG>(n);
  }
  return done;
}

LONG _hwrite(HFILE file, LPCSTR buffer, LONG count) {
  int fd = KxHostFd(file);
  if (fd < 0 || count < 0) return -1;
  // As in DOS, writing nothing sets the file's length to the current position: at 100 in a
  // 500-byte file, the last 400 bytes go.
  if (count == 0) {
    off_t at = lseek(fd, 0, SEEK_CUR);
    return at >= 0 && ftruncate(fd, at) == 0 ? 0 : -1;
  }
  LONG done = 0;
  while (done < count) {
    ssize_t n = write(fd, buffer + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return -1;
    done += static_cast<LONG>(n);
  }
  return done;
}

UINT _lread(HFILE file, LPVOID buffer, UINT count) {
  LONG n = _hread(file, buffer, static_cast<LONG>(count));
  return n < 0 ? static_cast<UINT>(-1) : static_cast<UINT>(n);
}

UINT _lwrite(HFILE file, LPCSTR buffer, UINT count) {
  LONG n = _hwrite(file, buffer, static_cast<LONG>(count));
  return n < 0 ? static_cast<UINT>(-1) : static_cast<UINT>(n);
}

LONG _llseek(HFILE file, LONG offset, int origin) {
  int fd = KxHostFd(file);
  if (fd < 0 || origin < 0 || origin > 2) return -1;
  off_t at = lseek(fd, offset, origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END);
  return at < 0 || at > 0x7FFFFFFF ? -1 : static_cast<LONG>(at);
}

HFILE _lclose(HFILE file) {
  Files& files = TheFiles();
  std::lock_guard<std::mutex> guard(files.lock);
  OpenEntry* e = files.Find(file);
  if (!e) return HFILE_ERROR;
  // Closing and erasing under one lock keeps KxHostFd from handing out a closed descriptor number
  // that the system may already have reused.
  close(e->fd);
  files.items.erase(file);
  return 0;
}

HFILE KxCreatePrivateFile(LPCSTR path, UINT* error) {
  KxDosPath p;
  if (!path || !KxResolveDos(path, p) || p.parts.empty()) return Refuse(error, 3);
  // O_EXCL with O_CREAT never follows a link at the name; O_NOFOLLOW says so twice.
  int fd = open(p.host.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  // With O_CREAT, a missing name means a missing directory.
  if (fd < 0) return Refuse(error, errno == ENOENT ? 3 : DosError(errno));
  // The umask can only take bits away from the mode given to open; this makes it exactly 0600. On
  // failure the error code is taken before close and unlink can change errno.
  if (fchmod(fd, 0600) != 0) {
    UINT code = DosError(errno);
    close(fd);
    unlink(p.host.c_str());
    return Refuse(error, code);
  }
  return Adopt(fd, error);
}

HFILE KxBeginReplace(LPCSTR path, KxReplacement* replacement, UINT* error) {
  KxDosPath p;
  if (!replacement) return Refuse(error, 5);
  *replacement = KxReplacement();
  if (!path || !KxResolveDos(path, p) || p.parts.empty()) return Refuse(error, 3);
  struct stat st;
  // A file cannot be renamed over a directory, so that is refused before the caller writes
  // anything.
  if (lstat(p.host.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return Refuse(error, 5);
  std::string temp;
  int fd = KxCreateBeside(p.host, temp);
  if (fd < 0) return Refuse(error, DosError(errno));
  HFILE h = Adopt(fd, error);
  if (h == HFILE_ERROR) {
    unlink(temp.c_str());
    return h;
  }
  *replacement = KxReplacement{h, p.host, temp};
  return h;
}

namespace {

// Takes the replacement's descriptor out of the handle table, leaving it open.
int Release(KxReplacement* r) {
  Files& files = TheFiles();
  std::lock_guard<std::mutex> guard(files.lock);
  OpenEntry* e = files.Find(r->file);
  // The program may have closed the handle itself; then there is no descriptor left and -1 tells
  // the caller so.
  int fd = e ? e->fd : -1;
  if (e) files.items.erase(r->file);
  r->file = HFILE_ERROR;
  return fd;
}

}  // namespace

// Ends the replacement whatever the result: the handle leaves the table, and clearing temp makes a
// second commit or a later abandon do nothing. If the handle was already closed, the temporary
// file is removed and the target stays as it was.
BOOL KxCommitReplace(KxReplacement* replacement) {
  if (!replacement || replacement->temp.empty()) return FALSE;
  int fd = Release(replacement);
  bool ok = fd >= 0 && KxRenameOver(fd, replacement->temp, replacement->target,
                                     KxReplacementMode(replacement->target), false);
  if (fd < 0) unlink(replacement->temp.c_str());
  replacement->temp.clear();
  return ok ? TRUE : FALSE;
}

void KxAbandonReplace(KxReplacement* replacement) {
  if (!replacement || replacement->temp.empty()) return;
  int fd = Release(replacement);
  if (fd >= 0) close(fd);
  unlink(replacement->temp.c_str());
  replacement->temp.clear();
}
