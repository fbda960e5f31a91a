// The brick scenes' layout: five stacks built brick by brick, each brick placed
// relative to the one below it, or the arrangement kept in the brick layout file.
#include "scenery/PropLayout.h"

#include "scene/SaverWindow.h"
#include "platform/core/Random.h"
#include "platform/kernel/Files.h"
#include "scenery/BrickFile.h"

#include <cstdint>

namespace jk::scenery {

namespace {

constexpr std::int16_t to16(std::int32_t value) { return static_cast<std::int16_t>(value); }

constexpr bool isCube(std::int16_t kind) { return kind >= 2 && kind <= 6; }

void buildStacks(scene::SaverWindow& window) {
    scene::SceneState& s = window.state();
    core::RandomSource& rnd = window.random();
    const int W = s.FrameBitmap.width();
    const int H = s.FrameBitmap.height();

    for (int stack = 0; stack <= 4; ++stack) {
        const int b = 10 * stack;
        s.PropKind[b] = to16(rnd.random(7));
        s.PropX[b] = to16(((W - 200) / 4) * stack + 150);
        s.PropY[b] = to16(rnd.random(H - 200) + 150);

        for (int j = b + 1; j <= b + 9; ++j) {
            s.PropKind[j] = to16(rnd.random(7));
            const std::int16_t below = s.PropKind[j - 1];
            if (below == 0) {  // on a cone: above it, shifted right
                s.PropX[j] = to16(s.PropX[j - 1] + 18);
                s.PropY[j] = to16(s.PropY[j - 1] - 35);
            } else if (below == 1) {  // beside an arch: to its left, a little lower
                s.PropX[j] = to16(s.PropX[j - 1] - 45);
                s.PropY[j] = to16(s.PropY[j - 1] + 3);
            } else if (isCube(below)) {
                if (rnd.random(2) == 0) {  // to its left
                    s.PropX[j] = to16(s.PropX[j - 1] - 35);
                    s.PropY[j] = to16(s.PropY[j - 1] + 3);
                } else {  // on top, or over the brick two back when that one stands further right
                    s.PropX[j] = s.PropX[j - 1];
                    s.PropY[j] = to16(s.PropY[j - 1] - 35);
                    if (j >= b + 2 && s.PropX[j - 2] > s.PropX[j - 1]) {
                        s.PropX[j] = s.PropX[j - 2];
                        s.PropY[j] = to16(s.PropY[j] - 3);
                    }
                }
            }
            if (s.PropKind[j] == 0) {
                s.PropX[j] = to16(s.PropX[j] + 3);
            } else if (s.PropKind[j] == 1) {
                s.PropX[j] = to16(s.PropX[j] - 14);
                s.PropY[j] = to16(s.PropY[j] + 5);
            }
        }
    }
}

} // namespace

void subPlaceBricks(scene::SaverWindow& window) {
    scene::SceneState& s = window.state();
    s.BrickPlayMode = s.BrickPlayAllowed;
    s.PropCount = 48;

    // The layout lives in the user's folder under one full, uncut name; a file too
    // short or unreadable gives the random stacks like a missing one.
    const std::filesystem::path file = window.brickFilePath();
    if (s.SaveBricks && kernel::fileExists(file) && readBrickFile(s, file)) return;
    buildStacks(window);
}

} // namespace jk::scenery
