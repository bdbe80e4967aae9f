// The entries of a list box's directory listing.
#include <cctype>

#include "platform/dos.h"
#include "platform/dos/find_entries.h"

// Turns list box flags into one directory search and sorts what it finds: files go straight into
// the result, directories are held back in brackets and follow them, and drives come last. An
// exclusive request for drives alone skips the search, so the pattern is not even resolved.
bool KxDirectoryListing(std::string_view pattern, UINT flags, std::vector<std::string>& entries) {
  entries.clear();
  constexpr unsigned kFileKinds = DDL_READONLY | DDL_HIDDEN | DDL_SYSTEM | DDL_ARCHIVE;
  bool exclusive = flags & DDL_EXCLUSIVE;
  std::vector<std::string> directories;
  bool wantsEntries = !exclusive || (flags & (kFileKinds | DDL_DIRECTORY));
  if (wantsEntries) {
    unsigned asked = flags & (DDL_HIDDEN | DDL_SYSTEM | DDL_DIRECTORY);
    // A listing of directories alone need not look at every file.
    bool directoriesOnly = exclusive && !(flags & kFileKinds);
    std::vector<KxFoundEntry> found;
    // Only 3, path not found, fails the listing; 2 just means no match, and drives may still
    // follow.
    if (KxFindEntries(pattern, asked, directoriesOnly, found) == 3) return false;
    for (KxFoundEntry& f : found) {
      std::string& name = f.name;
      unsigned attrib = f.attrib;
      if (attrib & _A_SUBDIR) {
        // The parent stays, as "[..]".
        if ((flags & DDL_DIRECTORY) && name != ".") directories.push_back("[" + name + "]");
      } else if (!exclusive || (attrib & flags & kFileKinds)) {
        entries.push_back(std::move(name));
      }
    }
  }
  entries.insert(entries.end(), directories.begin(), directories.end());
  if (flags & DDL_DRIVES)
    for (const KxDrive& d : KxDrives())
      entries.push_back(std::string("[-") + static_cast<char>(std::tolower(static_cast<unsigned char>(d.letter))) + "-]");
  return true;
}
