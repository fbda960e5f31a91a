#pragma once
// The brick scenes' layout: five stacks built brick by brick, or the saved arrangement.

namespace jk::engine {
class SaverWindow;
}

namespace jk::scenery {

/// Fills prop records 0..49 with the bricks and sets BrickPlayMode from BrickPlayAllowed.
void subPlaceBricks(engine::SaverWindow& window);

} // namespace jk::scenery
