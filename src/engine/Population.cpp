#include "engine/Population.h"

#include "scene/Arith16.h"
#include "scene/SaverWindow.h"
#include "platform/core/Random.h"

namespace jk::engine {

using namespace scene;

void subPopulateSkeletons(SaverWindow& window) {
    SceneState& s = window.state();
    core::RandomSource& rng = window.random();
    // MaxActors is limited here, where it meets the 51 slots, so that no value the
    // settings can hold reaches past the table or the collision bound.
    const std::int16_t maxActors = limitMaxActors(s.MaxActors);
    const std::int32_t width = s.FrameBitmap.width();
    const std::int32_t height = s.FrameBitmap.height();

    s.ActorCount = wrap16(rng.random(maxActors));
    s.ActorState.fill(0);

    for (int i = 0; i <= maxActors; ++i) {
        s.ActorDY[i] = wrap16(8 - rng.random(16));
        s.ActorFrame[i] = wrap16(rng.random(10));
        s.ActorStep[i] = wrap16(rng.random(2) + 1);
        const std::int16_t kind = s.SceneKind;
        const bool mixed = kind == 8 || kind == 9 || kind >= 23;
        const std::int16_t state =
            mixed ? wrap16(rng.random(21) + 1) : (kind >= 0 && kind <= kLastState ? kind : 0);
        s.ActorState[i] = state;
        // A screen not taller than the sprite leaves a range of zero or less: Random
        // gives 0 then, so the actor stands on row 0.
        const std::int32_t spriteHeight = state == 0 ? 0 : s.SpriteHeight[state];
        s.ActorY[i] = wrap16(rng.random(height - spriteHeight));

        switch (state) {
        case 1:
            s.ActorDX[i] = neg16(rng.random(12) + 2);
            s.ActorX[i] = wrap16(width);
            s.ActorDY[i] = wrap16(s.ActorDY[i] / 2);
            break;
        case 2:
            s.ActorDX[i] = wrap16(rng.random(12) + 2);
            s.ActorX[i] = -100;
            s.ActorDY[i] = wrap16(s.ActorDY[i] / 2);
            break;
        case 5:
        case 6:
        case 7:
            s.ActorDX[i] = wrap16(rng.random(8) + 8);
            s.ActorX[i] = wrap16(width);
            if (rng.random(3) == 2) s.ActorDX[i] = neg16(s.ActorDX[i]);
            break;
        default:
            // The other states keep the x and speed the previous scene left in the slot.
            break;
        }
    }
}

} // namespace jk::engine
