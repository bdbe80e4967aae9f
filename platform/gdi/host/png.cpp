// PNG files through libpng: 8-bit RGB rows of a surface.
#include <png.h>

#include "platform/gdi/host/drawing.h"

namespace kx {
namespace {

// Encodes a rectangle of a surface as PNG into a memory buffer. encodePng registers this callback
// with `out` as its data pointer, and libpng calls it with each piece of the file as rows are
// written.
void appendData(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// Given explicitly because libpng replaces a null flush function with one that treats the data
// pointer as a FILE.
void flushNothing(png_structp) {}

}  // namespace

bool ModuleDrawing::encodePng(const Surface& s, RECT area, std::vector<unsigned char>& out) {
  int w = area.right - area.left;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  std::vector<png_byte> row(size_t(w) * 3);
  out.clear();
  // libpng reports errors by jumping back here, where the structures are released. `row` is built
  // before this point, so a jump doesn't skip its destructor.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return false;
  }
  png_set_write_fn(png, &out, appendData, flushNothing);
  png_set_IHDR(png, info, png_uint_32(w), png_uint_32(area.bottom - area.top), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = area.top; y < area.bottom; ++y) {
    const uint32_t* src = s.row(y) + area.left;
    for (int x = 0; x < w; ++x) {
      // Pixels hold red in bits 16 to 23, then green, then blue: 0x123456 becomes 12 34 56.
      row[size_t(x) * 3] = png_byte(src[x] >> 16);
      row[size_t(x) * 3 + 1] = png_byte(src[x] >> 8);
      row[size_t(x) * 3 + 2] = png_byte(src[x]);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace kx
