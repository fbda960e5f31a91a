#pragma once
// The program's pictures, drawn by tools/artgen at build time and embedded in
// the binary as PNG bytes, found by name.
//
// Names: the saver window's components as they stand (imgView1, imgMask1,
// imgLogo0, imgLogoMask2 …); the setup dialog's tiles as "tile." followed by the
// tile's component name (tile.imgBounce …); the button pictures button.about,
// button.cancel, button.ok; the icon MAINICON with MAINICON.mask; the message
// box's stop sign STOPICON with STOPICON.mask; the cursors
// POINT, HAND, GRAB, each with a ".mask" picture (black where the cursor is
// opaque, white where it is transparent, as for sprites).

#include <cstdint>
#include <span>
#include <string_view>

namespace jk::assets {

struct Asset {
    std::string_view name;
    std::span<const std::uint8_t> png;
};

/// The PNG bytes of the picture of that name; an empty span when there is none.
std::span<const std::uint8_t> find(std::string_view name);

/// Every embedded picture, in name order.
std::span<const Asset> all();

struct HotSpot {
    int x = 0;
    int y = 0;
};

/// The hot spot of a cursor: POINT (7, 2), HAND (8, 8), GRAB (9, 9); (0, 0) for any other name.
HotSpot cursorHotSpot(std::string_view name);

} // namespace jk::assets
