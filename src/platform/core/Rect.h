#pragma once
// A rectangle of pixels, and the few operations that changed-area bookkeeping needs;
// a point.

#include <algorithm>
#include <cstdint>

namespace jk::core {

/// The w × h pixels from (x, y); empty when either side is 0 or less.
struct Rect {
    int x = 0, y = 0, w = 0, h = 0;

    bool empty() const { return w <= 0 || h <= 0; }
    int right() const { return x + w; }
    int bottom() const { return y + h; }
    std::int64_t area() const { return empty() ? 0 : std::int64_t{w} * h; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct Point {
    int x = 0, y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

/// Whether the point is one of the rectangle's pixels.
inline bool contains(const Rect& r, const Point& p) {
    return p.x >= r.x && p.y >= r.y && p.x < r.right() && p.y < r.bottom();
}

/// The pixels both hold; empty when they share none.
inline Rect intersection(const Rect& a, const Rect& b) {
    const int x = std::max(a.x, b.x), y = std::max(a.y, b.y);
    const int r = std::min(a.right(), b.right()), btm = std::min(a.bottom(), b.bottom());
    if (r <= x || btm <= y) return {};
    return {x, y, r - x, btm - y};
}

/// Whether they share at least one pixel (touching edges share none).
inline bool overlaps(const Rect& a, const Rect& b) { return !intersection(a, b).empty(); }

/// The smallest rectangle holding both; an empty one adds nothing.
inline Rect boundingBox(const Rect& a, const Rect& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    const int x = std::min(a.x, b.x), y = std::min(a.y, b.y);
    return {x, y, std::max(a.right(), b.right()) - x, std::max(a.bottom(), b.bottom()) - y};
}

} // namespace jk::core
