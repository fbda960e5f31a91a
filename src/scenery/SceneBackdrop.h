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
void subPaintLines(engine::SaverWindow& window);
void subPaintGraveyard(engine::SaverWindow& window);
void subScatterProps(engine::SaverWindow& window);

} // namespace jk::scenery
