// Brick play: the left button picks up a brick, the pointer carries its
// outline, and the release drops it, snapped to 4 pixels, on top of the others.
#include "scenery/BrickPlay.h"

#include "scene/SaverWindow.h"
#include "scenery/PropDrawing.h"
#include "scenery/SceneBackdrop.h"

#include <algorithm>

namespace jk::scenery {

namespace {

constexpr std::int16_t to16(std::int32_t value) { return static_cast<std::int16_t>(value); }

int lastRecord(const scene::SceneState& s) {
    return std::min<int>(s.PropCount, scene::kPropRecords - 1);
}

// Snaps to a multiple of 4 with division truncating toward zero, so -8 lands at -4.
std::int16_t snap(std::int32_t value) { return to16(((value + 2) / 4) * 4); }

} // namespace

std::int16_t subFindBrick(const scene::SceneState& s, std::int16_t px, std::int16_t py) {
    // The same 44 × 44 box for every kind; the last record drawn is the one on top.
    std::int16_t found = -1;
    for (int i = 0; i <= lastRecord(s); ++i) {
        const int dx = px - s.PropX[i];
        const int dy = py - s.PropY[i];
        if (dx > 0 && dx < 45 && dy > 0 && dy < 45) found = static_cast<std::int16_t>(i);
    }
    return found;
}

void brickPick(scene::SaverWindow& window, std::int16_t x, std::int16_t y) {
    scene::SceneState& s = window.state();
    window.setCursor(scene::kCursorGrab);
    const std::int16_t c = subFindBrick(s, x, y);
    if (c < 0) return;

    s.MouseOriginX = x;
    s.MouseOriginY = y;
    s.DragOffsetX = to16(s.PropX[c] - x);
    s.DragOffsetY = to16(s.PropY[c] - y);
    // The outline is mask 0, 1 or 2; the cone's is one row shorter than its picture,
    // as it always was, and every kind that is not a cone or an arch gets the cube's.
    const std::int16_t kind = s.PropKind[c];
    const std::int16_t width = kind == 0 ? 35 : kind == 1 ? 66 : 50;
    const std::int16_t height = kind == 0 ? 40 : kind == 1 ? 44 : 48;
    const std::int32_t tag = kind == 0 ? 0 : kind == 1 ? 1 : 2;
    s.shpOutline = {s.PropX[c], s.PropY[c], width, height, tag};
}

void brickCarry(scene::SaverWindow& window, std::int16_t x, std::int16_t y) {
    scene::SceneState& s = window.state();
    // Done on every move; the outline only shows while a brick is held.
    s.shpOutline.Left = to16(x + s.DragOffsetX);
    s.shpOutline.Top = to16(y + s.DragOffsetY);
}

void brickDrop(scene::SaverWindow& window, std::int16_t x, std::int16_t y) {
    scene::SceneState& s = window.state();
    window.setCursor(scene::kCursorHand);
    // Nothing is held after a press that picked nothing, or once a scene change
    // cancelled the hold: such a release moves nothing.
    if (s.shpOutline.Tag == -1) return;
    s.shpOutline.Tag = -1;
    const std::int16_t c = subFindBrick(s, s.MouseOriginX, s.MouseOriginY);
    if (c < 0) return;

    s.PropX[c] = snap(x - s.MouseOriginX + s.PropX[c]);
    s.PropY[c] = snap(y - s.MouseOriginY + s.PropY[c]);

    // The dropped brick goes to the end of the table, so it is drawn last, on top.
    const int last = lastRecord(s);
    const std::int16_t px = s.PropX[c], py = s.PropY[c], kind = s.PropKind[c], mark = s.PropMark[c];
    for (int i = c; i < last; ++i) {
        s.PropX[i] = s.PropX[i + 1];
        s.PropY[i] = s.PropY[i + 1];
        s.PropKind[i] = s.PropKind[i + 1];
        s.PropMark[i] = s.PropMark[i + 1];
    }
    s.PropX[last] = px;
    s.PropY[last] = py;
    s.PropKind[last] = kind;
    s.PropMark[last] = mark;

    subClearBackdrop(window);
    subDrawProps(window);
}

} // namespace jk::scenery
