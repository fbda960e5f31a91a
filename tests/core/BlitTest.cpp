/*
 * Draws small pictures through bitBlt and maskedBlt and compares the result with literal pixels or
 * with bitBltReference, the plain loop that serves as the yardstick. The reference loop is itself
 * held to hand-worked pixels in the raster op test, so agreement with it elsewhere carries
 * meaning. Sprites are checked against two reference passes, the mask with SrcAnd and then the
 * view with SrcPaint, whether they go in as two bitmaps or as a PackedSprite. Comparisons start
 * from copies of one base and cover whole bitmaps, so a pixel written outside the rectangle fails
 * as well. Fixed seeds make a failure repeatable.
 */
#include "platform/core/Blit.h"
#include "platform/core/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <utility>
#include <string>
#include <vector>

namespace jk::core {
namespace {

// Takes pixels row by row from the top, so in a 3 by 2 picture index 4 lands at (1, 1). The vector
// must hold at least w * h entries, because the index is not checked.
Bitmap fromRows(int w, int h, const std::vector<Pixel>& pixels) {
    Bitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.at(x, y) = pixels[static_cast<std::size_t>(y * w + x)];
    return b;
}

// The same seed and size give the same picture, since pixels are drawn in a fixed row order. The
// bound of 0x1000000 keeps the top byte clear, as it is in the literal colours used here.
Bitmap noise(int w, int h, std::uint64_t seed) {
    ProgramRandom random(seed);
    Bitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.at(x, y) = static_cast<Pixel>(random.random(0x1000000));
    return b;
}

// ---- raster ops on chosen bit patterns ------------------------------------

struct OpCase {
    const char* name;
    RasterOp op;
    // Six pixels in row order, to fit the 3 by 2 pictures of the test; a shorter list would be
    // read past its end.
    std::vector<Pixel> expected;
};

TEST(BlitRasterOps, EachOpCombinesChosenPatterns) {
    // Black and white both ways round, complementary nibbles, and mixed bits.
    const Bitmap dst = fromRows(3, 2, {0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF, 0xF0F0F0, 0x123456});
    const Bitmap src = fromRows(3, 2, {0x000000, 0x000000, 0xFFFFFF, 0xFFFFFF, 0x0F0F0F, 0x654321});
    // The last column is easiest to follow on its final pixel, destination 0x123456 and source
    // 0x654321. They share no set bit, so SrcAnd gives 0; SrcPaint gives 0x777777; NotSrcErase
    // inverts that to 0x888888 with the top byte left at zero.
    const OpCase cases[] = {
        {"SrcCopy", RasterOp::SrcCopy,
         {0x000000, 0x000000, 0xFFFFFF, 0xFFFFFF, 0x0F0F0F, 0x654321}},
        {"SrcAnd", RasterOp::SrcAnd,
         {0x000000, 0x000000, 0x000000, 0xFFFFFF, 0x000000, 0x000000}},
        {"SrcPaint", RasterOp::SrcPaint,
         {0x000000, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0x777777}},
        {"NotSrcErase", RasterOp::NotSrcErase,
         {0xFFFFFF, 0x000000, 0x000000, 0x000000, 0x000000, 0x888888}},
        {"Blackness", RasterOp::Blackness,
         {0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bitmap expected = fromRows(3, 2, c.expected);
        // Each operation starts from a fresh copy of dst, because the result depends on what is
        // already there.
        Bitmap fast = dst;
        bitBlt(fast, 0, 0, 3, 2, &src, 0, 0, c.op);
        EXPECT_EQ(fast, expected);
        Bitmap ref = dst;
        bitBltReference(ref, 0, 0, 3, 2, &src, 0, 0, c.op);
        EXPECT_EQ(ref, expected);
    }
}

TEST(BlitRasterOps, MaskThenViewDrawsTheShapeOverTheBackdrop) {
    // Mask black where the shape is, view black around it: the shape replaces the
    // backdrop, the surround keeps it.
    const Bitmap backdrop = fromRows(3, 1, {0x123456, 0x123456, 0x123456});
    // White under SrcAnd keeps the backdrop and black clears it; black under SrcPaint then changes
    // nothing. In the middle pixel 0x123456 becomes 0 and then 0xFF0000.
    const Bitmap mask = fromRows(3, 1, {kWhite, kBlack, kWhite});
    const Bitmap view = fromRows(3, 1, {kBlack, 0xFF0000, kBlack});
    const Bitmap expected = fromRows(3, 1, {0x123456, 0xFF0000, 0x123456});

    Bitmap twoPass = backdrop;
    // The mask has to go first. Painting the view before it would let the black mask pixel wipe
    // out the shape just drawn.
    bitBlt(twoPass, 0, 0, 3, 1, &mask, 0, 0, RasterOp::SrcAnd);
    bitBlt(twoPass, 0, 0, 3, 1, &view, 0, 0, RasterOp::SrcPaint);
    EXPECT_EQ(twoPass, expected);
    Bitmap fused = backdrop;
    maskedBlt(fused, 0, 0, 3, 1, mask, view, 0, 0);
    EXPECT_EQ(fused, expected);
}

// NotSrcErase is the inverse of destination OR source. A black mask pixel leaves the plain
// inverse, 0x102030 to 0xEFDFCF, while a white one sets every colour bit before the inversion and
// so ends black.
TEST(BlitRasterOps, OutlineInvertsInsideTheSilhouetteAndBlacksOutTheRest) {
    const Bitmap frame = fromRows(2, 1, {0x102030, 0x102030});
    const Bitmap mask = fromRows(2, 1, {kBlack, kWhite});
    Bitmap out = frame;
    bitBlt(out, 0, 0, 2, 1, &mask, 0, 0, RasterOp::NotSrcErase);
    EXPECT_EQ(out.at(0, 0), 0xEFDFCFu);
    EXPECT_EQ(out.at(1, 0), kBlack);
}

// ---- clipping --------------------------------------------------------------

struct ClipCase {
    const char* name;
    // The arguments follow clipBlit's order after the name: destination size, requested corner and
    // size, source size, source corner. A sourceless case passes INT_MAX as the source size, so
    // that the source sets no limit.
    int dstW, dstH, dx, dy, w, h, srcW, srcH, sx, sy;
    BlitRect expected;  // all zero when nothing is drawn
};

// The source corner counts as much as the destination: a clip that cut the left edge but forgot to
// advance sx would have the right place and size and still draw the wrong pixels.
bool operator==(const BlitRect& a, const BlitRect& b) {
    return a.dx == b.dx && a.dy == b.dy && a.sx == b.sx && a.sy == b.sy && a.w == b.w && a.h == b.h;
}

TEST(BlitClip, CutsAtEveryEdgeOfDestinationAndSource) {
    // A cut on the left or top moves both corners. Off the left, dx -7 loses 7 of 20 columns,
    // giving dx 0, sx 7 and width 13. With both cut on one axis, 10 columns go at the destination,
    // which takes sx from -5 to 5 and leaves 40; the 30-wide source then has only 25 to give. The
    // extreme values check that corner plus size does not overflow: INT_MIN + INT_MAX is -1, still
    // left of the bitmap.
    const ClipCase cases[] = {
        {"inside", 100, 50, 10, 5, 20, 10, 40, 40, 3, 4, {10, 5, 3, 4, 20, 10}},
        {"off the left", 100, 50, -7, 5, 20, 10, 40, 40, 0, 0, {0, 5, 7, 0, 13, 10}},
        {"off the right", 100, 50, 90, 5, 20, 10, 40, 40, 0, 0, {90, 5, 0, 0, 10, 10}},
        {"off the top", 100, 50, 5, -4, 20, 10, 40, 40, 0, 0, {5, 0, 0, 4, 20, 6}},
        {"off the bottom", 100, 50, 5, 45, 20, 10, 40, 40, 0, 0, {5, 45, 0, 0, 20, 5}},
        {"larger than both", 10, 10, -5, -5, 1000, 1000, 8, 8, 0, 0, {0, 0, 5, 5, 3, 3}},
        {"source left of strip", 100, 50, 10, 10, 20, 10, 40, 40, -5, 0, {15, 10, 0, 0, 15, 10}},
        {"source right of strip", 100, 50, 10, 10, 20, 10, 40, 40, 30, 0, {10, 10, 30, 0, 10, 10}},
        {"source above strip", 100, 50, 10, 10, 20, 10, 40, 40, 0, -3, {10, 13, 0, 0, 20, 7}},
        {"135 rows from a 125-row strip", 640, 480, 100, 200, 80, 135, 1600, 125, 160, 0,
         {100, 200, 160, 0, 80, 125}},
        {"both cut on one axis", 100, 50, -10, 0, 50, 10, 30, 10, -5, 0, {0, 0, 5, 0, 25, 10}},
        {"wholly left", 100, 50, -100, 0, 80, 10, 400, 40, 0, 0, {}},
        {"ends at the right edge", 100, 50, 100, 0, 80, 10, 400, 40, 0, 0, {}},
        {"source wholly outside", 100, 50, 0, 0, 10, 10, 40, 40, 40, 0, {}},
        {"zero width", 100, 50, 0, 0, 0, 10, 40, 40, 0, 0, {}},
        {"negative height", 100, 50, 0, 0, 10, -10, 40, 40, 0, 0, {}},
        {"0x0 destination", 0, 0, 0, 0, 10, 10, 40, 40, 0, 0, {}},
        {"0x0 source", 100, 50, 0, 0, 10, 10, 0, 0, 0, 0, {}},
        {"sourceless, extreme corner", 100, 50, INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MAX,
         INT_MAX, 0, 0, {}},
        {"sourceless, huge", 100, 50, -5, -5, INT_MAX, INT_MAX, INT_MAX, INT_MAX, 0, 0,
         {0, 0, 5, 5, 100, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const BlitRect r = clipBlit(c.dstW, c.dstH, c.dx, c.dy, c.w, c.h, c.srcW, c.srcH, c.sx, c.sy);
        // For a case that draws nothing, only emptiness is required; the corners of an empty
        // rectangle are left open.
        if (c.expected.empty()) {
            EXPECT_TRUE(r.empty());
        } else {
            EXPECT_TRUE(r == c.expected) << r.dx << "," << r.dy << " from " << r.sx << "," << r.sy
                                         << " size " << r.w << "x" << r.h;
        }
    }
}

// Only 125 of the 135 requested rows exist in the strip, so rows 20 to 144 of the frame are drawn
// and rows 145 to 154 must keep the backdrop instead of being filled or read from beyond the
// strip.
TEST(BlitClip, DestinationKeepsItsPixelsBelowAShortStrip) {
    // A turning hopper: 135 rows asked of a strip 125 rows high.
    const Pixel backdrop = 0x334455;
    for (const RasterOp op : {RasterOp::SrcCopy, RasterOp::SrcAnd, RasterOp::SrcPaint}) {
        Bitmap frame(200, 200);
        frame.fill(backdrop);
        Bitmap strip(160, 125);
        // The fill is picked so the result does not depend on the backdrop: AND with black is
        // black, while a copy of white and OR with white are both white.
        strip.fill(op == RasterOp::SrcAnd ? kBlack : kWhite);
        bitBlt(frame, 50, 20, 80, 135, &strip, 80, 0, op);
        const Pixel drawn = op == RasterOp::SrcAnd ? kBlack : kWhite;
        // Row 144 is the last one drawn, and columns 50 and 129 are the two ends of the 80-wide
        // rectangle.
        EXPECT_EQ(frame.at(50, 20 + 124), drawn);
        EXPECT_EQ(frame.at(129, 20 + 124), drawn);
        for (int y = 20 + 125; y < 20 + 135; ++y)
            for (int x = 50; x < 130; ++x) ASSERT_EQ(frame.at(x, y), backdrop) << x << "," << y;
        // The columns just outside the rectangle, on a row that is drawn between them.
        EXPECT_EQ(frame.at(49, 30), backdrop);
        EXPECT_EQ(frame.at(130, 30), backdrop);
    }
}

// ---- fast paths against the reference loop ----------------------------------

struct RectCase {
    const char* name;
    int x, y, w, h, sx, sy;
};

// Runs each rectangle through every operation, then through the fused mask and view, then through
// a full-width copy. In the source clipping case the corner (-4, -3) moves the destination from
// (10, 10) to (14, 13), and the whole 37 by 23 source is drawn there.
TEST(BlitFastPaths, MatchTheReferenceLoop) {
    const Bitmap src = noise(37, 23, 1);
    // Random bits rather than black and white, so the fused pass has to apply AND and OR bit by
    // bit and cannot get by with choosing between backdrop and view.
    const Bitmap mask = noise(37, 23, 2);
    const Bitmap base = noise(61, 41, 3);
    const Bitmap sameWidth = noise(61, 30, 4);
    const RectCase rects[] = {
        {"inside", 5, 6, 20, 10, 3, 2},
        {"source clipping", 10, 10, 50, 50, -4, -3},
        {"outside of destination", -10, -8, 30, 20, 0, 0},
        {"past the far corner", 50, 30, 37, 23, 0, 0},
        {"odd widths", 1, 1, 1, 23, 36, 0},
        {"whole source", 0, 0, 37, 23, 0, 0},
        {"oversized", -100, -100, 1000, 1000, -50, -50},
        {"wholly outside", 61, 0, 10, 10, 0, 0},
    };
    const RasterOp ops[] = {RasterOp::SrcCopy, RasterOp::SrcAnd, RasterOp::SrcPaint,
                            RasterOp::NotSrcErase, RasterOp::Blackness};
    for (const auto& r : rects) {
        for (const RasterOp op : ops) {
            SCOPED_TRACE(std::string(r.name) + " op " + std::to_string(static_cast<int>(op)));
            Bitmap fast = base;
            Bitmap ref = base;
            bitBlt(fast, r.x, r.y, r.w, r.h, &src, r.sx, r.sy, op);
            bitBltReference(ref, r.x, r.y, r.w, r.h, &src, r.sx, r.sy, op);
            EXPECT_EQ(fast, ref);
        }
        SCOPED_TRACE(r.name);
        Bitmap fused = base;
        maskedBlt(fused, r.x, r.y, r.w, r.h, mask, src, r.sx, r.sy);
        Bitmap twoPass = base;
        bitBltReference(twoPass, r.x, r.y, r.w, r.h, &mask, r.sx, r.sy, RasterOp::SrcAnd);
        bitBltReference(twoPass, r.x, r.y, r.w, r.h, &src, r.sx, r.sy, RasterOp::SrcPaint);
        EXPECT_EQ(fused, twoPass);
        // Full-width copies between bitmaps of one width take the one-block path.
        Bitmap block = base;
        Bitmap blockRef = base;
        // Only the vertical numbers of the rectangle are used here; x, sx and width are fixed to
        // span the full 61 columns, while the rows are still clipped at either end.
        bitBlt(block, 0, r.y, 61, r.h, &sameWidth, 0, r.sy, RasterOp::SrcCopy);
        bitBltReference(blockRef, 0, r.y, 61, r.h, &sameWidth, 0, r.sy, RasterOp::SrcCopy);
        EXPECT_EQ(block, blockRef);
    }
}

// A sprite as the art has them: a black shape with grey edges on a white mask, and a
// view that is black around the shape. Shapes of 1..40 pixels per row exercise the
// sixteen- and four-pixel stretches and the single-pixel tail.
std::pair<Bitmap, Bitmap> spriteFixture(int w, int h, std::uint64_t seed) {
    ProgramRandom random(seed);
    Bitmap mask(w, h), view(w, h);
    const Pixel greys[] = {0x808080, 0x404040, 0xC0C0C0};
    for (int y = 0; y < h; ++y) {
        // The start lies in 0 to w - 1 and the end, which is exclusive, is cut at the right edge.
        // For w 83, a start of 80 and a draw of 10, the end is min(83, 91) = 83: columns 80 and 82
        // are edges and 81 is solid.
        const int from = random.random(w), to = std::min(w, from + 1 + random.random(40));
        for (int x = 0; x < w; ++x) {
            const bool inside = x >= from && x < to;
            const bool edge = inside && (x == from || x == to - 1);
            mask.at(x, y) = !inside ? kWhite : edge ? greys[random.random(3)] : kBlack;
            view.at(x, y) = inside ? static_cast<Pixel>(random.random(0x1000000)) : kBlack;
        }
    }
    return {mask, view};
}

// The packed form and the two-bitmap form are both held to the same two reference passes. The
// sprite is 83 by 29 on a 90 by 50 base, so the strip frame at row 30 also loses its last 9 rows
// at the bottom edge.
TEST(BlitFastPaths, PackedSpriteDrawsExactlyLikeItsMaskAndView) {
    const auto [mask, view] = spriteFixture(83, 29, 11);
    const auto packed = PackedSprite::pack(mask, view);
    // The sprite is dereferenced below, so a refusal has to end the test here.
    ASSERT_TRUE(packed.has_value());
    const Bitmap base = noise(90, 50, 12);
    const RectCase rects[] = {
        {"whole sprite", 2, 3, 83, 29, 0, 0},
        {"source clipping", 10, 10, 100, 100, -7, -2},
        {"outside of destination", -40, -10, 83, 29, 0, 0},
        {"one frame of a strip", 50, 30, 20, 29, 40, 0},
        {"odd width", 5, 5, 7, 29, 3, 0},
        {"wholly outside", 90, 0, 83, 29, 0, 0},
    };
    for (const auto& r : rects) {
        SCOPED_TRACE(r.name);
        Bitmap fromPacked = base;
        maskedBlt(fromPacked, r.x, r.y, r.w, r.h, *packed, r.sx, r.sy);
        Bitmap twoPass = base;
        bitBltReference(twoPass, r.x, r.y, r.w, r.h, &mask, r.sx, r.sy, RasterOp::SrcAnd);
        bitBltReference(twoPass, r.x, r.y, r.w, r.h, &view, r.sx, r.sy, RasterOp::SrcPaint);
        EXPECT_EQ(fromPacked, twoPass);
        Bitmap fused = base;
        maskedBlt(fused, r.x, r.y, r.w, r.h, mask, view, r.sx, r.sy);
        EXPECT_EQ(fused, twoPass);
    }
}

// Rows as a strip of several frames has them: shapes side by side with gaps of one to
// five pixels, solid stretches of one to five between grey edges, grey pixels alone,
// empty rows, a wholly solid row and one of grey. 150 columns cross the 64-column
// groups the runs are indexed by.
std::pair<Bitmap, Bitmap> stripFixture() {
    const int w = 150, h = 12;
    ProgramRandom random(31);
    Bitmap mask(w, h), view(w, h);
    mask.fill(kWhite);
    for (int y = 0; y < h; ++y) {
        if (y == 0 || y == 6) continue;  // empty rows
        for (int x = 0; x < w;) {
            const int kind = y == 3 ? 1 : y == 9 ? 2 : random.random(3);  // gap, solid, grey
            // Rows 3 and 9 take the whole width as a single stretch; the others take 1 to 5 pixels
            // at a time. The loop below stops at w, so a last stretch may run over the edge
            // harmlessly.
            const int n = y == 3 || y == 9 ? w : 1 + random.random(5);
            for (int i = x; i < std::min(w, x + n); ++i) {
                // A gap keeps the white the mask was filled with and leaves the view untouched.
                if (kind == 0) continue;
                // Grey levels run from 0x40 to 0xBF, so they never turn fully black or white, and
                // each pixel of a stretch draws its own.
                const Pixel g = kind == 1 ? 0 : 0x40 + static_cast<Pixel>(random.random(0x80));
                // Multiplying by 0x010101 repeats the level in all three colour bytes, 0x40 giving
                // 0x404040, which keeps the mask a pure grey that pack accepts.
                mask.at(i, y) = g * 0x010101u;
                view.at(i, y) = static_cast<Pixel>(random.random(0x1000000));
            }
            x += n;
        }
    }
    return {mask, view};
}

TEST(BlitFastPaths, PackedRunsDrawLikeTheMaskAndViewOverEveryCut) {
    const auto [mask, view] = stripFixture();
    const auto packed = PackedSprite::pack(mask, view);
    ASSERT_TRUE(packed.has_value());
    const Bitmap base = noise(160, 20, 32);
    // Every left and right source column, each rectangle at the frame's left edge, in
    // the middle and past its right edge; then the rows cut at the top and bottom.
    std::vector<RectCase> rects;
    // 154 source columns, from just left of the strip to just past it, times 7 widths. The
    // destination x is scattered by the remainder, which keeps the sign of sx: sx -2 gives -14 - 6
    // = -20, and from sx 0 on it stays between -6 and 12.
    for (int sx = -3; sx <= 150; sx += 1)
        for (const int w : {1, 3, 5, 17, 64, 80, 200}) {
            rects.push_back({"columns", (sx * 7) % 19 - 6, 2, w, 12, sx, 0});
        }
    // At y -5 the first five rows are cut, so sy 0 starts drawing from source row 5. At y 14 only
    // six of the base's 20 rows are left. The end value 12 is one past the last source row and
    // draws nothing.
    for (int sy = -3; sy <= 12; ++sy) {
        rects.push_back({"rows from the top", 4, -5, 150, 12, 0, sy});
        rects.push_back({"rows to the bottom", 4, 14, 150, 12, 0, sy});
    }
    for (const auto& r : rects) {
        SCOPED_TRACE(std::string(r.name) + " x " + std::to_string(r.x) + " w " + std::to_string(r.w) +
                     " sx " + std::to_string(r.sx) + " sy " + std::to_string(r.sy));
        Bitmap fromPacked = base;
        maskedBlt(fromPacked, r.x, r.y, r.w, r.h, *packed, r.sx, r.sy);
        Bitmap twoPass = base;
        bitBltReference(twoPass, r.x, r.y, r.w, r.h, &mask, r.sx, r.sy, RasterOp::SrcAnd);
        bitBltReference(twoPass, r.x, r.y, r.w, r.h, &view, r.sx, r.sy, RasterOp::SrcPaint);
        // Stops at the first mismatch, as one fault in the runs could otherwise be reported for
        // over a thousand rectangles.
        ASSERT_EQ(fromPacked, twoPass);
    }
}

// pack returns no value for a mask pixel that is not a grey, a view pixel with its top byte set,
// or pictures of unequal size. Two empty bitmaps are accepted, and drawing the result changes
// nothing.
TEST(BlitFastPaths, PackingRefusesWhatItCannotHoldExactly) {
    const auto [mask, view] = spriteFixture(20, 10, 13);
    Bitmap coloured = mask;
    coloured.at(3, 3) = 0x80FF80;  // not a grey
    Bitmap stray = view;
    stray.at(4, 4) = 0x01000000;  // top byte set
    EXPECT_FALSE(PackedSprite::pack(coloured, view).has_value());
    EXPECT_FALSE(PackedSprite::pack(mask, stray).has_value());
    EXPECT_FALSE(PackedSprite::pack(mask, Bitmap(20, 11)).has_value());
    const auto empty = PackedSprite::pack(Bitmap(), Bitmap());
    ASSERT_TRUE(empty.has_value());
    Bitmap dst = noise(5, 5, 14);
    const Bitmap before = dst;
    maskedBlt(dst, 0, 0, 5, 5, *empty, 0, 0);
    EXPECT_EQ(dst, before);
}

// The mask covers columns 3 to 32 and rows 4 to 23, the view columns 3 to 22 and rows 4 to 33.
// Each must be clipped to its own size: (25, 10) is only ANDed, (10, 30) is only ORed, and just
// the shared part gets both.
TEST(BlitFastPaths, MaskedBltWithPicturesOfDifferentSizesEqualsTwoTransfers) {
    const Bitmap mask = noise(30, 20, 5);
    const Bitmap view = noise(20, 30, 6);
    const Bitmap base = noise(40, 40, 7);
    Bitmap fused = base;
    maskedBlt(fused, 3, 4, 200, 200, mask, view, 0, 0);
    Bitmap twoPass = base;
    bitBltReference(twoPass, 3, 4, 200, 200, &mask, 0, 0, RasterOp::SrcAnd);
    bitBltReference(twoPass, 3, 4, 200, 200, &view, 0, 0, RasterOp::SrcPaint);
    EXPECT_EQ(fused, twoPass);
}

// Pixel (3, 2) is written from (0, 0) and is itself the source for (6, 4), so a simple forward
// loop would pick up new values. Both functions must match a transfer from an untouched copy.
TEST(BlitFastPaths, OverlappingBlitWithinOneBitmapReadsTheOldPixels) {
    const Bitmap original = noise(20, 20, 8);
    for (const RasterOp op : {RasterOp::SrcCopy, RasterOp::SrcPaint}) {
        Bitmap self = original;
        bitBlt(self, 3, 2, 15, 15, &self, 0, 0, op);
        Bitmap fromCopy = original;
        bitBltReference(fromCopy, 3, 2, 15, 15, &original, 0, 0, op);
        EXPECT_EQ(self, fromCopy);
        Bitmap selfRef = original;
        bitBltReference(selfRef, 3, 2, 15, 15, &selfRef, 0, 0, op);
        EXPECT_EQ(selfRef, fromCopy);
    }
}

// ---- degenerate inputs -------------------------------------------------------

// ---- drawing into a view of pixels owned elsewhere --------------------------

// A 60 × 30 view inside a 90 × 50 bitmap, rows 90 pixels apart, as a window's memory
// is: every transfer draws what it draws into a bitmap of the view's size, and the
// pixels around the view stay as they were.
TEST(BlitIntoView, DrawsLikeABitmapOfItsSizeAndLeavesItsSurroundings) {
    // The source is smaller than the 60 by 30 view, so clipping to the source and clipping to the
    // view are both in play.
    const Bitmap src = noise(37, 23, 21);
    const auto [mask, view] = spriteFixture(37, 23, 22);
    const auto packed = PackedSprite::pack(mask, view);
    ASSERT_TRUE(packed.has_value());
    const Bitmap outer = noise(90, 50, 23);
    // Cuts out the part of outer that the view covers, columns 7 to 66 and rows 5 to 34, as a
    // bitmap of its own for the reference loop to draw on.
    const auto inner = [&] {
        Bitmap b(60, 30);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 60; ++x) b.at(x, y) = outer.at(7 + x, 5 + y);
        return b;
    };
    const RectCase rects[] = {
        {"inside", 3, 4, 20, 10, 5, 6},
        {"past every edge", -10, -8, 100, 100, 0, 0},
        {"full width", 0, 2, 60, 20, 0, 0},
    };
    for (const auto& r : rects) {
        for (const RasterOp op : {RasterOp::SrcCopy, RasterOp::SrcAnd, RasterOp::NotSrcErase,
                                  RasterOp::Blackness}) {
            SCOPED_TRACE(std::string(r.name) + " op " + std::to_string(static_cast<int>(op)));
            Bitmap expected = inner();
            bitBltReference(expected, r.x, r.y, r.w, r.h, &src, r.sx, r.sy, op);
            Bitmap whole = outer;
            // The view starts at pixel (7, 5) and steps 90 pixels from row to row, the width of
            // the outer bitmap and not its own 60. Stepping by 60 would slant the picture and
            // write outside the view.
            bitBlt(BitmapView(whole.row(5) + 7, 60, 30, 90), r.x, r.y, r.w, r.h, &src, r.sx, r.sy, op);
            for (int y = 0; y < 50; ++y)
                for (int x = 0; x < 90; ++x) {
                    // Inside the view the pixel is compared after shifting back by (7, 5); outside
                    // it must equal the original.
                    const bool in = x >= 7 && x < 67 && y >= 5 && y < 35;
                    ASSERT_EQ(whole.at(x, y), in ? expected.at(x - 7, y - 5) : outer.at(x, y))
                        << "at " << x << ", " << y;
                }
        }
        SCOPED_TRACE(r.name);
        Bitmap expected = inner();
        bitBltReference(expected, r.x, r.y, r.w, r.h, &mask, r.sx, r.sy, RasterOp::SrcAnd);
        bitBltReference(expected, r.x, r.y, r.w, r.h, &view, r.sx, r.sy, RasterOp::SrcPaint);
        // Both forms of maskedBlt are measured against the one expected picture made by the two
        // passes above.
        for (const bool fromPacked : {false, true}) {
            Bitmap whole = outer;
            const BitmapView target(whole.row(5) + 7, 60, 30, 90);
            if (fromPacked) maskedBlt(target, r.x, r.y, r.w, r.h, *packed, r.sx, r.sy);
            else maskedBlt(target, r.x, r.y, r.w, r.h, mask, view, r.sx, r.sy);
            for (int y = 0; y < 50; ++y)
                for (int x = 0; x < 90; ++x) {
                    const bool in = x >= 7 && x < 67 && y >= 5 && y < 35;
                    ASSERT_EQ(whole.at(x, y), in ? expected.at(x - 7, y - 5) : outer.at(x, y))
                        << (fromPacked ? "packed" : "fused") << " at " << x << ", " << y;
                }
        }
    }
}

// A view into the source's own pixels reads the source as it was before the transfer.
TEST(BlitIntoView, AViewIntoTheSourceReadsTheOldPixels) {
    // The destination is a separate view object over the same memory, starting at pixel (3, 2), so
    // the overlap shows only in the pixel addresses and not in the two arguments being one bitmap.
    const Bitmap original = noise(20, 20, 24);
    Bitmap viaView = original;
    bitBlt(BitmapView(viaView.row(2) + 3, 15, 15, 20), 0, 0, 15, 15, &viaView, 0, 0,
           RasterOp::SrcPaint);
    Bitmap expected = original;
    bitBltReference(expected, 3, 2, 15, 15, &original, 0, 0, RasterOp::SrcPaint);
    EXPECT_EQ(viaView, expected);
}

TEST(BlitDegenerate, EmptyBitmapsAndMissingSourcesDrawNothing) {
    Bitmap empty;
    Bitmap zero(0, 0);
    const Bitmap base = noise(8, 8, 9);
    for (const RasterOp op : {RasterOp::SrcCopy, RasterOp::SrcAnd, RasterOp::SrcPaint,
                              RasterOp::NotSrcErase, RasterOp::Blackness}) {
        bitBlt(empty, 0, 0, 10, 10, &base, 0, 0, op);
        bitBltReference(zero, -1, -1, 10, 10, &base, 0, 0, op);
        EXPECT_TRUE(empty.empty());
        Bitmap dst = base;
        // Blackness ignores its source and would fill dst even with an empty one, so SrcCopy
        // stands in for it in this check.
        bitBlt(dst, 0, 0, 8, 8, &zero, 0, 0, op == RasterOp::Blackness ? RasterOp::SrcCopy : op);
        EXPECT_EQ(dst, base);
    }
    // One bitmap serves the next calls in turn, which works because none of them may change it.
    Bitmap dst = base;
    bitBlt(dst, 0, 0, 8, 8, nullptr, 0, 0, RasterOp::SrcAnd);
    EXPECT_EQ(dst, base);
    maskedBlt(dst, 0, 0, 8, 8, zero, zero, 0, 0);
    EXPECT_EQ(dst, base);
    maskedBlt(empty, 0, 0, 8, 8, base, base, 0, 0);
    EXPECT_TRUE(empty.empty());
}

// The 100 by 100 request at (1, 1) is cut to the 3 by 2 pixels left in the bitmap, with no source
// to limit it or be read.
TEST(BlitDegenerate, BlacknessNeedsNoSource) {
    Bitmap dst(4, 3);
    dst.fill(kWhite);
    bitBlt(dst, 1, 1, 100, 100, nullptr, 0, 0, RasterOp::Blackness);
    EXPECT_EQ(dst, fromRows(4, 3, {kWhite, kWhite, kWhite, kWhite,  //
                                   kWhite, kBlack, kBlack, kBlack,  //
                                   kWhite, kBlack, kBlack, kBlack}));
}

} // namespace
} // namespace jk::core
