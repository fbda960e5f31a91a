#include "engine/PixelScale.h"

#include "platform/core/Bitmap.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace jk::engine {

void enlarge(const core::BitmapView& dst, const core::Bitmap& src, const core::Rect& r, int s) {
    const std::size_t rowBytes = static_cast<std::size_t>(r.w) * static_cast<std::size_t>(s) * 4;
    for (int j = 0; j < r.h; ++j) {
        const core::Pixel* in = src.row(r.y + j) + r.x;
        core::Pixel* first = dst.row(j * s);
        // One enlarged row, then copies of it for the rest of the square's rows.
        for (int i = 0; i < r.w; ++i) std::fill_n(first + i * s, s, in[i]);
        for (int k = 1; k < s; ++k) std::memcpy(dst.row(j * s + k), first, rowBytes);
    }
}

void enlargeReference(const core::BitmapView& dst, const core::Bitmap& src, const core::Rect& r,
                      int s) {
    for (int y = 0; y < r.h * s; ++y)
        for (int x = 0; x < r.w * s; ++x) dst.row(y)[x] = src.at(r.x + x / s, r.y + y / s);
}

namespace {

/// The first scene column (or row) of shown column i: i·scene/shown, rounded down.
int boxStart(int i, int scene, int shown) {
    return static_cast<int>(std::int64_t{i} * scene / shown);
}

/// The first shown column whose box holds scene column c.
int shownOf(int c, int scene, int shown) {
    return static_cast<int>(std::int64_t{c} * shown / scene);
}

/// The channels' means, rounded to the nearest, as one pixel.
core::Pixel meanPixel(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t count) {
    const std::uint32_t half = count / 2;
    return core::rgb(static_cast<std::uint8_t>((r + half) / count),
                     static_cast<std::uint8_t>((g + half) / count),
                     static_cast<std::uint8_t>((b + half) / count));
}

} // namespace

core::Rect Reduction::cover(const core::Rect& r) const {
    if (r.empty()) return {};
    const int x0 = shownOf(r.x, sceneWidth, shownWidth);
    const int y0 = shownOf(r.y, sceneHeight, shownHeight);
    // Rounded up: the shown pixel whose box holds the rectangle's last column is inside.
    const int x1 = static_cast<int>((std::int64_t{r.right()} * shownWidth + sceneWidth - 1) / sceneWidth);
    const int y1 = static_cast<int>((std::int64_t{r.bottom()} * shownHeight + sceneHeight - 1) / sceneHeight);
    return core::intersection({x0, y0, x1 - x0, y1 - y0}, {0, 0, shownWidth, shownHeight});
}

void reduce(const core::BitmapView& dst, const core::Bitmap& src, const Reduction& how,
            const core::Rect& part) {
    if (part.empty()) return;
    // The part's boxes cover the scene columns first..last; their sums down a row of boxes
    // are gathered column by column, a plain loop over each scene row, and then added up
    // box by box.
    std::vector<int> columns(static_cast<std::size_t>(part.w) + 1);
    for (int i = 0; i <= part.w; ++i) columns[i] = boxStart(part.x + i, how.sceneWidth, how.shownWidth);
    const int first = columns.front();
    const int span = columns.back() - first;
    std::vector<std::uint32_t> red(span), green(span), blue(span);
    for (int j = 0; j < part.h; ++j) {
        const int top = boxStart(part.y + j, how.sceneHeight, how.shownHeight);
        const int bottom = boxStart(part.y + j + 1, how.sceneHeight, how.shownHeight);
        std::fill(red.begin(), red.end(), 0u);
        std::fill(green.begin(), green.end(), 0u);
        std::fill(blue.begin(), blue.end(), 0u);
        for (int y = top; y < bottom; ++y) {
            const core::Pixel* in = src.row(y) + first;
            for (int k = 0; k < span; ++k) {
                red[k] += (in[k] >> 16) & 0xFFu;
                green[k] += (in[k] >> 8) & 0xFFu;
                blue[k] += in[k] & 0xFFu;
            }
        }
        core::Pixel* out = dst.row(j);
        const auto rows = static_cast<std::uint32_t>(bottom - top);
        for (int i = 0; i < part.w; ++i) {
            std::uint32_t r = 0, g = 0, b = 0;
            for (int k = columns[i] - first; k < columns[i + 1] - first; ++k) {
                r += red[k];
                g += green[k];
                b += blue[k];
            }
            out[i] = meanPixel(r, g, b, rows * static_cast<std::uint32_t>(columns[i + 1] - columns[i]));
        }
    }
}

void reduceReference(const core::BitmapView& dst, const core::Bitmap& src, const Reduction& how,
                     const core::Rect& part) {
    for (int j = 0; j < part.h; ++j) {
        for (int i = 0; i < part.w; ++i) {
            const int x0 = boxStart(part.x + i, how.sceneWidth, how.shownWidth);
            const int x1 = boxStart(part.x + i + 1, how.sceneWidth, how.shownWidth);
            const int y0 = boxStart(part.y + j, how.sceneHeight, how.shownHeight);
            const int y1 = boxStart(part.y + j + 1, how.sceneHeight, how.shownHeight);
            std::uint32_t r = 0, g = 0, b = 0;
            for (int y = y0; y < y1; ++y) {
                for (int x = x0; x < x1; ++x) {
                    const core::Pixel p = src.at(x, y);
                    r += (p >> 16) & 0xFFu;
                    g += (p >> 8) & 0xFFu;
                    b += p & 0xFFu;
                }
            }
            dst.row(j)[i] = meanPixel(r, g, b, static_cast<std::uint32_t>((x1 - x0) * (y1 - y0)));
        }
    }
}

} // namespace jk::engine
