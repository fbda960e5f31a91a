#include "scene/SceneState.h"

namespace jk::scene {

namespace {

struct SpriteRow {
    std::int16_t width, height, lastFrame;
};

// States 1..22: frame size in pixels and the index of the last frame.
constexpr std::array<SpriteRow, kLastState> kSpriteTable{{
    {80, 125, 15},  {80, 125, 15},  {70, 130, 15},  {70, 130, 15},  {90, 115, 18},
    {90, 115, 18},  {100, 80, 9},   {100, 135, 16}, {100, 135, 16}, {132, 94, 13},
    {116, 114, 12}, {100, 120, 13}, {110, 112, 14}, {100, 143, 14}, {160, 112, 20},
    {50, 127, 16},  {114, 90, 14},  {60, 142, 14},  {110, 64, 14},  {102, 128, 17},
    {106, 132, 17}, {78, 40, 8},
}};

} // namespace

void storeSpriteTable(SceneState& s) {
    for (int state = 1; state <= kLastState; ++state) {
        const SpriteRow& row = kSpriteTable[static_cast<std::size_t>(state - 1)];
        s.SpriteWidth[state] = row.width;
        s.SpriteHeight[state] = row.height;
        s.SpriteLastFrame[state] = row.lastFrame;
    }
}

} // namespace jk::scene
