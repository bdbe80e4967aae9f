// A set of pixels as disjoint rectangles: window visibility, update areas and clipping.
#pragma once

#include <vector>

#include "platform/windef.h"

namespace kx {

bool rectEmpty(const RECT& r);
RECT rectIntersect(const RECT& a, const RECT& b);
RECT rectUnion(const RECT& a, const RECT& b);
RECT rectOffset(RECT r, int dx, int dy);

// Holds no empty rectangles, which lets empty() test the list alone, and no overlapping ones, so
// code that paints rects() one by one touches a pixel once.
class Region {
 public:
  Region() = default;
  explicit Region(const RECT& r) { add(r); }

  bool empty() const { return rects_.empty(); }
  const std::vector<RECT>& rects() const { return rects_; }
  RECT bounds() const;
  bool contains(int x, int y) const;
  bool intersects(const RECT& r) const;

  void clear() { rects_.clear(); }
  void add(const RECT& r);
  void subtract(const RECT& r);
  void intersect(const RECT& r);
  void intersect(const Region& other);
  void unite(const Region& other);
  void subtract(const Region& other);
  void offset(int dx, int dy);

 private:
  // In no useful order: subtract rebuilds the list and add appends. Change it only in ways that
  // keep the rectangles disjoint and non-empty.
  std::vector<RECT> rects_;
};

}  // namespace kx
