#pragma once
// Brick play: the mouse picks up a brick, carries its outline and drops it on top.

#include <cstdint>

namespace jk::scene {
class SaverWindow;
struct SceneState;
} // namespace jk::scene

namespace jk::scenery {

/// The index of the prop whose 44 × 44 pick box holds the point, the last drawn winning; -1 if none.
std::int16_t subFindBrick(const scene::SceneState& s, std::int16_t px, std::int16_t py);
/// Left button pressed during brick play.
void brickPick(scene::SaverWindow& window, std::int16_t x, std::int16_t y);
/// Pointer moved during brick play.
void brickCarry(scene::SaverWindow& window, std::int16_t x, std::int16_t y);
/// Any button released during brick play.
void brickDrop(scene::SaverWindow& window, std::int16_t x, std::int16_t y);

} // namespace jk::scenery
