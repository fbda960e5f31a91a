#include "engine/FrameComposer.h"

#include "platform/core/Bitmap.h"
#include "platform/core/Blit.h"

#include <algorithm>

namespace jk::engine {

namespace {

// About 128 KiB of frame per band: it stays in the core's own cache while the
// sprites over it are drawn.
constexpr int kBandBytes = 128 * 1024;

/// Draws a sprite through its mask into a part of the frame whose top-left corner is
/// at (left, top) of the frame; clipping to the part gives exactly the pixels that the
/// whole transfer gives there.
void drawSprite(core::BitmapView part, int left, int top, const SpriteDraw& d) {
    if (!core::overlaps({left, top, part.width(), part.height()}, {d.x, d.y, d.w, d.h})) return;
    const int x = d.x - left, y = d.y - top;
    if (d.packed != nullptr) {
        // One picture read instead of two: the same pixels as the pair it came from.
        core::maskedBlt(part, x, y, d.w, d.h, *d.packed, d.sx, 0);
    } else if (d.mask->width() == d.view->width() && d.mask->height() == d.view->height()) {
        // Exactly SRCAND of the mask followed by SRCPAINT of the view, in one pass.
        core::maskedBlt(part, x, y, d.w, d.h, *d.mask, *d.view, d.sx, 0);
    } else {
        core::bitBlt(part, x, y, d.w, d.h, d.mask, d.sx, 0, core::RasterOp::SrcAnd);
        core::bitBlt(part, x, y, d.w, d.h, d.view, d.sx, 0, core::RasterOp::SrcPaint);
    }
}

void drawOutline(core::BitmapView part, int left, int top, const OutlineDraw& o) {
    if (o.mask == nullptr) return;
    if (!core::overlaps({left, top, part.width(), part.height()}, {o.x, o.y, o.w, o.h})) return;
    core::bitBlt(part, o.x - left, o.y - top, o.w, o.h, o.mask, 0, 0, core::RasterOp::NotSrcErase);
}

/// The whole composition inside one rectangle of the frame, which lies inside it.
void composePart(core::BitmapView frame, const core::Bitmap& backdrop,
                 std::span<const SpriteDraw> sprites, const OutlineDraw& outline,
                 const core::Rect& r) {
    core::BitmapView part(frame.row(r.y) + r.x, r.w, r.h, frame.stride());
    core::bitBlt(part, 0, 0, r.w, r.h, &backdrop, r.x, r.y, core::RasterOp::SrcCopy);
    for (const SpriteDraw& d : sprites) drawSprite(part, r.x, r.y, d);
    drawOutline(part, r.x, r.y, outline);
}

} // namespace

void composeFrame(core::Bitmap& frame, const core::Bitmap& backdrop,
                  std::span<const SpriteDraw> sprites, const OutlineDraw& outline) {
    composeFrame(frame.view(), backdrop, sprites, outline);
}

void composeFrame(core::BitmapView frame, const core::Bitmap& backdrop,
                  std::span<const SpriteDraw> sprites, const OutlineDraw& outline) {
    const core::Rect whole{0, 0, frame.width(), frame.height()};
    composeFrame(frame, backdrop, sprites, outline, std::span(&whole, 1));
}

void composeFrame(core::BitmapView frame, const core::Bitmap& backdrop,
                  std::span<const SpriteDraw> sprites, const OutlineDraw& outline,
                  std::span<const core::Rect> area) {
    const core::Rect bounds{0, 0, frame.width(), frame.height()};
    for (const core::Rect& wanted : area) {
        const core::Rect r = core::intersection(wanted, bounds);
        if (r.empty()) continue;
        const int band = std::max(8, kBandBytes / std::max(1, r.w * 4));
        for (int top = r.y; top < r.bottom(); top += band)
            composePart(frame, backdrop, sprites, outline,
                        {r.x, top, r.w, std::min(r.bottom(), top + band) - top});
    }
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
