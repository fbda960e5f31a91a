#pragma once
// Painting a scene's backdrop at each scene change: the scene table, the
// lined ground, the graveyard's fence and the scattered props.

namespace jk::engine {
class SaverWindow;
}

namespace jk::scenery {

/// Builds the new scene's backdrop: clears it, runs the scene's painter, draws the props.
void subPaintScene(engine::SaverWindow& window);
/// Fills the whole backdrop with black.
void subClearBackdrop(engine::SaverWindow& window);
/// The lined ground: yellow lines, nine white dashes, obstacles and random props (kinds 7..9).
void subPaintLines(engine::SaverWindow& window);
/// The graveyard: the picket fence, ten gravestones and their plants.
void subPaintGraveyard(engine::SaverWindow& window);
/// Eleven scattered props of kinds 15..17.
void subScatterProps(engine::SaverWindow& window);

} // namespace jk::scenery
