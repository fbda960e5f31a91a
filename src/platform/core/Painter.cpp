#include "platform/core/Painter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace jk::core {

namespace {

__extension__ using Wide = __int128;

// A one-pixel line by Bresenham's rule, end point excluded: step k of n along the
// major axis sets the minor axis to round(k·minor/major), halves rounding away from
// the start. Each step is computed on its own, so only the steps that fall inside the
// bitmap's major-axis extent are visited, however far outside the line starts.
void thinLine(Bitmap& b, int x0, int y0, int x1, int y1, Pixel colour) {
    const std::int64_t dx = std::int64_t{x1} - x0;
    const std::int64_t dy = std::int64_t{y1} - y0;
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    const std::int64_t major = xMajor ? dx : dy;
    const std::int64_t minor = xMajor ? dy : dx;
    const std::int64_t n = std::llabs(major);
    if (n == 0) return;
    const std::int64_t sMajor = major > 0 ? 1 : -1;
    const std::int64_t sMinor = minor >= 0 ? 1 : -1;
    const std::int64_t aMinor = std::llabs(minor);
    const std::int64_t start = xMajor ? x0 : y0;
    const std::int64_t limit = xMajor ? b.width() : b.height();

    // Steps k with start + k·sMajor inside [0, limit).
    std::int64_t kLo = 0;
    std::int64_t kHi = n;
    if (sMajor > 0) {
        kLo = std::max(kLo, -start);
        kHi = std::min(kHi, limit - start);
    } else {
        kLo = std::max(kLo, start - (limit - 1));
        kHi = std::min(kHi, start + 1);
    }
    for (std::int64_t k = kLo; k < kHi; ++k) {
        const std::int64_t along = start + k * sMajor;
        // Far-off end points make 2·k·minor exceed 64 bits.
        const Wide step = (Wide{2} * k * aMinor + n) / (Wide{2} * n);
        const std::int64_t across = (xMajor ? y0 : x0) + sMinor * static_cast<std::int64_t>(step);
        const std::int64_t px = xMajor ? along : across;
        const std::int64_t py = xMajor ? across : along;
        if (px >= 0 && px < b.width() && py >= 0 && py < b.height())
            b.at(static_cast<int>(px), static_cast<int>(py)) = colour;
    }
}

struct Span {
    double lo = 0;
    double hi = 0;
    bool empty = true;
    void unite(double a, double b) {
        if (b <= a) return;
        lo = empty ? a : std::min(lo, a);
        hi = empty ? b : std::max(hi, b);
        empty = false;
    }
};

// The x where a disc of radius r around (cx, cy) crosses row y, open at both ends.
void discRow(Span& s, double cx, double cy, double r, double y) {
    const double h = r * r - (y - cy) * (y - cy);
    if (h <= 0) return;
    const double half = std::sqrt(h);
    s.unite(cx - half, cx + half);
}

// Cuts [lo, hi] down to the x with lo < a·x + c < hi (or lo <= … <= hi when closed).
bool linearRange(double a, double c, double lo, double hi, double& xLo, double& xHi) {
    if (a == 0) return c > lo && c < hi;
    double l = (lo - c) / a;
    double h = (hi - c) / a;
    if (l > h) std::swap(l, h);
    xLo = std::max(xLo, l);
    xHi = std::min(xHi, h);
    return xLo < xHi;
}

// Every pixel whose centre lies strictly within width/2 of the segment, round ends
// included. For even widths the segment is taken half a pixel up and to the left of the
// pixel centres its end points name, so that any horizontal or vertical line covers
// exactly `width` rows or columns: width 6 at y = 120 fills rows 117..122, width 12 at
// y fills rows y−6..y+5; odd widths stay centred (width 3 at y fills y−1..y+1). The
// round end caps are drawn at both ends, so a thick line does paint round its end point
// and the joints of a polyline are seamless.
void thickLine(Bitmap& b, int x0, int y0, int x1, int y1, int width, Pixel colour) {
    const double o = width % 2 == 0 ? 0.5 : 0.0;
    const double ax = x0 - o, ay = y0 - o, bx = x1 - o, by = y1 - o;
    const double r = width / 2.0;
    const double dx = bx - ax, dy = by - ay;
    const double len = std::hypot(dx, dy);

    const double top = std::max(0.0, std::floor(std::min(ay, by) - r));
    const double bottom = std::min(static_cast<double>(b.height()) - 1, std::ceil(std::max(ay, by) + r));
    for (double y = top; y <= bottom; y += 1) {
        Span s;
        discRow(s, ax, ay, r, y);
        discRow(s, bx, by, r, y);
        if (len > 0) {
            // The band between the end caps: perpendicular distance below r and the
            // projection onto the segment within its length, both linear in x.
            double xLo = -1e300, xHi = 1e300;
            const double nx = -dy / len, ny = dx / len;
            const bool across = linearRange(nx, ny * (y - ay) - nx * ax, -r, r, xLo, xHi);
            const bool along = linearRange(dx / len, dy / len * (y - ay) - dx / len * ax, 0, len, xLo, xHi);
            if (across && along) s.unite(xLo, xHi);
        }
        if (s.empty) continue;
        const double first = std::max(0.0, std::floor(s.lo) + 1);
        const double last = std::min(static_cast<double>(b.width()) - 1, std::ceil(s.hi) - 1);
        if (first > last) continue;
        std::fill_n(b.row(static_cast<int>(y)) + static_cast<int>(first),
                    static_cast<int>(last - first) + 1, colour);
    }
}

} // namespace

Painter::Painter(Bitmap& target, FontLibrary* fonts) : m_target(target), m_fonts(fonts) {}

void Painter::setPen(Pixel color, int width) {
    m_penColor = color;
    // A width of 0 or less draws one pixel wide, as the old platform's pens do.
    m_penWidth = std::max(width, 1);
}

void Painter::moveTo(int x, int y) { m_position = {x, y}; }

void Painter::lineTo(int x, int y) {
    if (!m_target.empty()) {
        if (m_penWidth <= 1)
            thinLine(m_target, m_position.x, m_position.y, x, y, m_penColor);
        else
            thickLine(m_target, m_position.x, m_position.y, x, y, m_penWidth, m_penColor);
    }
    m_position = {x, y};
}

void Painter::polyline(std::span<const Point> points) {
    if (points.empty()) return;
    moveTo(points[0].x, points[0].y);
    for (std::size_t i = 1; i < points.size(); ++i) lineTo(points[i].x, points[i].y);
}

void Painter::fillRect(int left, int top, int right, int bottom, Pixel color) {
    const int x0 = std::max(left, 0);
    const int y0 = std::max(top, 0);
    const int x1 = std::min(right, m_target.width());
    const int y1 = std::min(bottom, m_target.height());
    if (x0 >= x1 || y0 >= y1) return;
    for (int y = y0; y < y1; ++y) std::fill_n(m_target.row(y) + x0, x1 - x0, color);
}

void Painter::setFont(const FontDescription& font) { m_font = font; }
void Painter::setTextColor(Pixel color) { m_textColor = color; }
void Painter::setBackgroundColor(Pixel color) { m_backgroundColor = color; }
void Painter::setBackgroundMode(BackgroundMode mode) { m_backgroundMode = mode; }

void Painter::textOut(int x, int y, std::string_view text) {
    if (m_fonts == nullptr) return;
    m_fonts->drawText(m_target, x, y, text, m_font, m_textColor,
                      m_backgroundMode == BackgroundMode::Opaque, m_backgroundColor);
}

} // namespace jk::core
