#pragma once
// Composing one frame: the backdrop, then every actor's sprite through its mask
// in slot order, then the outline of a held brick. The fast composer works in
// bands of rows so that each band is still in the cache while the sprites over it
// are drawn; the result is the same as the plain sequence of whole transfers. It can
// also compose only some rectangles of a frame that keeps the rest from before.

#include "platform/core/Rect.h"

#include <span>

namespace jk::core {
class Bitmap;
class BitmapView;
class PackedSprite;
}

namespace jk::engine {

/// One actor's transfer: the frame rectangle at (x, y) of w × h from strip column sx.
struct SpriteDraw {
    const core::Bitmap* mask = nullptr;
    const core::Bitmap* view = nullptr;
    int x = 0, y = 0, w = 0, h = 0, sx = 0;
    const core::PackedSprite* packed = nullptr;  ///< the same pair packed, or null
};

/// The held brick's outline: its mask at (0, 0) into the rectangle, NOTSRCERASE.
struct OutlineDraw {
    const core::Bitmap* mask = nullptr;  ///< null: no outline
    int x = 0, y = 0, w = 0, h = 0;
};

/// Backdrop copy, sprites in order, outline: banded, exactly as composeFrameReference.
void composeFrame(core::Bitmap& frame, const core::Bitmap& backdrop,
                  std::span<const SpriteDraw> sprites, const OutlineDraw& outline);
/// The same into pixels owned elsewhere, such as the window's own.
void composeFrame(core::BitmapView frame, const core::Bitmap& backdrop,
                  std::span<const SpriteDraw> sprites, const OutlineDraw& outline);
/// The same, but only inside the rectangles (no two overlapping): there the frame gets
/// exactly the whole composition's pixels, everywhere else it keeps its own.
void composeFrame(core::BitmapView frame, const core::Bitmap& backdrop,
                  std::span<const SpriteDraw> sprites, const OutlineDraw& outline,
                  std::span<const core::Rect> area);
/// The same as one whole transfer after the other.
void composeFrameReference(core::Bitmap& frame, const core::Bitmap& backdrop,
                           std::span<const SpriteDraw> sprites, const OutlineDraw& outline);

} // namespace jk::engine
