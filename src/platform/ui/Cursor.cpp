/*
 * Builds a square grid of dots from a picture and its mask, and enlarges that grid by whole
 * factors. Both builders fill a fresh Cursor through setDot, and scaled reads the old one through
 * dot, so bounds checks and row-by-row indexing sit in those two accessors. The vector must hold
 * m_size × m_size dots, so it is resized together with m_size before a dot is set.
 */
#include "platform/ui/Cursor.h"

#include "platform/core/Bitmap.h"

#include <algorithm>

namespace jk::ui {
namespace {

bool dark(core::Pixel p) {
    const int sum = static_cast<int>((p >> 16) & 0xFF) + static_cast<int>((p >> 8) & 0xFF) +
                    static_cast<int>(p & 0xFF);
    // Compares the channels' mean with 128 without dividing: pure red sums to 255 and is dark, a
    // grey of 128 sums to 384 and is light.
    return sum < 3 * 128;
}

bool inside(const core::Bitmap& b, int x, int y) {
    return x < b.width() && y < b.height();
}

} // namespace

Cursor Cursor::fromPictures(const core::Bitmap& image, const core::Bitmap& mask, int hotX,
                            int hotY) {
    Cursor c;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            if (!inside(image, x, y) || !inside(mask, x, y)) continue;
            const bool opaque = dark(mask.at(x, y));
            const bool light = !dark(image.at(x, y));
            if (opaque)
                c.setDot(x, y, light ? Dot::White : Dot::Black);
            else if (light)
                c.setDot(x, y, Dot::Inverted);
        }
    }
    c.m_hotX = std::clamp(hotX, 0, kSize - 1);
    c.m_hotY = std::clamp(hotY, 0, kSize - 1);
    return c;
}

Cursor Cursor::scaled(int s) const {
    if (s < 2) return *this;
    Cursor c;
    c.m_size = m_size * s;
    c.m_dots.assign(static_cast<std::size_t>(c.m_size) * static_cast<std::size_t>(c.m_size), Dot::Transparent);
    for (int y = 0; y < c.m_size; ++y)
        for (int x = 0; x < c.m_size; ++x) c.setDot(x, y, dot(x / s, y / s));
    // The hot spot stays on the same dot of the drawing: the middle of its square.
    c.m_hotX = m_hotX * s + s / 2;
    c.m_hotY = m_hotY * s + s / 2;
    return c;
}

Cursor::Dot Cursor::dot(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_size || y >= m_size) return Dot::Transparent;
    return m_dots[static_cast<std::size_t>(y * m_size + x)];
}

void Cursor::setDot(int x, int y, Dot value) {
    if (x < 0 || y < 0 || x >= m_size || y >= m_size) return;
    m_dots[static_cast<std::size_t>(y * m_size + x)] = value;
}

} // namespace jk::ui
