// PNG files of surfaces (screenshots of windows, pictures of memory bitmaps).
#pragma once

#include <string>
#include <vector>

#include "platform/gdi/objects.h"

namespace kx {

bool encodePng(const Surface& s, RECT area, std::vector<unsigned char>& out);
bool writePng(const Surface& s, RECT area, const std::string& path);

}  // namespace kx
