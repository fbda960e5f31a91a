#pragma once
// Where the full-screen saver goes on a screen of several monitors. One window over
// all of them: the scene is one picture with one frame and one input target, so one
// window that covers the monitors' bounds shows it everywhere at the cost of one scene.

#include "platform/core/Rect.h"

#include <optional>
#include <vector>

namespace jk::ui {

/// The smallest rectangle holding every monitor of non-zero size; empty for none.
core::Rect coveringBounds(const std::vector<core::Rect>& monitors);

/// The monitor a dialog goes on: the one holding the pointer, else the first (the
/// primary); empty for none.
core::Rect dialogMonitor(const std::vector<core::Rect>& monitors, std::optional<core::Point> pointer);

/// The pixel size a screen of that height shows its pictures at: one for every
/// thousand rows, at least 1 (the art is drawn for screens of about 1000 rows).
int defaultPixelScale(int height);

/// A width × height window centred in area (its top-left corner).
core::Rect centredIn(const core::Rect& area, int width, int height);

} // namespace jk::ui
