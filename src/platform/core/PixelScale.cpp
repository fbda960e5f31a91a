#include "platform/core/PixelScale.h"

#include "platform/core/Bitmap.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <vector>

namespace jk::core {

namespace {

/// One enlarged row; a scale known when compiling lets the compiler vectorise it.
template <int S>
void enlargeRow(core::Pixel* __restrict out, const core::Pixel* __restrict in, int w) {
    for (int i = 0; i < w; ++i)
        for (int k = 0; k < S; ++k) out[i * S + k] = in[i];
}

void enlargeRow(core::Pixel* __restrict out, const core::Pixel* __restrict in, int w, int s) {
    switch (s) {
    case 2: enlargeRow<2>(out, in, w); break;
    case 3: enlargeRow<3>(out, in, w); break;
    case 4: enlargeRow<4>(out, in, w); break;
    default:
        for (int i = 0; i < w; ++i) std::fill_n(out + i * s, s, in[i]);
        break;
    }
}

} // namespace

void enlarge(const core::BitmapView& dst, const core::Bitmap& src, const core::Rect& r, int s) {
    const std::size_t rowBytes = static_cast<std::size_t>(r.w) * static_cast<std::size_t>(s) * 4;
    for (int j = 0; j < r.h; ++j) {
        const core::Pixel* in = src.row(r.y + j) + r.x;
        core::Pixel* first = dst.row(j * s);
        // One enlarged row, then copies of it for the rest of the square's rows.
        enlargeRow(first, in, r.w, s);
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

/// The shown column whose box holds scene column c: the last one that starts at c or
/// before it.
int shownOf(int c, int scene, int shown) {
    return static_cast<int>(((std::int64_t{c} + 1) * shown + scene - 1) / scene) - 1;
}

/// The channels' means, rounded to the nearest, as one pixel.
core::Pixel meanPixel(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t count) {
    const std::uint32_t half = count / 2;
    return core::rgb(static_cast<std::uint8_t>((r + half) / count),
                     static_cast<std::uint8_t>((g + half) / count),
                     static_cast<std::uint8_t>((b + half) / count));
}

/// Division by one box's pixel count as a multiplication and a shift, exact for every
/// numerator below 2^29: a channel's sum over a box of at most 2^21 pixels, plus half
/// the count. Three divisions per shown pixel would cost as much as all the adding.
class BoxDivider {
public:
    explicit BoxDivider(std::uint32_t count) : m_half(count / 2) {
        int bits = 0;
        while ((std::uint64_t{1} << bits) < count) ++bits;
        m_shift = kNumeratorBits + bits;
        m_multiplier = ((std::uint64_t{1} << m_shift) + count - 1) / count;
    }
    std::uint32_t mean(std::uint32_t sum) const {
        return static_cast<std::uint32_t>(((sum + m_half) * m_multiplier) >> m_shift);
    }

private:
    static constexpr int kNumeratorBits = 29;
    std::uint64_t m_half;
    std::uint64_t m_multiplier = 0;
    int m_shift = 0;
};

// A column's sums down one box: red and blue in the two 16-bit halves of one word, which
// hold the sum of up to kMaxBoxRows rows, and green in a word of its own. Two words a
// pixel instead of three is what makes the adding fast.
constexpr core::Pixel kRedBlue = 0xFF00FFu;

/// The column sums of the box's first scene row.
void firstRow(std::uint32_t* __restrict redBlue, std::uint32_t* __restrict green,
              const core::Pixel* __restrict in, int n) {
    for (int k = 0; k < n; ++k) {
        redBlue[k] = in[k] & kRedBlue;
        green[k] = (in[k] >> 8) & 0xFFu;
    }
}

/// Adds one more scene row to the column sums.
void addRow(std::uint32_t* __restrict redBlue, std::uint32_t* __restrict green,
            const core::Pixel* __restrict in, int n) {
    for (int k = 0; k < n; ++k) {
        redBlue[k] += in[k] & kRedBlue;
        green[k] += (in[k] >> 8) & 0xFFu;
    }
}

/// The same for a scene row that stands for count rows of the box.
void firstRowTimes(std::uint32_t* __restrict redBlue, std::uint32_t* __restrict green,
                   const core::Pixel* __restrict in, int n, std::uint32_t count) {
    for (int k = 0; k < n; ++k) {
        redBlue[k] = (in[k] & kRedBlue) * count;
        green[k] = ((in[k] >> 8) & 0xFFu) * count;
    }
}

void addRowTimes(std::uint32_t* __restrict redBlue, std::uint32_t* __restrict green,
                 const core::Pixel* __restrict in, int n, std::uint32_t count) {
    for (int k = 0; k < n; ++k) {
        redBlue[k] += (in[k] & kRedBlue) * count;
        green[k] += ((in[k] >> 8) & 0xFFu) * count;
    }
}

/// One row of the enlarged scene, columns first..first + n, from a row of src.
void enlargedRow(core::Pixel* __restrict out, const core::Pixel* __restrict in, int first, int n, int s) {
    int k = 0;
    for (int c = first / s; k < n; ++c) {
        const int end = std::min(n, (c + 1) * s - first);
        for (; k < end; ++k) out[k] = in[c];
    }
}

} // namespace

core::Rect Reduction::cover(const core::Rect& r) const {
    if (r.empty()) return {};
    // Clipped to the scene first, so that both ends name columns and rows inside it.
    const core::Rect in = core::intersection(r, {0, 0, sceneWidth, sceneHeight});
    if (in.empty()) return {};
    const int x0 = shownOf(in.x, sceneWidth, shownWidth);
    const int y0 = shownOf(in.y, sceneHeight, shownHeight);
    const int x1 = shownOf(in.right() - 1, sceneWidth, shownWidth) + 1;
    const int y1 = shownOf(in.bottom() - 1, sceneHeight, shownHeight) + 1;
    return {x0, y0, x1 - x0, y1 - y0};
}

void reduce(const core::BitmapView& dst, const core::Bitmap& src, const Reduction& how,
            const core::Rect& part, int sourceScale) {
    if (part.empty()) return;
    const int s = std::max(sourceScale, 1);
    // The part's boxes cover the scene columns first..last; their sums down a row of boxes
    // are gathered column by column, a plain loop over each scene row, and then added up
    // box by box.
    std::vector<int> columns(static_cast<std::size_t>(part.w) + 1);
    for (int i = 0; i <= part.w; ++i) columns[i] = boxStart(part.x + i, how.sceneWidth, how.shownWidth);
    const int first = columns.front();
    const int span = columns.back() - first;
    std::vector<std::uint32_t> redBlue(span), green(span);
    std::vector<core::Pixel> enlarged(s > 1 ? span : 0);
    // Boxes are one of two widths and one of two heights: a divider for each of the four.
    const int narrow = how.sceneWidth / how.shownWidth;
    const int low = how.sceneHeight / how.shownHeight;
    const auto divider = [](int boxRows, int boxColumns) {
        return BoxDivider(static_cast<std::uint32_t>(boxRows) * static_cast<std::uint32_t>(boxColumns));
    };
    const BoxDivider boxes[2][2] = {{divider(low, narrow), divider(low, narrow + 1)},
                                    {divider(low + 1, narrow), divider(low + 1, narrow + 1)}};
    for (int j = 0; j < part.h; ++j) {
        const int top = boxStart(part.y + j, how.sceneHeight, how.shownHeight);
        const int bottom = boxStart(part.y + j + 1, how.sceneHeight, how.shownHeight);
        assert(bottom - top >= 1 && bottom - top <= kMaxBoxRows);
        if (s == 1) {
            firstRow(redBlue.data(), green.data(), src.row(top) + first, span);
            for (int y = top + 1; y < bottom; ++y) addRow(redBlue.data(), green.data(), src.row(y) + first, span);
        } else {
            // Each source row stands for the box's rows that it fills: it is widened once
            // and added that many times over.
            for (int y = top / s; y * s < bottom; ++y) {
                const auto count = static_cast<std::uint32_t>(std::min(bottom, (y + 1) * s) - std::max(top, y * s));
                enlargedRow(enlarged.data(), src.row(y), first, span, s);
                if (y == top / s) firstRowTimes(redBlue.data(), green.data(), enlarged.data(), span, count);
                else addRowTimes(redBlue.data(), green.data(), enlarged.data(), span, count);
            }
        }
        const auto rows = static_cast<std::uint32_t>(bottom - top);
        const BoxDivider(&row)[2] = boxes[bottom - top == low ? 0 : 1];
        // A whole box of at most kMaxBoxRows pixels still fits the 16-bit halves, as in a
        // settings page's preview (boxes of 4 or 5 × 4 or 5): then its columns are added
        // as they are, and red and blue parted once.
        const bool packed = rows * static_cast<std::uint32_t>(narrow + 1) <= kMaxBoxRows;
        core::Pixel* out = dst.row(j);
        for (int i = 0; i < part.w; ++i) {
            std::uint32_t r = 0, g = 0, b = 0;
            if (packed) {
                std::uint32_t rb = 0;
                for (int k = columns[i] - first; k < columns[i + 1] - first; ++k) {
                    rb += redBlue[k];
                    g += green[k];
                }
                r = rb >> 16;
                b = rb & 0xFFFFu;
            } else {
                for (int k = columns[i] - first; k < columns[i + 1] - first; ++k) {
                    r += redBlue[k] >> 16;
                    g += green[k];
                    b += redBlue[k] & 0xFFFFu;
                }
            }
            const BoxDivider& box = row[columns[i + 1] - columns[i] == narrow ? 0 : 1];
            out[i] = core::rgb(static_cast<std::uint8_t>(box.mean(r)), static_cast<std::uint8_t>(box.mean(g)),
                               static_cast<std::uint8_t>(box.mean(b)));
        }
    }
}

void reduceReference(const core::BitmapView& dst, const core::Bitmap& src, const Reduction& how,
                     const core::Rect& part, int sourceScale) {
    const int s = std::max(sourceScale, 1);
    for (int j = 0; j < part.h; ++j) {
        for (int i = 0; i < part.w; ++i) {
            const int x0 = boxStart(part.x + i, how.sceneWidth, how.shownWidth);
            const int x1 = boxStart(part.x + i + 1, how.sceneWidth, how.shownWidth);
            const int y0 = boxStart(part.y + j, how.sceneHeight, how.shownHeight);
            const int y1 = boxStart(part.y + j + 1, how.sceneHeight, how.shownHeight);
            std::uint32_t r = 0, g = 0, b = 0;
            for (int y = y0; y < y1; ++y) {
                for (int x = x0; x < x1; ++x) {
                    const core::Pixel p = src.at(x / s, y / s);
                    r += (p >> 16) & 0xFFu;
                    g += (p >> 8) & 0xFFu;
                    b += p & 0xFFu;
                }
            }
            dst.row(j)[i] = meanPixel(r, g, b, static_cast<std::uint32_t>((x1 - x0) * (y1 - y0)));
        }
    }
}

} // namespace jk::core
