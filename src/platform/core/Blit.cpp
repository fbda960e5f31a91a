#include "platform/core/Blit.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
template <class Dst>
std::optional<BlitRect> clipFor(const Dst& dst, int x, int y, int w, int h, const Bitmap* src,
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

// Whether the view's pixels and the bitmap's share memory.
bool overlaps(BitmapView dst, const Bitmap& src) {
    if (dst.empty() || src.empty()) return false;
    const auto at = [](const Pixel* p) { return reinterpret_cast<std::uintptr_t>(p); };
    const std::uintptr_t d0 = at(dst.data());
    const std::uintptr_t d1 = at(dst.row(dst.height() - 1) + dst.width());
    const std::uintptr_t s0 = at(src.data());
    const std::uintptr_t s1 = at(src.row(src.height() - 1) + src.width());
    return d0 < s1 && s0 < d1;
}

// A blit from a bitmap onto itself reads a snapshot, so that overlapping
// rectangles behave as if the source were copied first.
const Bitmap* unaliased(BitmapView dst, const Bitmap* src, RasterOp op,
                        std::optional<Bitmap>& copy) {
    if (src != nullptr && op != RasterOp::Blackness && overlaps(dst, *src)) {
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
// Around a sprite the mask is white and the view black, and there the destination keeps
// its pixels: such stretches are skipped without touching the destination, which halves
// the memory traffic of a typical sprite; inside the shape the destination is not read.
// Skipping is exact for display-format pixels,
// whose top byte is clear (white's AND would only clear that byte).
void maskRow(Pixel* __restrict d, const Pixel* __restrict m, const Pixel* __restrict v, int n) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i white = _mm_set1_epi32(static_cast<int>(kWhite));
    const __m128i zero = _mm_setzero_si128();
    const auto load = [](const Pixel* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    const auto untouched = [&](__m128i mask, __m128i view) {
        return _mm_and_si128(_mm_cmpeq_epi32(mask, white), _mm_cmpeq_epi32(view, zero));
    };
    // Sixteen pixels, one cache line, at a time; then four.
    for (; i + 16 <= n; i += 16) {
        const __m128i m0 = load(m + i), m1 = load(m + i + 4), m2 = load(m + i + 8), m3 = load(m + i + 12);
        const __m128i v0 = load(v + i), v1 = load(v + i + 4), v2 = load(v + i + 8), v3 = load(v + i + 12);
        const __m128i same = _mm_and_si128(_mm_and_si128(untouched(m0, v0), untouched(m1, v1)),
                                           _mm_and_si128(untouched(m2, v2), untouched(m3, v3)));
        if (_mm_movemask_epi8(same) == 0xFFFF) continue;
        auto* out = reinterpret_cast<__m128i*>(d + i);
        // Inside the shape the mask is black and the view alone is the result.
        const __m128i solid = _mm_or_si128(_mm_or_si128(m0, m1), _mm_or_si128(m2, m3));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(solid, zero)) == 0xFFFF) {
            _mm_storeu_si128(out, v0);
            _mm_storeu_si128(out + 1, v1);
            _mm_storeu_si128(out + 2, v2);
            _mm_storeu_si128(out + 3, v3);
            continue;
        }
        _mm_storeu_si128(out, _mm_or_si128(_mm_and_si128(_mm_loadu_si128(out), m0), v0));
        _mm_storeu_si128(out + 1, _mm_or_si128(_mm_and_si128(_mm_loadu_si128(out + 1), m1), v1));
        _mm_storeu_si128(out + 2, _mm_or_si128(_mm_and_si128(_mm_loadu_si128(out + 2), m2), v2));
        _mm_storeu_si128(out + 3, _mm_or_si128(_mm_and_si128(_mm_loadu_si128(out + 3), m3), v3));
    }
    for (; i + 4 <= n; i += 4) {
        const __m128i m0 = load(m + i), v0 = load(v + i);
        if (_mm_movemask_epi8(untouched(m0, v0)) == 0xFFFF) continue;
        auto* out = reinterpret_cast<__m128i*>(d + i);
        _mm_storeu_si128(out, _mm_or_si128(_mm_and_si128(_mm_loadu_si128(out), m0), v0));
    }
#endif
    for (; i < n; ++i) d[i] = (d[i] & m[i]) | v[i];
}

// The runs of a packed sprite. A solid run is the view alone and is copied; an edge run
// is combined with the destination. Both may rewrite a pixel they already wrote with
// the same value (combining twice gives what combining once gives), so a run's last
// four pixels are done as one overlapping group instead of a scalar tail.
void copyRun(Pixel* __restrict d, const Pixel* __restrict s, int n) {
#if defined(__SSE2__)
    if (n >= 4) {
        const auto copy4 = [&](int i) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)));
        };
        for (int i = 0; i + 4 < n; i += 4) copy4(i);
        copy4(n - 4);
        return;
    }
#endif
    for (int i = 0; i < n; ++i) d[i] = s[i];
}

void edgeRun(Pixel* __restrict d, const Pixel* __restrict c, int n) {
#if defined(__SSE2__)
    if (n >= 4) {
        const __m128i colour = _mm_set1_epi32(static_cast<int>(kColourBits));
        const auto combine4 = [&](int i) {
            auto* out = reinterpret_cast<__m128i*>(d + i);
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + i));
            const __m128i g = _mm_srli_epi32(p, 24);
            const __m128i mask =
                _mm_or_si128(g, _mm_or_si128(_mm_slli_epi32(g, 8), _mm_slli_epi32(g, 16)));
            _mm_storeu_si128(out, _mm_or_si128(_mm_and_si128(_mm_loadu_si128(out), mask),
                                               _mm_and_si128(p, colour)));
        };
        for (int i = 0; i + 4 < n; i += 4) combine4(i);
        combine4(n - 4);
        return;
    }
#endif
    for (int i = 0; i < n; ++i) {
        const Pixel g = c[i] >> 24;
        d[i] = (d[i] & (g * 0x010101u)) | (c[i] & kColourBits);
    }
}

// A narrow rectangle's rows lie a whole bitmap row apart, a stride the hardware
// prefetcher does not follow, so each row would wait for its own cache misses. Asking
// for the rows a few ahead keeps several in flight; wide rows stream by themselves.
constexpr int kRowsAhead = 4;
constexpr int kNarrowRow = 512;  // pixels

void prefetchRow(const Pixel* p, int n) {
    const char* first = reinterpret_cast<const char*>(p);
    const char* last = reinterpret_cast<const char*>(p + n - 1);
    for (const char* c = first; c < last; c += 64) __builtin_prefetch(c, 1);
    __builtin_prefetch(last, 1);
}

Pixel* pixelAt(BitmapView b, int x, int y) {
    return b.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(b.stride()) +
           static_cast<std::size_t>(x);
}
const Pixel* pixelAt(const Bitmap& b, int x, int y) {
    return b.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(b.stride()) +
           static_cast<std::size_t>(x);
}

// Calls row(d, s) for each row of the clipped rectangle, destination and source
// pointers at its left edge, fetching narrow rows ahead.
template <class RowFn>
void forEachRow(BitmapView dst, const Bitmap& src, const BlitRect& r, RowFn&& row) {
    // Rows past the rectangle are fetched too while both bitmaps have them: a frame
    // composed band by band draws them in the next band.
    const int aheadRows = r.w <= kNarrowRow
                              ? std::min(dst.height() - r.dy, src.height() - r.sy) - kRowsAhead
                              : 0;
    for (int j = 0; j < r.h; ++j) {
        if (j < aheadRows) {
            prefetchRow(pixelAt(dst, r.dx, r.dy + j + kRowsAhead), r.w);
            prefetchRow(pixelAt(src, r.sx, r.sy + j + kRowsAhead), r.w);
        }
        row(pixelAt(dst, r.dx, r.dy + j), pixelAt(src, r.sx, r.sy + j));
    }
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
    src = unaliased(dst.view(), src, op, copy);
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
    bitBlt(dst.view(), x, y, w, h, src, sx, sy, op);
}

void bitBlt(BitmapView dst, int x, int y, int w, int h, const Bitmap* src, int sx, int sy,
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
    // A full-width copy between bitmaps of one row length is one contiguous block.
    if (op == RasterOp::SrcCopy && r.dx == 0 && r.sx == 0 && r.w == dst.stride() &&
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
    forEachRow(dst, *src, r, [&](Pixel* d, const Pixel* s) { rowOp(d, s, r.w); });
}

void maskedBlt(Bitmap& dst, int x, int y, int w, int h, const Bitmap& mask, const Bitmap& view,
               int sx, int sy) {
    maskedBlt(dst.view(), x, y, w, h, mask, view, sx, sy);
}

void maskedBlt(BitmapView dst, int x, int y, int w, int h, const Bitmap& mask, const Bitmap& view,
               int sx, int sy) {
    // The fused pass is exact only when both pictures clip alike and neither is
    // the destination; anything else takes the two separate transfers.
    if (mask.width() != view.width() || mask.height() != view.height() || overlaps(dst, mask) ||
        overlaps(dst, view)) {
        bitBlt(dst, x, y, w, h, &mask, sx, sy, RasterOp::SrcAnd);
        bitBlt(dst, x, y, w, h, &view, sx, sy, RasterOp::SrcPaint);
        return;
    }
    const BlitRect r = clipBlit(dst.width(), dst.height(), x, y, w, h, mask.width(), mask.height(),
                                sx, sy);
    if (r.empty()) return;
    const bool ahead = r.w <= kNarrowRow;
    for (int j = 0; j < r.h; ++j) {
        if (ahead && j + kRowsAhead < r.h) {
            prefetchRow(pixelAt(dst, r.dx, r.dy + j + kRowsAhead), r.w);
            prefetchRow(pixelAt(mask, r.sx, r.sy + j + kRowsAhead), r.w);
            prefetchRow(pixelAt(view, r.sx, r.sy + j + kRowsAhead), r.w);
        }
        maskRow(pixelAt(dst, r.dx, r.dy + j), pixelAt(mask, r.sx, r.sy + j),
                pixelAt(view, r.sx, r.sy + j), r.w);
    }
}

namespace {

enum class Cover : unsigned char { Skip, Solid, Edge };

// Runs shorter than this cost more as runs of their own than combined with their
// neighbours: short gaps inside a shape and short solid stretches beside an edge are
// combined as edge pixels, which gives the same result.
constexpr int kShortRun = 4;

constexpr int kColumnGroup = 64;

// Turns the maximal stretches [i, j) of `from` with a neighbour on each side (and, for
// needsEdge, at least one of them an edge) shorter than kShortRun into edge pixels.
void absorbShort(std::vector<Cover>& cover, Cover from, bool needsEdge) {
    const int n = static_cast<int>(cover.size());
    for (int i = 0; i < n;) {
        if (cover[static_cast<std::size_t>(i)] != from) { ++i; continue; }
        int j = i;
        while (j < n && cover[static_cast<std::size_t>(j)] == from) ++j;
        const bool inside = i > 0 && j < n;
        const bool besideEdge = (i > 0 && cover[static_cast<std::size_t>(i - 1)] == Cover::Edge) ||
                                (j < n && cover[static_cast<std::size_t>(j)] == Cover::Edge);
        if (j - i < kShortRun && (needsEdge ? besideEdge : inside))
            std::fill(cover.begin() + i, cover.begin() + j, Cover::Edge);
        i = j;
    }
}

} // namespace

std::optional<PackedSprite> PackedSprite::pack(const Bitmap& mask, const Bitmap& view) {
    if (mask.width() != view.width() || mask.height() != view.height()) return std::nullopt;
    PackedSprite sprite;
    sprite.m_pixels = Bitmap(mask.width(), mask.height());
    sprite.m_rowStart.push_back(0);
    sprite.m_groups = (mask.width() + kColumnGroup - 1) / kColumnGroup;
    std::vector<Cover> cover(static_cast<std::size_t>(mask.width()));
    for (int y = 0; y < mask.height(); ++y) {
        const Pixel* m = mask.row(y);
        const Pixel* v = view.row(y);
        Pixel* out = sprite.m_pixels.row(y);
        for (int x = 0; x < mask.width(); ++x) {
            const Pixel g = m[x] & 0xFF;
            if (m[x] != g * 0x010101u || (v[x] & ~kColourBits) != 0) return std::nullopt;
            out[x] = (g << 24) | v[x];
            cover[static_cast<std::size_t>(x)] = out[x] == 0xFF000000u ? Cover::Skip
                                                 : g == 0               ? Cover::Solid
                                                                        : Cover::Edge;
        }
        absorbShort(cover, Cover::Skip, false);
        absorbShort(cover, Cover::Solid, true);
        for (int x = 0; x < mask.width();) {
            const Cover c = cover[static_cast<std::size_t>(x)];
            int end = x + 1;
            while (end < mask.width() && cover[static_cast<std::size_t>(end)] == c) ++end;
            if (c != Cover::Skip) sprite.m_runs.push_back({x, end, c == Cover::Solid});
            x = end;
        }
        const std::size_t start = sprite.m_rowStart.back();
        std::size_t first = start;
        for (int group = 0; group < sprite.m_groups; ++group) {
            while (first < sprite.m_runs.size() && sprite.m_runs[first].end <= group * kColumnGroup)
                ++first;
            sprite.m_firstRun.push_back(static_cast<std::uint32_t>(first - start));
        }
        sprite.m_rowStart.push_back(sprite.m_runs.size());
    }
    return sprite;
}

std::span<const PackedSprite::Run> PackedSprite::runs(int y, int from, int to) const {
    const auto row = runs(y);
    if (from >= to || from >= width() || to <= 0) return {};
    const int group = std::max(0, from) / kColumnGroup;
    std::size_t first = m_firstRun[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_groups) +
                                   static_cast<std::size_t>(group)];
    while (first < row.size() && row[first].end <= from) ++first;
    std::size_t last = first;
    while (last < row.size() && row[last].begin < to) ++last;
    return row.subspan(first, last - first);
}

void maskedBlt(Bitmap& dst, int x, int y, int w, int h, const PackedSprite& sprite, int sx, int sy) {
    maskedBlt(dst.view(), x, y, w, h, sprite, sx, sy);
}

void maskedBlt(BitmapView dst, int x, int y, int w, int h, const PackedSprite& sprite, int sx,
               int sy) {
    const Bitmap& packed = sprite.pixels();
    const BlitRect r = clipBlit(dst.width(), dst.height(), x, y, w, h, packed.width(),
                                packed.height(), sx, sy);
    if (r.empty()) return;
    const int left = r.sx;
    const int right = r.sx + r.w;
    using Run = PackedSprite::Run;
    const auto runsWithin = [&](int row) { return sprite.runs(row, left, right); };
    // A source column x lands on destination column x + shift.
    const int shift = r.dx - left;
    // As in forEachRow, rows past the rectangle are fetched while both bitmaps have them,
    // but only from the first to the last pixel drawn in each. Each row's runs are found
    // when it is fetched and kept until it is drawn.
    const bool narrow = r.w <= kNarrowRow;
    const int aheadRows =
        narrow ? std::min(dst.height() - r.dy, packed.height() - r.sy) - kRowsAhead : 0;
    constexpr int kKept = 8;
    static_assert(kKept > kRowsAhead && (kKept & (kKept - 1)) == 0);
    std::span<const Run> kept[kKept];
    for (int j = 0; j < std::min(r.h, kRowsAhead); ++j) kept[j] = runsWithin(r.sy + j);
    for (int j = 0; j < r.h; ++j) {
        const int next = j + kRowsAhead;
        if (next < r.h || j < aheadRows) {
            const auto runs = runsWithin(r.sy + next);
            if (next < r.h) kept[next % kKept] = runs;
            if (j < aheadRows && !runs.empty()) {
                const int from = std::max(left, static_cast<int>(runs.front().begin));
                const int to = std::min(right, static_cast<int>(runs.back().end));
                prefetchRow(pixelAt(dst, from + shift, r.dy + next), to - from);
                prefetchRow(pixelAt(packed, from, r.sy + next), to - from);
            }
        }
        const Pixel* c = packed.row(r.sy + j);
        for (const Run& run : kept[j % kKept]) {
            const int from = std::max(left, static_cast<int>(run.begin));
            const int to = std::min(right, static_cast<int>(run.end));
            Pixel* d = pixelAt(dst, from + shift, r.dy + j);
            if (run.solid) copyRun(d, c + from, to - from);
            else edgeRun(d, c + from, to - from);
        }
    }
}

} // namespace jk::core
