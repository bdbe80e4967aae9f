// Saves the pointer image the X server shows now as a PNG file (transparent where the pointer is),
// so that a test can see the pointer a program gave the display: window pictures leave it out.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <png.h>

#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE.png\n", argv[0]);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "cannot open the display\n");
    return 1;
  }
  XFixesCursorImage* cursor = XFixesGetCursorImage(display);
  if (!cursor) {
    std::fprintf(stderr, "the display gives no pointer image\n");
    return 1;
  }
  // The pixels come as one long per pixel, premultiplied ARGB in its low 32 bits.
  std::vector<unsigned char> rgba(size_t(cursor->width) * cursor->height * 4);
  for (size_t i = 0; i < size_t(cursor->width) * cursor->height; ++i) {
    unsigned long p = cursor->pixels[i];
    unsigned a = (p >> 24) & 0xFF;
    auto un = [a](unsigned c) { return a ? static_cast<unsigned char>(c * 255 / a) : 0; };
    rgba[i * 4] = un((p >> 16) & 0xFF);
    rgba[i * 4 + 1] = un((p >> 8) & 0xFF);
    rgba[i * 4 + 2] = un(p & 0xFF);
    rgba[i * 4 + 3] = static_cast<unsigned char>(a);
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = cursor->width;
  image.height = cursor->height;
  image.format = PNG_FORMAT_RGBA;
  int ok = png_image_write_to_file(&image, argv[1], 0, rgba.data(), 0, nullptr);
  XFree(cursor);
  XCloseDisplay(display);
  if (!ok) std::fprintf(stderr, "cannot write %s\n", argv[1]);
  return ok ? 0 : 1;
}
