// Font matching and the glyph cache of each face; the host's font libraries answer through the
// drawing module.
#include "platform/gdi/font.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>

#include <unistd.h>

#include "platform/gdi/host_drawing.h"
#include "platform/gdi/objects.h"

namespace kx {
namespace {

// Turns a LOGFONT into a host face to draw with, and text bytes into the code points that face is
// asked for. CreateFontIndirect stores a copy of the request and calls matchFont, which picks a
// font file by name, pitch and style and returns a shared FontFace; contextFace later yields that
// face for a device context. A face renders a glyph at its first use and keeps it, borrowing from
// fallback faces what it lacks. The host's font answers are remembered for the life of the
// process, failures included.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

enum class Family { Sans, Mono, Serif, Other };

// The fixed part of the mapping: the face names of the period and what stands for them.
Family familyOf(const LOGFONT& lf, std::string& other) {
  static const std::map<std::string, Family> names = {
      {"ms sans serif", Family::Sans}, {"helv", Family::Sans},
      {"helvetica", Family::Sans},     {"system", Family::Sans},
      {"arial", Family::Sans},         {"ms shell dlg", Family::Sans},
      {"small fonts", Family::Sans},   {"dejavu sans", Family::Sans},
      {"courier", Family::Mono},       {"courier new", Family::Mono},
      {"fixedsys", Family::Mono},      {"terminal", Family::Mono},
      {"lucida console", Family::Mono}, {"dejavu sans mono", Family::Mono},
      {"tms rmn", Family::Serif},      {"times new roman", Family::Serif},
      {"times", Family::Serif},        {"ms serif", Family::Serif},
      {"dejavu serif", Family::Serif},
  };
  // A name may fill the whole field with no terminator, so the length is bounded by LF_FACESIZE.
  // The table's keys are lower case, so "Arial" is found only once folded to "arial".
  std::string face = lower(std::string_view(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE)));
  if (auto it = names.find(face); it != names.end()) return it->second;
  if (face.empty()) {
    // With no name the pitch byte decides: its low two bits hold the pitch, its high four the
    // family. Pitch is tested first, so FIXED_PITCH with FF_ROMAN gives Mono, not Serif.
    if ((lf.lfPitchAndFamily & 0x03) == FIXED_PITCH || (lf.lfPitchAndFamily & 0xF0) == FF_MODERN)
      return Family::Mono;
    if ((lf.lfPitchAndFamily & 0xF0) == FF_ROMAN) return Family::Serif;
    return Family::Sans;
  }
  // Written on this path alone, so `other` has a meaning only when the result is Other.
  other = face;
  return Family::Other;
}

const char* hostFamily(Family f) {
  switch (f) {
    case Family::Mono: return "DejaVu Sans Mono";
    case Family::Serif: return "DejaVu Serif";
    default: return "DejaVu Sans";
  }
}

struct FileChoice {
  std::string file;
  int index = 0;
};

// The host's answer for `key`, asked once: `ask` runs only for a key not seen before.
template <typename Key, typename Ask>
FileChoice remembered(const Key& key, Ask ask) {
  // These statics belong to one instantiation. Each caller passes a lambda of its own type, so
  // lookUp and coveringFace keep separate caches.
  static std::mutex m;
  static std::map<Key, FileChoice> cache;
  // Held while `ask` runs, so two threads can't put the same question twice. The mutex is not
  // recursive: `ask` must not come back into the same cache.
  std::lock_guard<std::mutex> lock(m);
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  return cache[key] = ask();
}

// Asks the host for a family; empty when it only offers a substitute of another name.
FileChoice lookUp(const std::string& family, bool bold, bool italic, bool exact) {
  // `exact` is part of the key because one missing family has two answers: nothing when exact, a
  // substitute's file when not.
  return remembered(std::make_tuple(family, bold, italic, exact), [&] {
    FileChoice choice;
    if (HostDrawing* drawing = hostDrawing())
      if (!drawing->findFont(family, bold, italic, exact, choice.file, choice.index)) choice = FileChoice{};
    return choice;
  });
}

// The face the host gives for a character a face lacks; empty when no installed face has it.
FileChoice coveringFace(const std::string& family, bool bold, bool italic, uint32_t codepoint) {
  return remembered(std::make_tuple(family, bold, italic, codepoint), [&] {
    FileChoice choice;
    if (HostDrawing* drawing = hostDrawing())
      if (!drawing->findFontCovering(family, bold, italic, codepoint, choice.file, choice.index))
        choice = FileChoice{};
    return choice;
  });
}

// Small sans text takes a face drawn for its size when one is installed: an outline drawn in one
// bit at 8 to 10 pixels an em loses strokes and runs letters together, a bitmap face keeps them.
struct Strike {
  int em;    // pixels an em
  int cell;  // ascent and descent
  const char* size;
};
const Strike kSansStrikes[] = {{8, 10, "08"}, {10, 12, "10"}};
const char kBitmapSansDir[] = "/usr/share/fonts/X11/75dpi/";

// The strike for a request by em (em > 0) or by cell height (cell > 0), if it is a small one.
const Strike* smallSansStrike(int em, int cell) {
  // An em of 7 to 9 takes the 8 pixel strike and 10 takes its own; 11 and up give null, and the
  // outline face stays.
  if (em > 0) return em >= 7 && em <= 9 ? &kSansStrikes[0] : em == 10 ? &kSansStrikes[1] : nullptr;
  if (cell > 0) return cell >= 8 && cell <= 11 ? &kSansStrikes[0] : cell == 12 ? &kSansStrikes[1] : nullptr;
  return nullptr;
}

std::string bitmapSansFile(const Strike& strike, bool bold, bool italic) {
  // The style letters follow the file names: plain text at size 08 gives helvR08, bold italic at
  // size 10 gives helvBO10.
  std::string file = std::string(kBitmapSansDir) + "helv" + (bold ? "B" : "") + (italic ? "O" : "") +
                     (bold || italic ? "" : "R") + strike.size + "-ISO8859-1.pcf.gz";
  // An empty result tells matchFont to keep the outline face it has already chosen.
  return access(file.c_str(), R_OK) == 0 ? file : std::string();
}

}  // namespace

FontFace::FontFace(std::string file, int index, int emPixels, int cellPixels, bool fixedPitch)
    : fixedPitch(fixedPitch), file_(std::move(file)) {
  HostDrawing* drawing = hostDrawing();
  if (drawing) face_ = drawing->openFace(file_, index, emPixels, cellPixels);
  // A failed open leaves the metrics at 0 and ok() false; glyph() then returns empty glyphs.
  if (!face_) return;
  const FaceMetrics& m = face_->metrics();
  family_ = m.family;
  ascent = m.ascent;
  descent = m.descent;
  height = ascent + descent;
  // What the cell has beyond the em: height 16 at em 14 gives 2. A cell shorter than its em gives
  // 0, not a negative leading.
  internalLeading = std::max(0, height - m.emPixels);
  maxCharWidth = m.maxAdvance;
  // This already uses the glyph cache and, if the face has no 'x', fallbackFor, so face_ and
  // family_ must be set before it.
  aveCharWidth = glyph('x').advance;
  if (m.fixedWidth) this->fixedPitch = true;
}

FontFace::~FontFace() = default;

// Needs face_ to be set; glyph() tests that before it calls. Fallbacks are owned by this face and
// opened at its em size, so borrowed glyphs match in scale.
FontFace* FontFace::fallbackFor(uint32_t codepoint) {
  const FaceMetrics& m = face_->metrics();
  FileChoice choice = coveringFace(family_, m.bold, m.italic, codepoint);
  if (choice.file.empty()) return nullptr;
  // The first use of a file and index inserts a null entry, which the next line fills; later
  // characters from the same file share that face.
  std::unique_ptr<FontFace>& other = fallbacks_[choice.file + "#" + std::to_string(choice.index)];
  if (!other) other = std::make_unique<FontFace>(choice.file, choice.index, m.emPixels, 0, fixedPitch);
  return other->face_ && other->face_->has(codepoint) ? other.get() : nullptr;
}

// References into an unordered_map survive rehashing, so a returned glyph stays valid as long as
// the face. A borrowed glyph is copied in here, and the next call finds it without asking the
// fallback.
const Glyph& FontFace::glyph(uint32_t codepoint) {
  if (auto it = glyphs_.find(codepoint); it != glyphs_.end()) return it->second;
  if (face_ && codepoint >= 0x20 && !face_->has(codepoint))
    if (FontFace* other = fallbackFor(codepoint))
      return glyphs_.emplace(codepoint, other->glyph(codepoint)).first->second;
  return glyphs_.emplace(codepoint, face_ ? face_->glyph(codepoint) : Glyph{}).first->second;
}

std::shared_ptr<FontFace> matchFont(const LOGFONT& lf) {
  static std::mutex m;
  // Weak pointers let a face go with the last font that uses it; its entry stays and is refilled
  // on the next request.
  static std::map<std::tuple<std::string, int, int, bool, bool>, std::weak_ptr<FontFace>> faces;
  std::string other;
  Family fam = familyOf(lf, other);
  bool bold = lf.lfWeight >= FW_SEMIBOLD;
  bool italic = lf.lfItalic != 0;
  FileChoice choice;
  if (fam == Family::Other) choice = lookUp(other, bold, italic, true);
  if (choice.file.empty()) {
    if (fam == Family::Other) fam = (lf.lfPitchAndFamily & 0x03) == FIXED_PITCH ? Family::Mono
                                                                                 : Family::Sans;
    choice = lookUp(hostFamily(fam), bold, italic, false);
  }
  // Height 0 asks for the default size: 8 points at 96 pixels an inch.
  int em = lf.lfHeight < 0 ? -lf.lfHeight : 0;
  int cell = lf.lfHeight > 0 ? lf.lfHeight : 0;
  // 8 points * 96 / 72 is 10.67, rounded to 11.
  if (lf.lfHeight == 0) em = 11;
  // `fam` may have become Sans just above, so an unknown name with no exact match gets the bitmap
  // strikes too.
  if (fam == Family::Sans)
    if (const Strike* strike = smallSansStrike(em, cell)) {
      std::string file = bitmapSansFile(*strike, bold, italic);
      if (!file.empty()) {
        choice = FileChoice{file, 0};
        // The strike's own size replaces the request, so a height of -9 opens the 8 pixel file at
        // em 8. Clearing `cell` makes the em count.
        em = strike->em;
        cell = 0;
      }
    }
  bool fixed = fam == Family::Mono;
  std::lock_guard<std::mutex> lock(m);
  // Height 0 shares the key of -11, since both open the face at em 11.
  auto key = std::make_tuple(choice.file, choice.index, lf.lfHeight == 0 ? -11 : lf.lfHeight,
                             fixed, false);
  if (auto it = faces.find(key); it != faces.end())
    if (auto f = it->second.lock()) return f;
  auto face = std::make_shared<FontFace>(choice.file, choice.index, em, cell, fixed);
  faces[key] = face;
  return face;
}

const LOGFONT& stockFontLogFont(int stockIndex) {
  static const auto make = [](int height, int weight, BYTE pitch, const char* face) {
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfPitchAndFamily = pitch;
    // `lf` starts zeroed and at most LF_FACESIZE - 1 characters are copied, so the name stays
    // terminated.
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return lf;
  };
  static const LOGFONT system = make(16, FW_BOLD, VARIABLE_PITCH | FF_SWISS, "System");
  static const LOGFONT ansiVar = make(-11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
  static const LOGFONT ansiFixed = make(13, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Courier");
  static const LOGFONT oemFixed = make(16, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Terminal");
  switch (stockIndex) {
    case ANSI_VAR_FONT: return ansiVar;
    case ANSI_FIXED_FONT: return ansiFixed;
    case OEM_FIXED_FONT:
    case SYSTEM_FIXED_FONT: return oemFixed;
    default: return system;
  }
}

// Falls back to the system font's request when the context's handle is no font, in step with
// contextFace.
const LOGFONT& contextLogFont(const DeviceContext& dc) {
  if (auto* f = gdiObjectAs<FontObject>(dc.s.font, GdiKind::Font)) return f->lf;
  return stockFontLogFont(SYSTEM_FONT);
}

FontFace& contextFace(const DeviceContext& dc) {
  if (auto* f = gdiObjectAs<FontObject>(dc.s.font, GdiKind::Font)) return *f->face;
  // The reference points into a face held by the font object, so it must not be kept beyond that
  // object's life.
  if (auto* sys = gdiObjectAs<FontObject>(GetStockObject(SYSTEM_FONT), GdiKind::Font)) return *sys->face;
  // No face at all (no fonts installed, or the drawing module missing): text draws nothing.
  static FontFace none("", 0, 0, 0, false);
  return none;
}

// `i` must be below text.size(), as the first byte is read unchecked. Every path advances `i` by
// at least one, so a loop over the text ends.
uint32_t nextCodepoint(std::string_view text, size_t& i) {
  static const uint16_t cp1252[32] = {
      0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
  auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char c = byte(i);
  if (c < 0x80) {
    ++i;
    return c;
  }
  // Counts the continuation bytes. 0x80 to 0xC1 can't start a valid sequence and get 0, which
  // leads to the single-byte path below.
  int extra = c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : 0;
  // A sequence cut off by the end of the text fails here and its first byte is taken alone.
  if (extra && i + size_t(extra) < text.size()) {
    // The mask keeps the lead byte's payload: 5, 4 or 3 bits for 1, 2 or 3 extra bytes. E2 82 AC
    // starts with 2, becomes 0x82, then 0x20AC.
    uint32_t cp = c & (0x3F >> extra);
    bool valid = true;
    for (int k = 1; valid && k <= extra; ++k) {
      if ((byte(i + k) & 0xC0) != 0x80) valid = false;
      else cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // A surrogate's code is no character: such bytes are taken one by one, as any bad sequence.
    if (valid && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF)) {
      i += size_t(extra) + 1;
      return cp;
    }
  }
  ++i;
  // Only 0x80 to 0x9F need the table; from 0xA0 up the byte equals its code point.
  return c < 0xA0 ? cp1252[c - 0x80] : c;
}

}  // namespace kx

using namespace kx;

HFONT WINAPI CreateFontIndirect(const LOGFONT* font) {
  if (!font) return 0;
  auto f = std::make_unique<FontObject>();
  f->lf = *font;
  // The caller's name may lack a terminator; the stored copy always has one.
  f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
  f->face = matchFont(f->lf);
  // No handle is made for a face that failed to open; `f` is freed on return.
  if (!f->face->ok()) return 0;
  return addGdiObject(std::move(f));
}

HFONT WINAPI CreateFont(int height, int width, int escapement, int orientation, int weight,
                        BYTE italic, BYTE underline, BYTE strikeOut, BYTE charSet,
                        BYTE outPrecision, BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily,
                        LPCSTR faceName) {
  LOGFONT lf{height,   width,     escapement, orientation,  weight,        italic,
             underline, strikeOut, charSet,   outPrecision, clipPrecision, quality,
             pitchAndFamily, {}};
  if (faceName) std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
  return CreateFontIndirect(&lf);
}

int WINAPI KxGetFontFile(HFONT font, LPSTR buffer, int bufferSize) {
  auto* f = gdiObjectAs<FontObject>(font, GdiKind::Font);
  if (!f || !buffer || bufferSize <= 0) return 0;
  // A long path is cut to leave room for the terminator. The result counts the bytes copied
  // without it, so a buffer of 1 gets an empty string and 0.
  int n = std::min(int(f->face->file().size()), bufferSize - 1);
  std::memcpy(buffer, f->face->file().data(), size_t(n));
  buffer[n] = 0;
  return n;
}
