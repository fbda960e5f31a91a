// Placeholders until the scenery is filled in: a black backdrop, no props.
#include "engine/SaverWindow.h"
#include "scenery/BrickFile.h"
#include "scenery/BrickPlay.h"
#include "scenery/PropDrawing.h"
#include "scenery/PropLayout.h"
#include "scenery/SceneBackdrop.h"

namespace jk::scenery {

// Ignores SceneKind, so each scene gets the same black backdrop, while PropCount and the prop
// records keep what they held.
void subPaintScene(engine::SaverWindow& window) {
    subClearBackdrop(window);
    window.state().BrickPlayMode = false;
}
void subClearBackdrop(engine::SaverWindow& window) {
    // Overwrites the whole bitmap, so anything to be seen must be drawn after this call.
    window.state().BackdropBitmap.fill(core::kBlack);
}
void subPaintLines(engine::SaverWindow&) {}
void subPaintGraveyard(engine::SaverWindow&) {}
void subScatterProps(engine::SaverWindow&) {}
void subPlaceBricks(engine::SaverWindow&) {}
// Takes no random draws and leaves the pointer's visibility as it was.
void subDrawProps(engine::SaverWindow&) {}
void subDrawInscription(engine::SaverWindow&, std::int16_t, std::int16_t, std::string_view) {}
// Reports no hit for any point; -1 is not a valid record index, so test the sign before indexing.
std::int16_t subFindBrick(const engine::SceneState&, std::int16_t, std::int16_t) { return -1; }
void brickPick(engine::SaverWindow&, std::int16_t, std::int16_t) {}
void brickCarry(engine::SaverWindow&, std::int16_t, std::int16_t) {}
void brickDrop(engine::SaverWindow&, std::int16_t, std::int16_t) {}
void subReadBrickFile(engine::SaverWindow&) {}
// Touches no file, so a layout already on disk stays as it is.
void subWriteBrickFile(engine::SaverWindow&) {}

} // namespace jk::scenery
