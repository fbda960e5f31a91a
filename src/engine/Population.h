#pragma once
// Creating the actors of a new scene: states, start positions, speeds and phases.

#include <cstdint>

namespace jk::scene {
class SaverWindow;
} // namespace jk::scene

namespace jk::engine {

inline constexpr std::int16_t kMaxActorsLimit = 50;  ///< the highest actor slot

/// MaxActors as the saver uses it: a hand-edited value outside 0..50 is limited to 0..50.
constexpr std::int16_t limitMaxActors(std::int32_t value) {
    return static_cast<std::int16_t>(value < 0 ? 0 : value > kMaxActorsLimit ? kMaxActorsLimit : value);
}

/// Empties the actor table, fills slots 0..MaxActors for SceneKind and draws ActorCount.
void subPopulateSkeletons(scene::SaverWindow& window);

} // namespace jk::engine
