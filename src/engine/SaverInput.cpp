#include "engine/SaverInput.h"

#include "scene/SaverWindow.h"
#include "scenery/BrickPlay.h"

#include <cstdlib>

namespace jk::engine {

using namespace scene;

namespace {

constexpr int kWakeUpDistance = 5;  ///< a move of more than this many pixels ends the saver

} // namespace

bool saverKeyDown(SaverWindow&) { return true; }

bool saverClick(SaverWindow& window) { return !window.state().BrickPlayMode; }

bool saverMouseDown(SaverWindow& window, MouseButton button, std::int16_t x, std::int16_t y) {
    if (!window.state().BrickPlayMode || button != MouseButton::Left) return true;
    scenery::brickPick(window, x, y);
    return false;
}

bool saverMouseMove(SaverWindow& window, std::int16_t x, std::int16_t y) {
    SceneState& s = window.state();
    if (s.BrickPlayMode) {
        scenery::brickCarry(window, x, y);
        return false;
    }
    // The first move only records where the pointer stands.
    if (s.FirstMouseMove) {
        s.MouseOriginX = x;
        s.MouseOriginY = y;
        s.FirstMouseMove = false;
    }
    return std::abs(x - s.MouseOriginX) > kWakeUpDistance ||
           std::abs(y - s.MouseOriginY) > kWakeUpDistance;
}

bool saverMouseUp(SaverWindow& window, MouseButton, std::int16_t x, std::int16_t y) {
    if (window.state().BrickPlayMode) {
        scenery::brickDrop(window, x, y);
        // A drop paints the backdrop again with the brick at its new place.
        requestWholeFrame(window.state());
    }
    return false;
}

} // namespace jk::engine
