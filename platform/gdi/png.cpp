/*
 * Saves part of a surface as a PNG file. KxSavePng turns a device context and an optional
 * rectangle into target coordinates, and writePng has encodePng fill a byte buffer through the
 * host's drawing backend before it writes that buffer out.
 */
#include "platform/gdi/png.h"

#include <cstdio>
#include <memory>

#include "platform/gdi/host_drawing.h"

namespace kx {

bool encodePng(const Surface& s, RECT area, std::vector<unsigned char>& out) {
  area = rectIntersect(area, s.bounds());
  if (area.right <= area.left || area.bottom <= area.top) return false;
  HostDrawing* drawing = hostDrawing();
  return drawing && drawing->encodePng(s, area, out);
}

bool writePng(const Surface& s, RECT area, const std::string& path) {
  std::vector<unsigned char> bytes;
  if (!encodePng(s, area, bytes)) return false;
  // Opened only after encoding has succeeded, so a failed encode leaves an existing file
  // untouched.
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!f) return false;
  return std::fwrite(bytes.data(), 1, bytes.size(), f.get()) == bytes.size();
}

}  // namespace kx

using namespace kx;

BOOL WINAPI KxSavePng(HDC hdc, LPCRECT rect, LPCSTR hostPath) {
  DeviceContext* dc = deviceContext(hdc);
  if (!dc || !dc->target || !hostPath) return FALSE;
  RECT area = rect ? dc->toTarget(*rect) : dc->visible.bounds();
  return writePng(*dc->target, area, hostPath);
}
