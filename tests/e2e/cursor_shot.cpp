// Saves the pointer image the X server shows now as a PNG file (transparent where the pointer is),
// so that a test can see the pointer a program gave the display: window pictures leave it out.
// With "screen", saves the whole screen with the pointer drawn where it is, other programs' windows
// included.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

bool Save(const char* file, unsigned width, unsigned height, const std::vector<unsigned char>& rgba) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_RGBA;
  if (png_image_write_to_file(&image, file, 0, rgba.data(), 0, nullptr)) return true;
  std::fprintf(stderr, "cannot write %s\n", file);
  return false;
}

// The root window's pixels (a true-colour screen) with the pointer laid over them.
std::vector<unsigned char> ScreenPicture(Display* display, const XFixesCursorImage& cursor, unsigned& width, unsigned& height) {
  Window root = DefaultRootWindow(display);
  XWindowAttributes a;
  XGetWindowAttributes(display, root, &a);
  width = static_cast<unsigned>(a.width);
  height = static_cast<unsigned>(a.height);
  std::vector<unsigned char> rgba(size_t(width) * height * 4);
  XImage* shot = XGetImage(display, root, 0, 0, width, height, AllPlanes, ZPixmap);
  if (!shot) return {};
  for (unsigned y = 0; y < height; ++y)
    for (unsigned x = 0; x < width; ++x) {
      unsigned long p = XGetPixel(shot, static_cast<int>(x), static_cast<int>(y));
      unsigned char* out = &rgba[(size_t(y) * width + x) * 4];
      out[0] = (p >> 16) & 0xFF, out[1] = (p >> 8) & 0xFF, out[2] = p & 0xFF, out[3] = 0xFF;
    }
  XDestroyImage(shot);
  // The pointer's pixels are premultiplied: each colour is its own plus what shows through.
  for (int j = 0; j < cursor.height; ++j)
    for (int i = 0; i < cursor.width; ++i) {
      int x = cursor.x - cursor.xhot + i, y = cursor.y - cursor.yhot + j;
      if (x < 0 || y < 0 || x >= static_cast<int>(width) || y >= static_cast<int>(height)) continue;
      unsigned long p = cursor.pixels[size_t(j) * cursor.width + i];
      unsigned alpha = (p >> 24) & 0xFF;
      unsigned char* out = &rgba[(size_t(y) * width + x) * 4];
      for (int c = 0; c < 3; ++c)
        out[c] = static_cast<unsigned char>(((p >> (16 - 8 * c)) & 0xFF) + out[c] * (255 - alpha) / 255);
    }
  return rgba;
}

}  // namespace

int main(int argc, char** argv) {
  const bool screen = argc == 3 && std::strcmp(argv[2], "screen") == 0;
  if (argc != 2 && !screen) {
    std::fprintf(stderr, "usage: %s FILE.png [screen]\n", argv[0]);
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
  unsigned width = cursor->width, height = cursor->height;
  std::vector<unsigned char> rgba;
  if (screen) {
    rgba = ScreenPicture(display, *cursor, width, height);
  } else {
    // The pixels come as one long per pixel, premultiplied ARGB in its low 32 bits.
    rgba.resize(size_t(width) * height * 4);
    for (size_t i = 0; i < size_t(width) * height; ++i) {
      unsigned long p = cursor->pixels[i];
      unsigned a = (p >> 24) & 0xFF;
      auto un = [a](unsigned c) { return a ? static_cast<unsigned char>(c * 255 / a) : 0; };
      rgba[i * 4] = un((p >> 16) & 0xFF);
      rgba[i * 4 + 1] = un((p >> 8) & 0xFF);
      rgba[i * 4 + 2] = un(p & 0xFF);
      rgba[i * 4 + 3] = static_cast<unsigned char>(a);
    }
  }
  XFree(cursor);
  XCloseDisplay(display);
  if (rgba.empty()) {
    std::fprintf(stderr, "the display gives no picture of the screen\n");
    return 1;
  }
  return Save(argv[1], width, height, rgba) ? 0 : 1;
}
