#pragma once
// Where the full-screen saver goes on a screen of several monitors. One window over
// all of them: the scene is one picture with one frame and one input target, so one
// window that covers the monitors' bounds shows it everywhere at the cost of one scene.

#include "platform/ui/Host.h"

#include <vector>

namespace jk::ui {

/// The smallest rectangle holding every monitor of non-zero size; empty for none.
Rect coveringBounds(const std::vector<Rect>& monitors);

} // namespace jk::ui
