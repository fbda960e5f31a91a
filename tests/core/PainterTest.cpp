/*
 * Draws lines, polylines and filled rectangles through a Painter onto small in-memory bitmaps,
 * then reads the pixels back to check which were painted. Each test builds its own Bitmap with a
 * Painter over it, sets a pen and chains moveTo and lineTo; a line starts where the last one
 * ended, and a change of pen keeps that position. Untouched pixels are expected to be kBlack, so a
 * fresh bitmap needs no fill. Thick lines are held to a distance rule worked out separately here,
 * thin ones to exact pixel counts, and the last tests cover clipping, extreme coordinates and a
 * bitmap without pixels.
 */
#include "platform/core/Painter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

namespace jk::core {
namespace {

constexpr Pixel kYellow = rgb(255, 255, 0);
constexpr Pixel kSilver = rgb(192, 192, 192);

// Rows come back in ascending order, so the result compares directly with range(); a gap in a
// stroke shows as a missing number.
std::vector<int> paintedRowsInColumn(const Bitmap& b, int x, Pixel colour) {
    std::vector<int> rows;
    for (int y = 0; y < b.height(); ++y)
        if (b.at(x, y) == colour) rows.push_back(y);
    return rows;
}

// Both ends are included; a first greater than last gives an empty vector.
std::vector<int> range(int first, int last) {
    std::vector<int> v;
    for (int i = first; i <= last; ++i) v.push_back(i);
    return v;
}

int countColour(const Bitmap& b, Pixel colour) {
    int n = 0;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) n += b.at(x, y) == colour;
    return n;
}

// ---- the lines of the lined ground ------------------------------------------

TEST(PainterThickLines, LinesAcrossTheScreenCoverTheirWidthInRows) {
    constexpr int W = 640, H = 480;
    struct Case {
        const char* name;
        int width, y, firstRow, lastRow;
    };
    // An even width has no middle pixel row, so its centre line lies half a pixel above y: width 6
    // at 120 is centred on 119.5 and takes the rows within 3 of it, 117 to 122. An odd width is
    // centred on y itself, so 3 at 200 gives 199 to 201.
    const Case cases[] = {
        {"width 6 at y 120", 6, 120, 117, 122},
        {"width 6 at y 130", 6, 130, 127, 132},
        {"width 12 at y H-55", 12, H - 55, H - 61, H - 50},
        {"width 12 at y H-80", 12, H - 80, H - 86, H - 75},
        {"odd width stays centred", 3, 200, 199, 201},
        {"width 2", 2, 50, 49, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap b(W, H);
        Painter p(b);
        p.setPen(kYellow, c.width);
        p.moveTo(0, c.y);
        p.lineTo(W, c.y);
        // Every column, the screen's first and last included, has exactly those rows.
        for (const int x : {0, 1, W / 2, W - 1}) {
            SCOPED_TRACE(x);
            EXPECT_EQ(paintedRowsInColumn(b, x, kYellow), range(c.firstRow, c.lastRow));
        }
        // The sampled columns could hide a stray pixel elsewhere; the total over the whole bitmap
        // rules that out.
        EXPECT_EQ(countColour(b, kYellow), W * c.width);
    }
}

// A pixel is painted when its centre is nearer than 3 to the segment. From (19.5, 14.5), pixel
// (17, 14) is about 2.55 away and is in, while (16, 14) and the corner (17, 12) are both about
// 3.54 away and are out.
TEST(PainterThickLines, EndsAreRoundAndReachPastTheEndPoints) {
    Bitmap b(60, 30);
    Painter p(b);
    p.setPen(kWhite, 6);
    p.moveTo(20, 15);
    p.lineTo(40, 15);
    // The band's centre line is at 14.5; the caps are discs of radius 3 round (19.5, 14.5)
    // and (39.5, 14.5).
    EXPECT_EQ(b.at(17, 14), kWhite);  // cap, on the centre rows
    EXPECT_EQ(b.at(42, 15), kWhite);  // past the end point
    EXPECT_EQ(b.at(16, 14), kBlack);  // beyond the cap's reach
    EXPECT_EQ(b.at(43, 14), kBlack);
    EXPECT_EQ(b.at(17, 12), kBlack);  // the cap's corner is cut round
    EXPECT_EQ(b.at(17, 17), kBlack);
    EXPECT_EQ(b.at(20, 12), kWhite);
}

// An independent check of the band: the distance of every pixel centre to the segment,
// computed the slow way.
Bitmap bruteForceBand(int w, int h, int x0, int y0, int x1, int y1, int width) {
    Bitmap b(w, h);
    // The same half-pixel shift up and to the left for even widths that the row cases above
    // expect.
    const double o = width % 2 == 0 ? 0.5 : 0.0;
    const double ax = x0 - o, ay = y0 - o, bx = x1 - o, by = y1 - o;
    const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Position of the pixel's projection along the segment, 0 at the start and 1 at the
            // end. A single point has no length, so t is set to 0 there instead of dividing by
            // zero.
            double t = len2 > 0 ? ((x - ax) * dx + (y - ay) * dy) / len2 : 0;
            // Clamping measures pixels beyond an end from the end point itself, which is what
            // makes the caps round.
            t = std::clamp(t, 0.0, 1.0);
            const double ex = x - (ax + t * dx), ey = y - (ay + t * dy);
            // A pixel exactly on the edge stays out; the small margin keeps rounding in the square
            // root from letting it in.
            if (std::sqrt(ex * ex + ey * ey) < width / 2.0 - 1e-9) b.at(x, y) = kWhite;
        }
    }
    return b;
}

// Walks the size of a, so b must be at least as large.
int differingPixels(const Bitmap& a, const Bitmap& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += a.at(x, y) != b.at(x, y);
    return n;
}

TEST(PainterThickLines, BandMatchesTheDistanceRuleInEveryDirection) {
    struct Case {
        const char* name;
        int x0, y0, x1, y1, width;
    };
    const Case cases[] = {
        {"shallow", 5, 10, 70, 25, 6},
        {"steep", 30, 2, 38, 45, 5},
        {"diagonal up", 5, 45, 45, 5, 12},
        {"leftward", 70, 30, 10, 20, 7},
        {"a single point", 40, 25, 40, 25, 9},
        {"starting off the bitmap", -30, -10, 40, 30, 8},
        {"vertical", 20, 5, 20, 40, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap b(80, 50);
        Painter p(b);
        p.setPen(kWhite, c.width);
        p.moveTo(c.x0, c.y0);
        p.lineTo(c.x1, c.y1);
        // Rounding may move a pixel exactly on the band's edge; nothing more.
        EXPECT_LE(differingPixels(b, bruteForceBand(80, 50, c.x0, c.y0, c.x1, c.y1, c.width)), 2);
    }
}

// ---- one-pixel lines: the dashes and the fence ---------------------------------

TEST(PainterThinLines, EndPointIsNotPainted) {
    struct Case {
        const char* name;
        int x0, y0, x1, y1;
        int expectedPixels;
    };
    // The count is the longer of the two extents, as one pixel is painted per step along that axis
    // and the end is left out: the rail from (5, 23) to (20, 30) spans 15 by 7 and gives 15.
    const Case cases[] = {
        {"rightward", 10, 5, 20, 5, 10},
        {"leftward", 20, 5, 10, 5, 10},
        {"downward", 3, 2, 3, 12, 10},
        {"rail sloping down", 5, 23, 20, 30, 15},
        {"rail sloping up", 5, 30, 20, 23, 15},
        {"steep", 2, 2, 6, 20, 18},
        {"zero length", 7, 7, 7, 7, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap b(40, 40);
        Painter p(b);
        p.setPen(kWhite, 1);
        p.moveTo(c.x0, c.y0);
        p.lineTo(c.x1, c.y1);
        EXPECT_EQ(countColour(b, kWhite), c.expectedPixels);
        EXPECT_EQ(b.at(c.x1, c.y1), kBlack);
        // A zero-length line starts on its own unpainted end point, so its start must stay black.
        if (c.expectedPixels > 0) {
            EXPECT_EQ(b.at(c.x0, c.y0), kWhite);
        }
    }
}

TEST(PainterThinLines, SlopedRailHasOnePixelPerColumnStayingBetweenItsEnds) {
    Bitmap b(40, 40);
    Painter p(b);
    p.setPen(kSilver, 1);
    p.moveTo(5, 23);
    p.lineTo(20, 30);
    int previous = 23;
    for (int x = 5; x < 20; ++x) {
        const auto rows = paintedRowsInColumn(b, x, kSilver);
        // Has to stop the test on failure, since rows[0] is read just below.
        ASSERT_EQ(rows.size(), 1u) << x;
        EXPECT_GE(rows[0], previous);
        EXPECT_LE(rows[0] - previous, 1);
        // Never more than half a pixel from the ideal line.
        EXPECT_LE(std::abs(rows[0] - (23 + (x - 5) * 7.0 / 15.0)), 0.5);
        previous = rows[0];
    }
}

TEST(PainterThinLines, PostContinuedInAnotherColourHasNoGapOrOverlap) {
    // A fence post's column: white for two rows, then silver on down to h + 60.
    const int x = 20, h = 9;
    Bitmap b(40, 80);
    Painter p(b);
    p.setPen(kWhite, 1);
    p.moveTo(x, h);
    // Row h + 2 = 11 is the open end of the white part, so the silver part starts there: white has
    // rows 9 and 10, silver 11 to 68.
    p.lineTo(x, h + 2);
    p.setPen(kSilver, 1);
    p.lineTo(x, h + 60);
    EXPECT_EQ(paintedRowsInColumn(b, x, kWhite), range(h, h + 1));
    EXPECT_EQ(paintedRowsInColumn(b, x, kSilver), range(h + 2, h + 59));
}

TEST(PainterThinLines, PolylineIsMoveThenLines) {
    Bitmap b(10, 10);
    Painter p(b);
    p.setPen(kWhite, 1);
    const Point square[] = {{1, 1}, {5, 1}, {5, 5}, {1, 5}, {1, 1}};
    p.polyline(square);
    // Four sides of 4 pixels each. Every side leaves its end corner to the next one, and the last
    // corner was already painted as the first side's start.
    EXPECT_EQ(countColour(b, kWhite), 16);
    for (const auto& corner : square) EXPECT_EQ(b.at(corner.x, corner.y), kWhite);
    // An empty list has no first point to move to and must simply return.
    p.polyline({});
}

TEST(PainterLines, FarOffCoordinatesDrawOnlyTheVisiblePart) {
    Bitmap b(50, 20);
    Painter p(b);
    p.setPen(kWhite, 1);
    p.moveTo(-1000000000, 5);
    p.lineTo(1000000000, 5);
    EXPECT_EQ(paintedRowsInColumn(b, 0, kWhite), std::vector<int>{5});
    EXPECT_EQ(countColour(b, kWhite), 50);
    // The extent from INT_MIN to INT_MAX does not fit in an int, so the line arithmetic needs a
    // wider type. This diagonal only has to finish; its pixels are not checked.
    p.moveTo(INT_MIN, INT_MIN);
    p.lineTo(INT_MAX, INT_MAX);
    p.setPen(kYellow, 12);
    p.moveTo(INT_MIN, 10);
    p.lineTo(INT_MAX, 10);
    EXPECT_EQ(paintedRowsInColumn(b, 25, kYellow), range(4, 15));
    p.lineTo(INT_MIN, INT_MAX);
    // A bitmap without pixels must accept lines and fills, here also a lineTo with no moveTo
    // before it.
    Bitmap empty;
    Painter none(empty);
    none.setPen(kWhite, 6);
    none.lineTo(10, 10);
    none.fillRect(0, 0, 10, 10, kWhite);
}

TEST(PainterFill, RectangleIsHalfOpenAndClipped) {
    Bitmap b(6, 4);
    Painter p(b);
    // Left and top are included, right and bottom are not: clipped to the 6 × 4 bitmap, columns 0
    // and 1 and rows 1 to 3 remain, 6 pixels.
    p.fillRect(-3, 1, 2, 100, kWhite);
    EXPECT_EQ(countColour(b, kWhite), 2 * 3);
    EXPECT_EQ(b.at(1, 1), kWhite);
    EXPECT_EQ(b.at(2, 1), kBlack);
    EXPECT_EQ(b.at(1, 0), kBlack);
    p.fillRect(5, 3, 2, 1, kYellow);  // inverted: nothing
    EXPECT_EQ(countColour(b, kYellow), 0);
}

} // namespace
} // namespace jk::core
