#pragma once
// Drawing the placed props into the backdrop through their masks, with the
// gravestone inscriptions, and the pointer's visibility that goes with brick play.

#include <cstdint>
#include <string_view>

namespace jk::scene {
class SaverWindow;
} // namespace jk::scene

namespace jk::scenery {

/// Draws props 0..PropCount into the backdrop and shows or hides the pointer.
void subDrawProps(scene::SaverWindow& window);
/// Writes one inscription line into the backdrop with its reference point at (x, y).
void subDrawInscription(scene::SaverWindow& window, std::int16_t x, std::int16_t y,
                        std::string_view text);

} // namespace jk::scenery
