// The entries of a list box's directory listing.
#include <cctype>

#include "platform/dos.h"

bool KxDirectoryListing(std::string_view pattern, UINT flags, std::vector<std::string>& entries) {
  entries.clear();
  constexpr unsigned kFileKinds = DDL_READONLY | DDL_HIDDEN | DDL_SYSTEM | DDL_ARCHIVE;
  bool exclusive = flags & DDL_EXCLUSIVE;
  std::vector<std::string> directories;
  bool wantsEntries = !exclusive || (flags & (kFileKinds | DDL_DIRECTORY));
  if (wantsEntries) {
    _find_t f;
    unsigned asked = flags & (DDL_HIDDEN | DDL_SYSTEM | DDL_DIRECTORY);
    unsigned r = _dos_findfirst(std::string(pattern).c_str(), asked, &f);
    if (r == 3) return false;
    for (; r == 0; r = _dos_findnext(&f)) {
      std::string name = f.name;
      unsigned attrib = static_cast<unsigned char>(f.attrib);
      if (attrib & _A_SUBDIR) {
        if ((flags & DDL_DIRECTORY) && name != ".") directories.push_back("[" + name + "]");
      } else if (!exclusive || (attrib & flags & kFileKinds)) {
        entries.push_back(name);
      }
    }
  }
  entries.insert(entries.end(), directories.begin(), directories.end());
  if (flags & DDL_DRIVES)
    for (const KxDrive& d : KxDrives())
      entries.push_back(std::string("[-") + static_cast<char>(std::tolower(static_cast<unsigned char>(d.letter))) + "-]");
  return true;
}
