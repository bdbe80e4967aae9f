// Pictures kept as text (16-colour pixel art): parsing and turning them into GDI objects.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/windef.h"

namespace kx {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB
  std::vector<uint8_t> transparent;
  std::vector<uint8_t> invert;
  POINT hotspot{0, 0};
};

std::optional<Picture> parsePicture(std::string_view text, std::string& error);

// GDI objects from a picture: transparent pixels of a bitmap take the button-face colour.
HBITMAP bitmapFromPicture(const Picture& p);
HICON iconFromPicture(const Picture& p, bool cursor);

}  // namespace kx
