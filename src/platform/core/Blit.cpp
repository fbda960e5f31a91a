#include "platform/core/Blit.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>

namespace jk::core {

namespace {

// NOT sets the unused top byte too; keep it clear so that pixels stay comparable
// with rgb() values and with what the other operations produce.
constexpr Pixel kColourBits = 0x00FFFFFF;

// One axis of the clip: the offsets i in [0, n) with d + i inside [0, dn) and
// s + i inside [0, sn). Computed in 64 bits so that huge sizes cannot overflow.
bool clipAxis(std::int64_t d, std::int64_t s, std::int64_t n, std::int64_t dn, std::int64_t sn,
              int& outD, int& outS, int& outN) {
    const std::int64_t lo = std::max({std::int64_t{0}, -d, -s});
    const std::int64_t hi = std::min({n, dn - d, sn - s});
    if (hi <= lo) return false;
    outD = static_cast<int>(d + lo);
    outS = static_cast<int>(s + lo);
    outN = static_cast<int>(hi - lo);
    return true;
}

Pixel applyOp(RasterOp op, Pixel s, Pixel d) {
    switch (op) {
    case RasterOp::SrcCopy: return s;
    case RasterOp::SrcAnd: return s & d;
    case RasterOp::SrcPaint: return s | d;
    case RasterOp::NotSrcErase: return ~(s | d) & kColourBits;
    case RasterOp::Blackness: return kBlack;
    }
    return d;
}

// The clipped rectangle of one call, or nothing when nothing is drawn.
std::optional<BlitRect> clipFor(const Bitmap& dst, int x, int y, int w, int h, const Bitmap* src,
                                int sx, int sy, RasterOp op) {
    if (op == RasterOp::Blackness) {
        // No source: a source "as large as anything" cuts nothing away.
        const BlitRect r = clipBlit(dst.width(), dst.height(), x, y, w, h, INT_MAX, INT_MAX, 0, 0);
        if (r.empty()) return std::nullopt;
        return r;
    }
    if (src == nullptr) return std::nullopt;
    const BlitRect r = clipBlit(dst.width(), dst.height(), x, y, w, h, src->width(), src->height(),
                                sx, sy);
    if (r.empty()) return std::nullopt;
    return r;
}

// A blit from a bitmap onto itself reads a snapshot, so that overlapping
// rectangles behave as if the source were copied first.
const Bitmap* unaliased(const Bitmap& dst, const Bitmap* src, RasterOp op,
                        std::optional<Bitmap>& copy) {
    if (src == &dst && op != RasterOp::Blackness) {
        copy.emplace(*src);
        return &*copy;
    }
    return src;
}

// The row loops below are plain and alias-free so that the compiler turns them
// into vector code (this file is built at -O3).
void copyRow(Pixel* __restrict d, const Pixel* __restrict s, int n) {
    std::memcpy(d, s, static_cast<std::size_t>(n) * sizeof(Pixel));
}
void andRow(Pixel* __restrict d, const Pixel* __restrict s, int n) {
    for (int i = 0; i < n; ++i) d[i] &= s[i];
}
void orRow(Pixel* __restrict d, const Pixel* __restrict s, int n) {
    for (int i = 0; i < n; ++i) d[i] |= s[i];
}
void notOrRow(Pixel* __restrict d, const Pixel* __restrict s, int n) {
    for (int i = 0; i < n; ++i) d[i] = ~(d[i] | s[i]) & kColourBits;
}
void maskRow(Pixel* __restrict d, const Pixel* __restrict m, const Pixel* __restrict v, int n) {
    for (int i = 0; i < n; ++i) d[i] = (d[i] & m[i]) | v[i];
}

Pixel* pixelAt(Bitmap& b, int x, int y) {
    return b.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(b.stride()) +
           static_cast<std::size_t>(x);
}
const Pixel* pixelAt(const Bitmap& b, int x, int y) {
    return b.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(b.stride()) +
           static_cast<std::size_t>(x);
}

} // namespace

BlitRect clipBlit(int dstW, int dstH, int dx, int dy, int w, int h, int srcW, int srcH, int sx,
                  int sy) {
    BlitRect r;
    if (!clipAxis(dx, sx, w, dstW, srcW, r.dx, r.sx, r.w) ||
        !clipAxis(dy, sy, h, dstH, srcH, r.dy, r.sy, r.h)) {
        return BlitRect{};
    }
    return r;
}

void bitBltReference(Bitmap& dst, int x, int y, int w, int h, const Bitmap* src, int sx, int sy,
                     RasterOp op) {
    const auto clipped = clipFor(dst, x, y, w, h, src, sx, sy, op);
    if (!clipped) return;
    std::optional<Bitmap> copy;
    src = unaliased(dst, src, op, copy);
    const BlitRect& r = *clipped;
    for (int j = 0; j < r.h; ++j) {
        for (int i = 0; i < r.w; ++i) {
            const Pixel s = op == RasterOp::Blackness ? kBlack : src->at(r.sx + i, r.sy + j);
            Pixel& d = dst.at(r.dx + i, r.dy + j);
            d = applyOp(op, s, d);
        }
    }
}

void bitBlt(Bitmap& dst, int x, int y, int w, int h, const Bitmap* src, int sx, int sy,
            RasterOp op) {
    const auto clipped = clipFor(dst, x, y, w, h, src, sx, sy, op);
    if (!clipped) return;
    std::optional<Bitmap> copy;
    src = unaliased(dst, src, op, copy);
    const BlitRect& r = *clipped;

    if (op == RasterOp::Blackness) {
        for (int j = 0; j < r.h; ++j) std::fill_n(pixelAt(dst, r.dx, r.dy + j), r.w, kBlack);
        return;
    }
    // A full-width copy between bitmaps of one width is one contiguous block.
    if (op == RasterOp::SrcCopy && r.dx == 0 && r.sx == 0 && r.w == dst.width() &&
        r.w == src->width()) {
        copyRow(pixelAt(dst, 0, r.dy), pixelAt(*src, 0, r.sy), r.w * r.h);
        return;
    }
    void (*rowOp)(Pixel*, const Pixel*, int) = copyRow;
    switch (op) {
    case RasterOp::SrcCopy: rowOp = copyRow; break;
    case RasterOp::SrcAnd: rowOp = andRow; break;
    case RasterOp::SrcPaint: rowOp = orRow; break;
    case RasterOp::NotSrcErase: rowOp = notOrRow; break;
    case RasterOp::Blackness: return;
    }
    for (int j = 0; j < r.h; ++j) {
        rowOp(pixelAt(dst, r.dx, r.dy + j), pixelAt(*src, r.sx, r.sy + j), r.w);
    }
}

void maskedBlt(Bitmap& dst, int x, int y, int w, int h, const Bitmap& mask, const Bitmap& view,
               int sx, int sy) {
    // The fused pass is exact only when both pictures clip alike and neither is
    // the destination; anything else takes the two separate transfers.
    if (mask.width() != view.width() || mask.height() != view.height() || &mask == &dst ||
        &view == &dst) {
        bitBlt(dst, x, y, w, h, &mask, sx, sy, RasterOp::SrcAnd);
        bitBlt(dst, x, y, w, h, &view, sx, sy, RasterOp::SrcPaint);
        return;
    }
    const BlitRect r = clipBlit(dst.width(), dst.height(), x, y, w, h, mask.width(), mask.height(),
                                sx, sy);
    if (r.empty()) return;
    for (int j = 0; j < r.h; ++j) {
        maskRow(pixelAt(dst, r.dx, r.dy + j), pixelAt(mask, r.sx, r.sy + j),
                pixelAt(view, r.sx, r.sy + j), r.w);
    }
}

} // namespace jk::core
