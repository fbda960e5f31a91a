#pragma once
// The brick scenes' layout: five stacks built brick by brick, or the saved arrangement.

namespace jk::scene {
class SaverWindow;
} // namespace jk::scene

namespace jk::scenery {

/// Fills prop records 0..49 with the bricks and sets BrickPlayMode from BrickPlayAllowed.
void subPlaceBricks(scene::SaverWindow& window);

} // namespace jk::scenery
