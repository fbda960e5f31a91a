#include "platform/core/PixelScale.h"

#include "platform/core/Bitmap.h"

#include <algorithm>
#include <cstring>

namespace jk::core {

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

} // namespace jk::core
