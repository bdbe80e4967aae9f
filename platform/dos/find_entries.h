// The entries a directory search finds, for find first and next and for list box listings.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/windef.h"

struct KxFoundEntry {
  std::string name;
  unsigned attrib;
  WORD date, time;
  long size;
  bool link = false;
  unsigned long device = 0;
};

// What a search of `pattern` with `attributes` finds (as _dos_findfirst), in case-blind name order;
// with `directoriesOnly` only its directories, and files are passed over without a stat where the
// directory says what they are. 0, 2 when none is found, 3 when the path is not found.
unsigned KxFindEntries(std::string_view pattern, unsigned attributes, bool directoriesOnly,
                       std::vector<KxFoundEntry>& entries);
