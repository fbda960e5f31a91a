/*
 * Looks embedded art up by name and decodes the PNG bytes anew on each call; the tile and pointer
 * functions build on that lookup, each with its own answer to a missing picture.
 */
#include "shell/EmbeddedArt.h"

#include "Assets.h"
#include "platform/core/Png.h"
#include "platform/ui/Application.h"
#include "platform/ui/Cursor.h"

#include <string>

namespace jk::shell {

namespace {
constexpr int kTileSize = 48;
}

std::optional<core::Bitmap> embeddedPicture(std::string_view name) {
    const auto bytes = assets::find(name);
    if (bytes.empty()) return std::nullopt;
    return core::loadPng(bytes);
}

core::Bitmap tilePicture(std::string_view tileName) {
    std::optional<core::Bitmap> picture = embeddedPicture("tile." + std::string(tileName));
    // A picture of another size, say 32 × 48, also gives way to the black square, so the result is
    // 48 × 48 in every case.
    if (picture && picture->width() == kTileSize && picture->height() == kTileSize)
        return std::move(*picture);
    core::Bitmap black(kTileSize, kTileSize);
    black.fill(core::kBlack);
    return black;
}

void registerPointingHand(ui::Application& app, int number) {
    const auto image = embeddedPicture("POINT");
    const auto mask = embeddedPicture("POINT.mask");
    // Image and mask only work as a pair: one without the other registers nothing.
    if (!image || !mask) return;
    const assets::HotSpot hot = assets::cursorHotSpot("POINT");
    app.registerCursor(number, ui::Cursor::fromPictures(*image, *mask, hot.x, hot.y));
}

} // namespace jk::shell
