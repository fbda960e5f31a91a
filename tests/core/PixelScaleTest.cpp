// Enlarging changed parts of a frame for a screen with s times its pixels, and reducing
// them for a daemon's preview: hand-checked cases, then the fast loops against the
// pixel-by-pixel references over named rectangles, and the shown pixels a changed
// rectangle reaches.

#include "platform/core/PixelScale.h"
#include "platform/core/Bitmap.h"

#include <gtest/gtest.h>

#include <vector>

namespace jk::core {
namespace {

// The rectangle is x, y, width and height in source pixels, and the factor follows it. Both
// destination rows are checked, as each source row has to be repeated downwards as well as each
// pixel sideways.
TEST(PixelScale, EachPixelBecomesASquare) {
    core::Bitmap src(2, 1);
    src.at(0, 0) = 0x112233;
    src.at(1, 0) = 0x445566;
    core::Bitmap dst(4, 2);
    enlarge(dst.view(), src, {0, 0, 2, 1}, 2);
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(dst.at(0, y), 0x112233u);
        EXPECT_EQ(dst.at(1, y), 0x112233u);
        EXPECT_EQ(dst.at(2, y), 0x445566u);
        EXPECT_EQ(dst.at(3, y), 0x445566u);
    }
}

TEST(PixelScale, TheLoopMatchesThePixelByPixelReference) {
    core::Bitmap src(13, 9);
    // Neighbouring columns and rows differ in colour, so a loop that reads one pixel too far or
    // repeats the wrong row gives a different picture.
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x) src.at(x, y) = static_cast<core::Pixel>(x * 0x010203 + y * 0x300000);
    struct Case {
        const char* name;
        core::Rect r;
        int s;
    };
    // Rectangles are in source pixels. The enlarged part lands at the destination's top left
    // corner, not at its scaled source position: {3, 2, 5, 4} tripled fills columns 0 to 14 and
    // rows 0 to 11.
    const std::vector<Case> cases{
        {"the whole frame doubled", {0, 0, 13, 9}, 2},
        {"the whole frame as it is", {0, 0, 13, 9}, 1},
        {"a part inside, tripled", {3, 2, 5, 4}, 3},
        {"one pixel at the far corner", {12, 8, 1, 1}, 4},
        {"one row", {0, 5, 13, 1}, 2},
        {"one column", {7, 0, 1, 9}, 3},
        {"a part at five times, past the scales unrolled", {1, 1, 11, 3}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Destinations wider than the enlarged part, as the window's pixels are; the
        // columns past it must stay as they were.
        core::Bitmap fast(c.r.w * c.s + 3, c.r.h * c.s), slow(c.r.w * c.s + 3, c.r.h * c.s);
        // Both start from the same background, so the comparison of whole bitmaps also covers the
        // pixels that neither call should write.
        fast.fill(0xABCDEF);
        slow.fill(0xABCDEF);
        enlarge(fast.view(), src, c.r, c.s);
        enlargeReference(slow.view(), src, c.r, c.s);
        EXPECT_EQ(fast, slow);
        // Comparing the two would miss an overrun that both share, so the first column past the
        // part is also checked against the background itself.
        EXPECT_EQ(fast.at(c.r.w * c.s, 0), 0xABCDEFu);
    }
}

// The red, green and blue means are taken separately, each rounded to the nearest value.
TEST(PixelScale, EachShownPixelIsTheRoundedMeanOfItsBox) {
    // 5 × 3 into 2 × 2: columns 0..1 and 2..4, rows 0 and 1..2, so the boxes hold 2, 3,
    // 4 and 6 pixels.
    core::Bitmap src(5, 3);
    // Each box tests one thing: ties in the rounding, full red that must not spill into another
    // channel, a mean over two rows, and a fraction that truncation would turn into 0x2A instead
    // of 0x2B.
    const core::Pixel rows[3][5] = {
        {0x000000, 0x010203, 0xFF0000, 0xFF0000, 0xFF0000},
        {0x100000, 0x100000, 0x0000FF, 0x000000, 0x000000},
        {0x300000, 0x300000, 0x000000, 0x000000, 0x000001},
    };
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) src.at(x, y) = rows[y][x];
    // The scene's width and height come first, then the shown width and height.
    const Reduction how{5, 3, 2, 2};
    core::Bitmap dst(2, 2);
    reduce(dst.view(), src, how, {0, 0, 2, 2});
    EXPECT_EQ(dst.at(0, 0), 0x010102u);  // 1 / 2, 2 / 2 and 3 / 2: halves round up
    EXPECT_EQ(dst.at(1, 0), 0xFF0000u);
    EXPECT_EQ(dst.at(0, 1), 0x200000u);  // (16 + 16 + 48 + 48) / 4
    EXPECT_EQ(dst.at(1, 1), 0x00002Bu);  // (255 + 1) / 6 = 42.67
}

TEST(PixelScale, TheReducingLoopMatchesTheBoxByBoxReference) {
    core::Bitmap src(37, 23);
    // The unsigned product wraps around, which is well defined, and the mask keeps 24 bits of
    // colour. The values are scattered, so a box with a wrong edge is unlikely to reach the same
    // mean by chance.
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x)
            src.at(x, y) = static_cast<core::Pixel>((x * 2654435761u + y * 40503u) & 0xFFFFFFu);
    struct Case {
        const char* name;
        Reduction how;
        // In shown pixels, not scene pixels: {9, 6, 1, 1} of a 10 × 7 picture averages scene
        // columns 33 to 36 and rows 19 to 22.
        core::Rect part;
    };
    // 37 columns into 9 give eight boxes 4 wide and a last one 5 wide, so the divisor changes
    // within a row. Reducing everything to one pixel adds up 851 values per channel, at most
    // 217005, which does not fit in 16 bits.
    const std::vector<Case> cases{
        {"the whole frame, uneven boxes", {37, 23, 9, 5}, {0, 0, 9, 5}},
        {"the whole frame as it is", {37, 23, 37, 23}, {0, 0, 37, 23}},
        {"a part inside", {37, 23, 10, 7}, {3, 2, 5, 4}},
        {"one pixel at the far corner", {37, 23, 10, 7}, {9, 6, 1, 1}},
        {"one row", {37, 23, 10, 7}, {0, 4, 10, 1}},
        {"one column", {37, 23, 10, 7}, {7, 0, 1, 7}},
        {"all of it into one pixel", {37, 23, 1, 1}, {0, 0, 1, 1}},
        {"part of the frame only: a window smaller than the bitmap", {30, 20, 7, 4}, {0, 0, 7, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Destinations wider than the part, as the window's pixels are; the columns past
        // it must stay as they were.
        core::Bitmap fast(c.part.w + 3, c.part.h), slow(c.part.w + 3, c.part.h);
        fast.fill(0xABCDEF);
        slow.fill(0xABCDEF);
        reduce(fast.view(), src, c.how, c.part);
        reduceReference(slow.view(), src, c.how, c.part);
        EXPECT_EQ(fast, slow);
        EXPECT_EQ(fast.at(c.part.w, 0), 0xABCDEFu);
    }
}

// With a factor as last argument, reduce reads the small source as if it were already enlarged,
// and must give what reducing the real enlargement gives. Boxes may cut through an enlarged pixel:
// tripled to 57 columns and shown in 13, the first box covers scene columns 0 to 3, so source
// column 0 counts three times and column 1 once.
TEST(PixelScale, AReductionFromAnEnlargedSourceIsTheReductionOfItsEnlargement) {
    core::Bitmap src(19, 11);
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x)
            src.at(x, y) = static_cast<core::Pixel>((x * 2654435761u + y * 40503u) & 0xFFFFFFu);
    struct Case {
        const char* name;
        int s;
        Reduction how;  // of the enlarged scene
        core::Rect part;
    };
    // The scene size in each reduction must be the source's 19 × 11 times the factor, for example
    // 57 × 33 when tripled.
    const std::vector<Case> cases{
        {"doubled, a little smaller", 2, {38, 22, 31, 18}, {0, 0, 31, 18}},
        {"doubled, a part inside", 2, {38, 22, 31, 18}, {5, 3, 9, 7}},
        {"tripled into uneven boxes", 3, {57, 33, 13, 8}, {0, 0, 13, 8}},
        {"tripled, one pixel at the far corner", 3, {57, 33, 13, 8}, {12, 7, 1, 1}},
        {"four times, as it is", 4, {76, 44, 76, 44}, {10, 10, 20, 9}},
        {"doubled, into one pixel", 2, {38, 22, 1, 1}, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::Bitmap enlarged(src.width() * c.s, src.height() * c.s);
        // Made with the reference, so a mistake in the fast enlarging loop cannot disturb this
        // test.
        enlargeReference(enlarged.view(), src, {0, 0, src.width(), src.height()}, c.s);
        core::Bitmap fast(c.part.w, c.part.h), slow(c.part.w, c.part.h), ofEnlarged(c.part.w, c.part.h);
        reduce(fast.view(), src, c.how, c.part, c.s);
        reduceReference(slow.view(), src, c.how, c.part, c.s);
        reduceReference(ofEnlarged.view(), enlarged, c.how, c.part);
        EXPECT_EQ(fast, slow);
        // Together with the line above this makes all three equal, and a failure tells whether the
        // fast loop or the treatment of the factor is at fault.
        EXPECT_EQ(slow, ofEnlarged);
    }
}

TEST(PixelScale, AChangedRectangleReachesTheShownPixelsItsBoxesMeetAndNoOthers) {
    // Every rectangle of a 13 × 9 scene, shown in 4 × 3, 5 × 4 and as it is.
    for (const Reduction how : {Reduction{13, 9, 4, 3}, Reduction{13, 9, 5, 4}, Reduction{13, 9, 13, 9}}) {
        const auto box = [&how](int i, int j) {
            // The division rounds down, and the end of one box is computed just as the start of
            // the next, so the boxes cover the scene without gap or overlap. 13 columns in 4 are
            // split at 0, 3, 6, 9 and 13.
            const int x0 = i * how.sceneWidth / how.shownWidth, x1 = (i + 1) * how.sceneWidth / how.shownWidth;
            const int y0 = j * how.sceneHeight / how.shownHeight, y1 = (j + 1) * how.sceneHeight / how.shownHeight;
            return core::Rect{x0, y0, x1 - x0, y1 - y0};
        };
        for (int x = 0; x < 13; ++x)
            for (int y = 0; y < 9; ++y)
                for (int w = 1; x + w <= 13; ++w)
                    for (int h = 1; y + h <= 9; ++h) {
                        const core::Rect r{x, y, w, h};
                        // Starts empty, so the first pixel joined to it has to come out unchanged.
                        // For scene columns 5 and 6 shown in 4, the boxes 3 to 5 and 6 to 8 are
                        // met, giving shown columns 1 and 2.
                        core::Rect met;
                        for (int i = 0; i < how.shownWidth; ++i)
                            for (int j = 0; j < how.shownHeight; ++j)
                                if (core::overlaps(box(i, j), r)) met = core::boundingBox(met, {i, j, 1, 1});
                        // Stops at the first mismatch, as there are 4095 rectangles for each
                        // reduction.
                        ASSERT_EQ(how.cover(r), met) << x << "," << y << " " << w << "x" << h;
                    }
    }
    // Outside the scene it reaches nothing past the shown frame.
    EXPECT_EQ((Reduction{13, 9, 4, 3}.cover({-5, -5, 30, 30})), (core::Rect{0, 0, 4, 3}));
    // A rectangle without width changes nothing, even though it lies inside the scene and has a
    // height.
    EXPECT_TRUE((Reduction{13, 9, 4, 3}.cover({2, 2, 0, 4})).empty());
}

} // namespace
} // namespace jk::core
