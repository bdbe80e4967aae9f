// Reads the pictures kxauto saves: the RGB pixels of a PNG file, and where text and pictures
// begin along a band of one.
#pragma once

#include <png.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kxtest {

struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> rgb;  // 0xRRGGBB, row after row
  uint32_t at(int x, int y) const { return rgb[size_t(y) * size_t(width) + size_t(x)]; }
};

inline bool ReadPng(const std::string& path, Picture& out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> bytes(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return false;
  out.width = int(image.width);
  out.height = int(image.height);
  out.rgb.resize(size_t(out.width) * size_t(out.height));
  for (size_t i = 0; i < out.rgb.size(); ++i)
    out.rgb[i] = uint32_t(bytes[i * 3]) << 16 | uint32_t(bytes[i * 3 + 1]) << 8 | bytes[i * 3 + 2];
  return true;
}

// The x positions in [left, right) where ink (any colour but the band's most common one) starts
// after at least `gap` blank columns, over the rows [top, bottom).
inline std::vector<int> InkStarts(const Picture& p, int left, int top, int right, int bottom, int gap = 4) {
  std::map<uint32_t, int> counts;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) ++counts[p.at(x, y)];
  uint32_t background = 0;
  int most = -1;
  for (auto [colour, n] : counts)
    if (n > most) most = n, background = colour;
  std::vector<int> starts;
  int blank = gap;
  for (int x = left; x < right; ++x) {
    bool ink = false;
    for (int y = top; y < bottom && !ink; ++y) ink = p.at(x, y) != background;
    if (ink && blank >= gap) starts.push_back(x);
    blank = ink ? 0 : blank + 1;
  }
  return starts;
}

}  // namespace kxtest
