#include "engine/FrameComposer.h"

#include "platform/core/Bitmap.h"
#include "platform/core/Blit.h"

#include <algorithm>

namespace jk::engine {

namespace {

// About 128 KiB of frame per band: it stays in the core's own cache while the
// sprites over it are drawn.
constexpr int kBandBytes = 128 * 1024;

/// Draws the rows [top, bottom) of a sprite's rectangle through its mask.
void drawSpriteRows(core::BitmapView frame, const SpriteDraw& d, int top, int bottom) {
    const int from = std::max(top, d.y);
    const int to = std::min(bottom, d.y + d.h);
    if (from >= to) return;
    const int sy = from - d.y;
    if (d.packed != nullptr) {
        // One picture read instead of two: the same pixels as the pair it came from.
        core::maskedBlt(frame, d.x, from, d.w, to - from, *d.packed, d.sx, sy);
    } else if (d.mask->width() == d.view->width() && d.mask->height() == d.view->height()) {
        // Exactly SRCAND of the mask followed by SRCPAINT of the view, in one pass.
        core::maskedBlt(frame, d.x, from, d.w, to - from, *d.mask, *d.view, d.sx, sy);
    } else {
        core::bitBlt(frame, d.x, from, d.w, to - from, d.mask, d.sx, sy, core::RasterOp::SrcAnd);
        core::bitBlt(frame, d.x, from, d.w, to - from, d.view, d.sx, sy, core::RasterOp::SrcPaint);
    }
}

void drawOutlineRows(core::BitmapView frame, const OutlineDraw& o, int top, int bottom) {
    if (o.mask == nullptr) return;
    const int from = std::max(top, o.y);
    const int to = std::min(bottom, o.y + o.h);
    if (from >= to) return;
    core::bitBlt(frame, o.x, from, o.w, to - from, o.mask, 0, from - o.y,
                 core::RasterOp::NotSrcErase);
}

void composeRows(core::BitmapView frame, const core::Bitmap& backdrop,
                 std::span<const SpriteDraw> sprites, const OutlineDraw& outline, int top,
                 int bottom) {
    core::bitBlt(frame, 0, top, frame.width(), bottom - top, &backdrop, 0, top,
                 core::RasterOp::SrcCopy);
    for (const SpriteDraw& d : sprites) drawSpriteRows(frame, d, top, bottom);
    drawOutlineRows(frame, outline, top, bottom);
}

} // namespace

void composeFrame(core::Bitmap& frame, const core::Bitmap& backdrop,
                  std::span<const SpriteDraw> sprites, const OutlineDraw& outline) {
    composeFrame(frame.view(), backdrop, sprites, outline);
}

void composeFrame(core::BitmapView frame, const core::Bitmap& backdrop,
                  std::span<const SpriteDraw> sprites, const OutlineDraw& outline) {
    const int height = frame.height();
    const int band = std::max(8, kBandBytes / std::max(1, frame.width() * 4));
    for (int top = 0; top < height; top += band)
        composeRows(frame, backdrop, sprites, outline, top, std::min(height, top + band));
}

void composeFrameReference(core::Bitmap& frame, const core::Bitmap& backdrop,
                           std::span<const SpriteDraw> sprites, const OutlineDraw& outline) {
    core::bitBlt(frame, 0, 0, frame.width(), frame.height(), &backdrop, 0, 0,
                 core::RasterOp::SrcCopy);
    for (const SpriteDraw& d : sprites) {
        core::bitBlt(frame, d.x, d.y, d.w, d.h, d.mask, d.sx, 0, core::RasterOp::SrcAnd);
        core::bitBlt(frame, d.x, d.y, d.w, d.h, d.view, d.sx, 0, core::RasterOp::SrcPaint);
    }
    if (outline.mask != nullptr)
        core::bitBlt(frame, outline.x, outline.y, outline.w, outline.h, outline.mask, 0, 0,
                     core::RasterOp::NotSrcErase);
}

} // namespace jk::engine
