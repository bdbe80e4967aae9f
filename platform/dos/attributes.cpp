// DOS attributes over permission bits, leading dots and an extended attribute; DOS dates and times.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/dos.h"
#include "platform/dos/attribute_rules.h"
#include "platform/dos/drive_state.h"
#include "platform/kernel/file_handles.h"

namespace {

// Maps DOS file attributes and packed DOS timestamps onto what a host file system keeps. Read-only
// comes from the owner's write permission and the directory bit from the file type, while hidden,
// system and archive are kept as hex text in an extended attribute that the setter writes and
// Stored reads back. Failures are returned as DOS error numbers, not through errno.
constexpr char kAttributeName[] = "user.kx.dosattrib";
constexpr unsigned kStoredBits = _A_HIDDEN | _A_SYSTEM | _A_ARCH;

bool Stored(const std::string& host, unsigned& bits) {
  char text[16];
  ssize_t n = getxattr(host.c_str(), kAttributeName, text, sizeof text - 1);
  if (n <= 0) return false;
  // getxattr adds no terminator; the byte held back from its size leaves room for this one. A
  // value too long for the buffer makes the call fail and counts as none stored.
  text[n] = '\0';
  bits = static_cast<unsigned>(std::strtoul(text, nullptr, 16)) & kStoredBits;
  return true;
}

unsigned DosError(int error) {
  switch (error) {
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    default: return 5;
  }
}

}  // namespace

unsigned KxAttributesOf(const std::string& host, const std::string& name, const struct stat& st) {
  unsigned bits = 0;
  // A stored 0 still counts as stored, so a file whose archive bit was cleared keeps it cleared.
  // Only a missing value brings the default.
  if (!Stored(host, bits)) bits = S_ISDIR(st.st_mode) ? 0 : _A_ARCH;
  if (S_ISDIR(st.st_mode)) bits |= _A_SUBDIR;
  if (!(st.st_mode & S_IWUSR)) bits |= _A_RDONLY;
  // A leading dot wins over the stored bits: .profile stays hidden even after its hidden bit is
  // cleared.
  if (name.size() > 1 && name[0] == '.' && name != "..") bits |= _A_HIDDEN;
  return bits;
}

unsigned _dos_getfileattr(const char* path, unsigned* attributes) {
  KxDosPath p;
  if (!path || !attributes || !KxResolveDos(path, p)) return 3;
  struct stat st;
  if (stat(p.host.c_str(), &st) != 0) return DosError(errno);
  *attributes = KxAttributesOf(p.host, p.parts.empty() ? "" : p.parts.back(), st);
  return 0;
}

unsigned _dos_setfileattr(const char* path, unsigned attributes) {
  KxDosPath p;
  if (!path || !KxResolveDos(path, p)) return 3;
  struct stat st;
  if (lstat(p.host.c_str(), &st) != 0) return DosError(errno);
  // A link has no attributes of its own to set, and its target is not what was named.
  if (S_ISLNK(st.st_mode)) return 5;
  mode_t mode = st.st_mode & 07777;
  // Read-only drops all three write bits, but clearing it gives back only the owner's: 0664
  // becomes 0444, then 0644.
  mode_t wanted = (attributes & _A_RDONLY) ? mode & ~static_cast<mode_t>(0222) : mode | S_IWUSR;
  if (wanted != mode && fchmodat(AT_FDCWD, p.host.c_str(), wanted, AT_SYMLINK_NOFOLLOW) != 0) return DosError(errno);
  char text[8];
  std::snprintf(text, sizeof text, "0x%02x", attributes & kStoredBits);
  // Where the file system keeps no extended attributes, the permission bits are all there is.
  if (lsetxattr(p.host.c_str(), kAttributeName, text, std::char_traits<char>::length(text), 0) != 0 &&
      errno != ENOTSUP && errno != EPERM && errno != EACCES)
    return DosError(errno);
  return 0;
}

void KxUnixToDosTime(int64_t unixTime, WORD* date, WORD* time) {
  time_t t = static_cast<time_t>(unixTime);
  struct tm local{};
  localtime_r(&t, &local);
  int year = local.tm_year + 1900;
  // DOS dates run from 1980 to 2107; a time outside is shown at the nearest end.
  if (year < 1980 || year > 2107) {
    bool early = year < 1980;
    local.tm_year = early ? 80 : 207;
    local.tm_mon = early ? 0 : 11;
    local.tm_mday = early ? 1 : 31;
    local.tm_hour = early ? 0 : 23;
    local.tm_min = early ? 0 : 59;
    local.tm_sec = early ? 0 : 58;
  }
  // Year from 1980, month and day take 7, 4 and 5 bits: 1 January 2024 is 44, 1, 1, or 0x5821.
  if (date) *date = static_cast<WORD>(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
  // Seconds are kept in twos, so 13:45:31 is packed as 13, 45, 15 and reads back as 13:45:30.
  if (time) *time = static_cast<WORD>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
}

int64_t KxDosToUnixTime(WORD date, WORD time) {
  struct tm local{};
  local.tm_year = ((date >> 9) & 0x7F) + 80;
  local.tm_mon = ((date >> 5) & 0x0F) - 1;
  local.tm_mday = date & 0x1F;
  local.tm_hour = (time >> 11) & 0x1F;
  local.tm_min = (time >> 5) & 0x3F;
  local.tm_sec = (time & 0x1F) * 2;
  // A DOS time is local and carries no daylight saving flag; -1 lets mktime work it out for that
  // date.
  local.tm_isdst = -1;
  return static_cast<int64_t>(mktime(&local));
}

unsigned _dos_getftime(HFILE file, unsigned* date, unsigned* time) {
  int fd = KxHostFd(file);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) return 6;
  WORD d = 0, t = 0;
  KxUnixToDosTime(st.st_mtim.tv_sec, &d, &t);
  if (date) *date = d;
  if (time) *time = t;
  return 0;
}

unsigned _dos_setftime(HFILE file, unsigned date, unsigned time) {
  int fd = KxHostFd(file);
  if (fd < 0) return 6;
  struct timespec times[2];
  // Leaves the access time as it is; only the modification time is set.
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(KxDosToUnixTime(static_cast<WORD>(date), static_cast<WORD>(time)));
  times[1].tv_nsec = 0;
  return futimens(fd, times) == 0 ? 0 : DosError(errno);
}
