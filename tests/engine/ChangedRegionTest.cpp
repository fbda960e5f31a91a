/*
 * Exercises the set of changed rectangles: clipping to the frame, merging of overlaps, moves, the
 * whole-frame state and the half-frame threshold. The table feeds rectangles in one at a time and
 * checks the outcome and its area; the remaining tests build small regions by hand. Lists are
 * compared in sorted form, so the order in which a region holds its rectangles does not matter.
 */
#include "engine/ChangedRegion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace jk::engine {
namespace {

using core::Rect;

// Orders by top edge before left edge, then by height and width, so equal sets give equal vectors.
std::vector<Rect> sorted(std::span<const Rect> rects) {
    std::vector<Rect> v(rects.begin(), rects.end());
    std::sort(v.begin(), v.end(), [](const Rect& a, const Rect& b) {
        return std::tie(a.y, a.x, a.h, a.w) < std::tie(b.y, b.x, b.h, b.w);
    });
    return v;
}

struct AddCase {
    const char* name;
    std::vector<Rect> added;
    std::vector<Rect> expected;  // in the order of sorted()
};

class RegionAdds : public testing::TestWithParam<AddCase> {};

TEST_P(RegionAdds, ClipsAndMergesOnlyWhatOverlaps) {
    ChangedRegion region(640, 480);
    for (const Rect& r : GetParam().added) region.add(r);
    EXPECT_EQ(sorted(region.rects()), GetParam().expected);
    // A plain sum works because the expected rectangles never overlap. For OverlappingMerge it is
    // 15 × 15 = 225, the area of the merged box, not the 175 pixels the two squares cover.
    std::int64_t area = 0;
    for (const Rect& r : GetParam().expected) area += r.area();
    EXPECT_EQ(region.area(), area);
    EXPECT_FALSE(region.all());
}

// Right and bottom edges are exclusive: a box at x -80 with width 80 ends at 0 and is dropped. At
// the corner, {-10, -20, 30, 40} keeps columns 0 to 19 and rows 0 to 19.
INSTANTIATE_TEST_SUITE_P(
    Table, RegionAdds,
    testing::Values(
        AddCase{"Empty", {{10, 10, 0, 5}, {10, 10, 5, -1}}, {}},
        AddCase{"OutsideTheFrame", {{-80, 10, 80, 20}, {640, 0, 5, 5}, {0, 480, 9, 9}}, {}},
        AddCase{"ClippedAtEveryEdge", {{-10, -20, 30, 40}, {630, 470, 50, 50}},
                {{0, 0, 20, 20}, {630, 470, 10, 10}}},
        AddCase{"ApartStayApart", {{0, 0, 10, 10}, {500, 400, 10, 10}},
                {{0, 0, 10, 10}, {500, 400, 10, 10}}},
        AddCase{"TouchingEdgesStayApart", {{0, 0, 10, 10}, {10, 0, 10, 10}},
                {{0, 0, 10, 10}, {10, 0, 10, 10}}},
        AddCase{"OverlappingMerge", {{0, 0, 10, 10}, {5, 5, 10, 10}}, {{0, 0, 15, 15}}},
        AddCase{"AMergedBoxTakesInWhatItNowReaches",
                // The box of the first two reaches the third, which neither part touched.
                {{0, 0, 10, 10}, {100, 100, 10, 10}, {0, 90, 20, 5}, {5, 5, 100, 100}},
                {{0, 0, 110, 110}}},
        AddCase{"Inside", {{0, 0, 100, 100}, {10, 10, 5, 5}}, {{0, 0, 100, 100}}}),
    [](const testing::TestParamInfo<AddCase>& p) { return std::string(p.param.name); });

TEST(ChangedRegion, AMoveIsOneBoxWhenItOverlapsAndTwoWhenItJumps) {
    ChangedRegion small(640, 480);
    // The joint box spans x 100 to 190 and y 96 to 225, hence 90 by 129.
    small.addMove({100, 100, 80, 125}, {110, 96, 80, 125});
    EXPECT_EQ(sorted(small.rects()), (std::vector<Rect>{{100, 96, 90, 129}}));

    // Leaving at the right edge and coming back at the left: not one strip across.
    ChangedRegion jump(640, 480);
    // The old place is cut at 640, leaving 40 columns; the new one ends at x -20 and adds nothing.
    jump.addMove({600, 100, 80, 125}, {-100, 90, 80, 125});
    EXPECT_EQ(sorted(jump.rects()), (std::vector<Rect>{{600, 100, 40, 125}}));

    ChangedRegion appears(640, 480);
    // An empty old rectangle must not stretch the box to the origin.
    appears.addMove({}, {20, 30, 40, 50});
    EXPECT_EQ(sorted(appears.rects()), (std::vector<Rect>{{20, 30, 40, 50}}));
}

TEST(ChangedRegion, ComposeAllIsTheOneFrameRectangleWhateverFollows) {
    ChangedRegion region(64, 48);
    region.add({1, 1, 2, 2});
    region.composeAll();
    region.add({30, 30, 2, 2});
    EXPECT_TRUE(region.all());
    EXPECT_EQ(sorted(region.rects()), (std::vector<Rect>{{0, 0, 64, 48}}));

    // A frame without area yields no rectangle, even when all of it is requested.
    ChangedRegion none(0, 0);
    none.composeAll();
    EXPECT_TRUE(none.rects().empty());
}

TEST(ChangedRegion, CoversMostFromMoreThanHalfTheFrame) {
    ChangedRegion half(100, 100);
    // Exactly half, 5000 of 10000 pixels, is not yet most; the single pixel added below makes
    // 5001.
    half.add({0, 0, 100, 50});
    EXPECT_FALSE(half.coversMost());
    half.add({0, 50, 1, 1});
    EXPECT_TRUE(half.coversMost());
}

} // namespace
} // namespace jk::engine
