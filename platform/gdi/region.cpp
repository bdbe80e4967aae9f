/*
 * Rectangle arithmetic and the pixel sets built on it. Right and bottom edges lie outside a
 * rectangle, and an empty intersection is normalised to all zeros. Region keeps a list of
 * rectangles that do not overlap: subtract splits them around a hole, and add relies on it to
 * clear the space before appending.
 */
#include "platform/gdi/region.h"

#include <algorithm>

namespace kx {

bool rectEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

RECT rectIntersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  if (rectEmpty(r)) return RECT{0, 0, 0, 0};
  return r;
}

// Gives the bounding box, not the exact union. Empty inputs are skipped, so bounds() can start
// from zeros without pulling in the point 0,0.
RECT rectUnion(const RECT& a, const RECT& b) {
  if (rectEmpty(a)) return b;
  if (rectEmpty(b)) return a;
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

RECT rectOffset(RECT r, int dx, int dy) {
  r.left += dx;
  r.right += dx;
  r.top += dy;
  r.bottom += dy;
  return r;
}

RECT Region::bounds() const {
  RECT b{0, 0, 0, 0};
  for (const RECT& r : rects_) b = rectUnion(b, r);
  return b;
}

bool Region::contains(int x, int y) const {
  for (const RECT& r : rects_)
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
  return false;
}

bool Region::intersects(const RECT& rect) const {
  for (const RECT& r : rects_)
    if (!rectEmpty(rectIntersect(r, rect))) return true;
  return false;
}

void Region::add(const RECT& r) {
  if (rectEmpty(r)) return;
  // Cutting the new area out first keeps the list disjoint: adding {5,0,15,10} to {0,0,10,10}
  // leaves {0,0,5,10} and {5,0,15,10}.
  subtract(r);
  rects_.push_back(r);
}

void Region::subtract(const RECT& cut) {
  if (rectEmpty(cut)) return;
  std::vector<RECT> out;
  out.reserve(rects_.size() + 4);
  for (const RECT& r : rects_) {
    RECT i = rectIntersect(r, cut);
    if (rectEmpty(i)) {
      out.push_back(r);
      continue;
    }
    // Up to four pieces remain: the bands above and below, and the parts left and right.
    if (r.top < i.top) out.push_back(RECT{r.left, r.top, r.right, i.top});
    // Cutting {2,3,5,7} from {0,0,10,10} gives {0,0,10,3}, {0,7,10,10}, {0,3,2,7} and {5,3,10,7};
    // the side parts span only the cut's rows, so no pieces overlap.
    if (i.bottom < r.bottom) out.push_back(RECT{r.left, i.bottom, r.right, r.bottom});
    if (r.left < i.left) out.push_back(RECT{r.left, i.top, i.left, i.bottom});
    if (i.right < r.right) out.push_back(RECT{i.right, i.top, r.right, i.bottom});
  }
  rects_ = std::move(out);
}

void Region::intersect(const RECT& clip) {
  std::vector<RECT> out;
  for (const RECT& r : rects_) {
    RECT i = rectIntersect(r, clip);
    if (!rectEmpty(i)) out.push_back(i);
  }
  rects_ = std::move(out);
}

void Region::intersect(const Region& other) {
  std::vector<RECT> out;
  for (const RECT& a : rects_)
    for (const RECT& b : other.rects_) {
      RECT i = rectIntersect(a, b);
      if (!rectEmpty(i)) out.push_back(i);
    }
  rects_ = std::move(out);
}

void Region::unite(const Region& other) {
  for (const RECT& r : other.rects_) add(r);
}

void Region::subtract(const Region& other) {
  for (const RECT& r : other.rects_) subtract(r);
}

void Region::offset(int dx, int dy) {
  for (RECT& r : rects_) r = rectOffset(r, dx, dy);
}

}  // namespace kx
