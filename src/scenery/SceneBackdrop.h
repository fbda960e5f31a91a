#pragma once
// Painting a scene's backdrop at each scene change: the scene table, the
// lined ground, the graveyard's fence and the scattered props.

namespace jk::scene {
class SaverWindow;
} // namespace jk::scene

namespace jk::scenery {

/// Builds the new scene's backdrop: clears it, runs the scene's painter, draws the props.
void subPaintScene(scene::SaverWindow& window);
/// Fills the whole backdrop with black.
void subClearBackdrop(scene::SaverWindow& window);
/// The lined ground: yellow lines, nine white dashes, obstacles and random props (kinds 7..9).
void subPaintLines(scene::SaverWindow& window);
/// The graveyard: the picket fence, ten gravestones and their plants.
void subPaintGraveyard(scene::SaverWindow& window);
/// Eleven scattered props of kinds 15..17.
void subScatterProps(scene::SaverWindow& window);

} // namespace jk::scenery
