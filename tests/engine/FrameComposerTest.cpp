#include "engine/FrameComposer.h"

#include "platform/core/Bitmap.h"
#include "platform/core/Blit.h"

#include <gtest/gtest.h>

#include <vector>

namespace jk::engine {
namespace {

using core::Bitmap;
using core::Pixel;

Bitmap patterned(int w, int h, Pixel seed) {
    Bitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.at(x, y) = (seed * static_cast<Pixel>(x * 31 + y * 17 + 1) * 2654435761U) & 0xFFFFFFU;
    return b;
}

/// A mask with a diagonal shape: black where (x + y) mod 7 < 4, a grey edge, white elsewhere.
Bitmap shapeMask(int w, int h) {
    Bitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int k = (x + y) % 7;
            b.at(x, y) = k < 4 ? core::kBlack : k == 4 ? core::rgb(128, 128, 128) : core::kWhite;
        }
    return b;
}

// The banded composer against whole transfers one after the other, with sprites over
// band seams, past every edge of the frame and of their strips, overlapping each other.
struct Scene {
    Bitmap backdrop = patterned(640, 300, 7);
    Bitmap view = patterned(400, 125, 3);
    Bitmap mask = shapeMask(400, 125);
    Bitmap smallView = patterned(100, 60, 5);
    Bitmap brick = shapeMask(44, 30);
};

TEST(FrameComposer, BandsGiveTheSamePixelsAsWholeTransfers) {
    const Bitmap backdrop = patterned(640, 300, 7);
    const Bitmap view = patterned(400, 125, 3);
    const Bitmap mask = shapeMask(400, 125);
    const Bitmap smallView = patterned(100, 60, 5);  // a mask and view of different sizes
    const Bitmap brick = shapeMask(44, 30);
    const auto packed = core::PackedSprite::pack(mask, view);
    ASSERT_TRUE(packed.has_value());
    const std::vector<SpriteDraw> sprites{
        {&mask, &view, 10, 40, 80, 125, 0},     {&mask, &view, 50, 45, 80, 125, 80},
        {&mask, &view, -60, -70, 100, 135, 0},  {&mask, &view, 590, 230, 100, 135, 300},
        {&mask, &view, 300, 100, 90, 115, 350}, {&mask, &smallView, 200, 20, 80, 125, 10},
        {&mask, &view, 640, 10, 80, 125, 0},    {&mask, &view, 100, 299, 80, 125, 0},
        // Packed: drawn from the one packed picture, by the reference from the pair.
        {&mask, &view, 20, 60, 100, 135, 300, &*packed}, {&mask, &view, -30, 200, 80, 125, 80, &*packed},
    };
    for (const OutlineDraw& outline :
         {OutlineDraw{}, OutlineDraw{&brick, 40, 30, 44, 30}, OutlineDraw{&brick, 620, 285, 60, 40}}) {
        Bitmap banded(640, 300);
        Bitmap reference(640, 300);
        composeFrame(banded, backdrop, sprites, outline);
        composeFrameReference(reference, backdrop, sprites, outline);
        EXPECT_TRUE(banded == reference) << "outline at " << outline.x << ", " << outline.y;
        // Into window memory whose rows are longer than the frame's: the same pixels, and
        // the ends of the rows untouched.
        Bitmap window = patterned(660, 300, 11);
        const Bitmap before = window;
        composeFrame(core::BitmapView(window.data(), 640, 300, 660), backdrop, sprites, outline);
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 660; ++x)
                ASSERT_EQ(window.at(x, y), x < 640 ? reference.at(x, y) : before.at(x, y))
                    << "at " << x << ", " << y;
    }
}

// Composing only some rectangles: inside them exactly the whole composition, cut
// through sprites, a strip shorter than its rectangle and the outline; outside them
// the frame's own pixels.
TEST(FrameComposer, RectanglesGetTheWholeCompositionAndNothingElseChanges) {
    const Scene sc;
    const auto packed = core::PackedSprite::pack(sc.mask, sc.view);
    ASSERT_TRUE(packed.has_value());
    const std::vector<SpriteDraw> sprites{
        {&sc.mask, &sc.view, 10, 40, 80, 125, 0},
        {&sc.mask, &sc.view, 50, 45, 100, 135, 300, &*packed},  // 10 rows past its strip
        {&sc.mask, &sc.smallView, 200, 20, 80, 125, 10},
        {&sc.mask, &sc.view, -30, 200, 80, 125, 80, &*packed},
    };
    const OutlineDraw outline{&sc.brick, 60, 90, 44, 30};
    Bitmap reference(640, 300);
    composeFrameReference(reference, sc.backdrop, sprites, outline);

    struct Case {
        const char* name;
        std::vector<core::Rect> area;
    };
    const std::vector<Case> cases{
        {"nothing", {}},
        {"one pixel", {{55, 170, 1, 1}}},
        {"across sprites and the outline", {{30, 60, 50, 70}, {90, 95, 300, 8}}},
        {"the rows below a short strip", {{45, 170, 120, 12}}},
        {"past every edge", {{-20, -20, 60, 50}, {600, 280, 100, 100}, {-50, 250, 30, 30}}},
        {"the whole frame", {{0, 0, 640, 300}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bitmap before = patterned(640, 300, 13);
        Bitmap frame = before;
        composeFrame(frame.view(), sc.backdrop, sprites, outline, c.area);
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 640; ++x) {
                bool inside = false;
                for (const core::Rect& r : c.area)
                    inside = inside || (x >= r.x && y >= r.y && x < r.right() && y < r.bottom());
                ASSERT_EQ(frame.at(x, y), inside ? reference.at(x, y) : before.at(x, y))
                    << "at " << x << ", " << y;
            }
    }
}

} // namespace
} // namespace jk::engine
