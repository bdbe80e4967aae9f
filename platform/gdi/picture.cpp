// Pictures as text. A picture file reads:
//
//   # a comment
//   picture 16 16          width and height, the first line that is not a comment
//   hotspot 3 0            optional: the point of a cursor
//   colour k #202020       optional: a key of one character and its colour; #RRGGBB,
//                          `none` (transparent) or `invert` (inverts what is below)
//   pixels                 then one line a row, one key a pixel
//   ....0000....
//
// Keys known without a `colour` line: 0-9 and A-F (or a-f), the sixteen standard colours in their
// usual order (0 black, 1 maroon, 2 green, 3 olive, 4 navy, 5 purple, 6 teal, 7 silver, 8 grey,
// 9 red, A lime, B yellow, C blue, D fuchsia, E aqua, F white), '.' for none and '~' for invert.
#include "platform/gdi/picture.h"

#include <array>
#include <charconv>
#include <map>

#include "platform/gdi/objects.h"
#include "platform/user.h"

namespace kx {
namespace {

// Both lie above 0x00FFFFFF, the largest value #RRGGBB can give, so a colour from a file cannot be
// taken for one of them.
enum : uint32_t { kNone = 0xFF000000u, kInvert = 0xFE000000u };

// The position is the value of the hex digit that serves as the key.
const std::array<uint32_t, 16> kStandard = {0x000000, 0x800000, 0x008000, 0x808000,
                                            0x000080, 0x800080, 0x008080, 0xC0C0C0,
                                            0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                            0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

// Removing '\r' lets files with CRLF line ends parse. Pixel rows pass through here too, so blanks
// around a row do not count as pixels.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The words are views into the caller's text and last only as long as it does. Runs of blanks
// yield no empty words.
std::vector<std::string_view> words(std::string_view s) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    size_t start = i;
    while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
    if (i > start) out.push_back(s.substr(start, i - start));
  }
  return out;
}

bool number(std::string_view s, int& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  // The whole word must be a number: `16px` fails because parsing stops early, and a value too
  // large for int fails too. Negative numbers pass, so callers check the range.
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

}  // namespace

// Reads line by line through three stages: the size, then optional settings, then rows of pixels.
// `error` is written only on failure, with the line number, and a partly read picture is not
// returned.
std::optional<Picture> parsePicture(std::string_view text, std::string& error) {
  std::map<char, uint32_t> keys;
  for (int i = 0; i < 16; ++i) {
    // For i = 11 this sets 'B', and the next line sets 'b', both to yellow.
    keys[char(i < 10 ? '0' + i : 'A' + i - 10)] = kStandard[size_t(i)];
    if (i >= 10) keys[char('a' + i - 10)] = kStandard[size_t(i)];
  }
  keys['.'] = kNone;
  keys['~'] = kInvert;
  Picture p;
  bool sized = false, inPixels = false;
  int row = 0, lineNo = 0;
  size_t pos = 0;
  auto fail = [&](const std::string& why) {
    error = "line " + std::to_string(lineNo) + ": " + why;
    return std::nullopt;
  };
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = trimmed(text.substr(pos, end - pos));
    // After a last line without a newline this passes the end of the text and stops the loop; a
    // final newline adds no extra line.
    pos = end + 1;
    ++lineNo;
    // Tested before comments are skipped, because '#' may be a colour key and so may begin a row.
    if (inPixels) {
      if (row >= p.height) {
        // Once all rows are read, blank lines and comments are still allowed.
        if (line.empty() || line[0] == '#') continue;
        return fail("more rows than the height " + std::to_string(p.height));
      }
      // Checked before the loop, which reads exactly p.width characters from the line.
      if (int(line.size()) != p.width)
        return fail("row " + std::to_string(row + 1) + " has " + std::to_string(line.size()) +
                    " pixels, not " + std::to_string(p.width));
      for (int x = 0; x < p.width; ++x) {
        auto k = keys.find(line[size_t(x)]);
        if (k == keys.end()) return fail(std::string("unknown colour key '") + line[size_t(x)] + "'");
        size_t at = size_t(row) * size_t(p.width) + size_t(x);
        // Transparent and inverting pixels store 0, and the two masks carry their meaning, so the
        // marker values stay out of the picture.
        p.pixels[at] = k->second == kNone || k->second == kInvert ? 0 : k->second;
        p.transparent[at] = k->second == kNone;
        p.invert[at] = k->second == kInvert;
      }
      ++row;
      continue;
    }
    if (line.empty() || line[0] == '#') continue;
    auto w = words(line);
    if (!sized) {
      if (w.size() != 3 || w[0] != "picture" || !number(w[1], p.width) || !number(w[2], p.height) ||
          p.width <= 0 || p.height <= 0 || p.width > 1024 || p.height > 1024)
        return fail("expected `picture WIDTH HEIGHT` (1 to 1024)");
      sized = true;
      // The size comes first in the file so that the arrays exist, and the hotspot can be checked,
      // before later lines need them.
      size_t n = size_t(p.width) * size_t(p.height);
      p.pixels.assign(n, 0);
      p.transparent.assign(n, 0);
      p.invert.assign(n, 0);
    } else if (w[0] == "hotspot") {
      // With a width of 16, x may be 0 to 15.
      if (w.size() != 3 || !number(w[1], p.hotspot.x) || !number(w[2], p.hotspot.y) ||
          p.hotspot.x < 0 || p.hotspot.y < 0 || p.hotspot.x >= p.width || p.hotspot.y >= p.height)
        return fail("expected `hotspot X Y` inside the picture");
    } else if (w[0] == "colour" || w[0] == "color") {
      if (w.size() != 3 || w[1].size() != 1) return fail("expected `colour KEY VALUE`");
      uint32_t v = 0;
      unsigned value = 0;
      if (w[2] == "none") {
        v = kNone;
      } else if (w[2] == "invert") {
        v = kInvert;
      } else if (w[2].size() == 7 && w[2][0] == '#' &&
                 std::from_chars(w[2].data() + 1, w[2].data() + 7, value, 16).ptr == w[2].data() + 7) {
        // Reached only when all six digits were read: #202020 gives 0x202020, while #20202G stops
        // early and is refused.
        v = value;
      } else {
        return fail("bad colour " + std::string(w[2]) + ": a colour is #RRGGBB, none or invert");
      }
      // Replaces an earlier meaning, so a file can redefine the built-in keys, '.' and '~'
      // included.
      keys[w[1][0]] = v;
    } else if (w[0] == "pixels" && w.size() == 1) {
      inPixels = true;
    } else {
      return fail("unknown line `" + std::string(line) + "`");
    }
  }
  if (!sized) return fail("no `picture WIDTH HEIGHT` line");
  // Also catches a file without a `pixels` line, where row is still 0.
  if (row != p.height) return fail("expected " + std::to_string(p.height) + " rows, found " + std::to_string(row));
  return p;
}

HBITMAP bitmapFromPicture(const Picture& p) {
  auto bm = std::make_unique<BitmapObject>();
  bm->surface.resize(p.width, p.height);
  // A bitmap has no mask, so transparent pixels take the button face colour of this moment, and a
  // later SetSysColors does not change them. Inverting pixels become white.
  uint32_t face = toPixel(GetSysColor(COLOR_BTNFACE));
  for (size_t i = 0; i < p.pixels.size(); ++i)
    bm->surface.pixels[i] = p.transparent[i] ? face : p.invert[i] ? 0xFFFFFF : p.pixels[i];
  return addGdiObject(std::move(bm));
}

HICON iconFromPicture(const Picture& p, bool cursor) {
  auto icon = std::make_unique<IconObject>();
  icon->image.resize(p.width, p.height);
  // Pixels and both masks share one index, row by row, so all three must keep width times height
  // entries.
  icon->image.pixels = p.pixels;
  icon->transparent = p.transparent;
  icon->invert = p.invert;
  icon->hotspot = p.hotspot;
  // The result is not stock; loadIconOrCursor and drawStandardIcon mark it when they share it.
  icon->cursor = cursor;
  return addGdiObject(std::move(icon));
}

}  // namespace kx
