/*
 * Moves one index of the scene's parallel actor arrays into a single value and back, so that a
 * test can set up or check an actor in one statement. The writer and the reader cover the same
 * fields.
 */
#pragma once
// One actor slot's seven values, to place and compare actors in tests.

#include "scene/SceneState.h"

#include <cstdint>
#include <ostream>

namespace jk::test {

struct ActorSlot {
    std::int16_t state = 0;
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::int16_t dx = 0;
    std::int16_t dy = 0;
    std::int16_t frame = 0;
    std::int16_t step = 1;
    friend bool operator==(const ActorSlot&, const ActorSlot&) = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ActorSlot.
inline void PrintTo(const ActorSlot& a, std::ostream* os) {
    *os << "{state " << a.state << ", x " << a.x << ", y " << a.y << ", dx " << a.dx << ", dy "
        << a.dy << ", frame " << a.frame << ", step " << a.step << "}";
}

inline void placeActor(scene::SceneState& s, int slot, const ActorSlot& a) {
    s.ActorState[slot] = a.state;
    s.ActorX[slot] = a.x;
    s.ActorY[slot] = a.y;
    s.ActorDX[slot] = a.dx;
    s.ActorDY[slot] = a.dy;
    s.ActorFrame[slot] = a.frame;
    s.ActorStep[slot] = a.step;
}

inline ActorSlot actorAt(const scene::SceneState& s, int slot) {
    // The values are matched by position and share one type, so their order must follow the member
    // declarations.
    return {s.ActorState[slot], s.ActorX[slot],     s.ActorY[slot],   s.ActorDX[slot],
            s.ActorDY[slot],    s.ActorFrame[slot], s.ActorStep[slot]};
}

} // namespace jk::test
