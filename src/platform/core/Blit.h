#pragma once
// Bit-block transfer between bitmaps with the raster operations the saver uses.

#include "platform/core/Bitmap.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace jk::core {

enum class RasterOp {
    SrcCopy,      ///< dest := src
    SrcAnd,       ///< dest := src AND dest
    SrcPaint,     ///< dest := src OR dest
    NotSrcErase,  ///< dest := NOT (src OR dest)
    Blackness,    ///< dest := black; the source is not read
};

/// A transfer rectangle after clipping: destination and source corners and the size.
struct BlitRect {
    int dx = 0, dy = 0, sx = 0, sy = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
};

/// Clips a transfer of w × h from (sx, sy) of a source of srcW × srcH to (dx, dy) of a
/// destination of dstW × dstH. The parts outside the destination, and the parts whose
/// source pixels lie outside the source, are cut away; the destination keeps its pixels
/// there. Pass srcW = srcH = INT_MAX-like large values for sourceless operations.
BlitRect clipBlit(int dstW, int dstH, int dx, int dy, int w, int h, int srcW, int srcH, int sx,
                  int sy);

/// BitBlt: transfers w × h pixels from src at (sx, sy) to dst at (x, y) with the raster op.
/// src may be null only for Blackness. Negative positions and oversized rectangles are fine.
void bitBlt(Bitmap& dst, int x, int y, int w, int h, const Bitmap* src, int sx, int sy,
            RasterOp op);

/// The same into pixels owned elsewhere (a window's memory).
void bitBlt(BitmapView dst, int x, int y, int w, int h, const Bitmap* src, int sx, int sy,
            RasterOp op);

/// The plain pixel-by-pixel loop the fast paths are tested against.
void bitBltReference(Bitmap& dst, int x, int y, int w, int h, const Bitmap* src, int sx, int sy,
                     RasterOp op);

/// Draws a picture through its mask in one pass: exactly bitBlt(mask, SrcAnd) followed by
/// bitBlt(view, SrcPaint) over the same rectangle for display-format pixels (top byte
/// clear). Pictures of different sizes take the two transfers.
void maskedBlt(Bitmap& dst, int x, int y, int w, int h, const Bitmap& mask, const Bitmap& view,
               int sx, int sy);
void maskedBlt(BitmapView dst, int x, int y, int w, int h, const Bitmap& mask, const Bitmap& view,
               int sx, int sy);

/// A picture and its mask packed into one bitmap, the view in the colour bits and the
/// mask's grey level in the top byte, so that drawing reads one picture instead of two.
/// Each row also keeps its runs: where the mask is black the view is copied without
/// reading the destination, elsewhere inside the shape the two are combined, and the
/// transparent pixels around the shape (mask white, view black) are not visited at all.
class PackedSprite {
public:
    /// Packs a mask and view of one size; nothing when a mask pixel is not a grey
    /// (red = green = blue) or a pixel has its top byte set.
    static std::optional<PackedSprite> pack(const Bitmap& mask, const Bitmap& view);
    int width() const { return m_pixels.width(); }
    int height() const { return m_pixels.height(); }
    const Bitmap& pixels() const { return m_pixels; }

    /// The columns [begin, end) of a row that are drawn; solid runs are copied.
    struct Run {
        std::int32_t begin = 0;
        std::int32_t end = 0;
        bool solid = false;
    };
    /// The runs of row y, left to right, none of them empty and no two overlapping.
    std::span<const Run> runs(int y) const {
        const auto at = static_cast<std::size_t>(y);
        return {m_runs.data() + m_rowStart[at], m_runs.data() + m_rowStart[at + 1]};
    }
    /// Those of them that meet the columns [from, to), found without walking from the
    /// row's start (a strip holds many frames side by side).
    std::span<const Run> runs(int y, int from, int to) const;

private:
    Bitmap m_pixels;
    std::vector<Run> m_runs;
    std::vector<std::size_t> m_rowStart;  ///< height + 1 offsets into m_runs
    /// Per row, for every 64 columns from column 0: the first of the row's runs that
    /// ends past the first of those columns, counted from the row's first run.
    std::vector<std::uint32_t> m_firstRun;
    int m_groups = 0;  ///< groups of 64 columns per row in m_firstRun
};

/// Exactly maskedBlt with the mask and view the sprite was packed from.
void maskedBlt(Bitmap& dst, int x, int y, int w, int h, const PackedSprite& sprite, int sx, int sy);
void maskedBlt(BitmapView dst, int x, int y, int w, int h, const PackedSprite& sprite, int sx,
               int sy);

} // namespace jk::core
