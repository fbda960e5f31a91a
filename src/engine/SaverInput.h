#pragma once
// What the saver window's five input handlers decide: each returns true when the
// input ends the saver. During brick play the mouse belongs to the bricks.

#include <cstdint>

namespace jk::scene {
class SaverWindow;
} // namespace jk::scene

namespace jk::engine {

/// Other: the wheel and the side buttons, which end the saver as the right button does.
enum class MouseButton { Left, Middle, Right, Other };

/// Any key ends the saver, in brick play too.
[[nodiscard]] bool saverKeyDown(scene::SaverWindow& window);
/// A click ends the saver outside brick play.
[[nodiscard]] bool saverClick(scene::SaverWindow& window);
/// A press ends the saver, except the left button in brick play, which picks a brick.
[[nodiscard]] bool saverMouseDown(scene::SaverWindow& window, MouseButton button, std::int16_t x,
                                  std::int16_t y);
/// Outside brick play the wake-up test; in brick play the outline is carried.
[[nodiscard]] bool saverMouseMove(scene::SaverWindow& window, std::int16_t x, std::int16_t y);
/// A release never ends the saver; in brick play it drops the held brick.
[[nodiscard]] bool saverMouseUp(scene::SaverWindow& window, MouseButton button, std::int16_t x,
                                std::int16_t y);

} // namespace jk::engine
