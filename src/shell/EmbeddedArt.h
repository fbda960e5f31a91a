#pragma once
// The dialogs' pictures from the embedded art: tiles, button glyphs, the icon and
// the pointing hand.

#include "platform/core/Bitmap.h"

#include <optional>
#include <string_view>

namespace jk::ui {
class Application;
}

namespace jk::shell {

/// The embedded picture of that name, or nullopt when the art does not carry it.
std::optional<core::Bitmap> embeddedPicture(std::string_view name);

/// A scene tile's 48 × 48 picture ("tile." and the tile's name); black when missing,
/// so that its frame is still drawn.
core::Bitmap tilePicture(std::string_view tileName);

/// Registers the POINT pointer under a number; without its pictures the number
/// stays unregistered and shows the arrow.
void registerPointingHand(ui::Application& app, int number);

} // namespace jk::shell
