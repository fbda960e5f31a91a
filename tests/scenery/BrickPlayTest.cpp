// Brick play: the pick box, the pick per kind, the carry and the drop with snapping.
#include "FakeSaverWindow.h"

#include "scenery/BrickPlay.h"
#include "scenery/SceneBackdrop.h"

#include <gtest/gtest.h>

namespace jk::scenery {
namespace {

using test::FakeSaverWindow;

// One brick at (100, 100), the other records empty and far away.
void oneBrick(scene::SceneState& s, std::int16_t kind = 2) {
    // PropCount is the index of the last record in use, not a number of records: with 48, records
    // 0 to 48 take part and a dropped brick lands in record 48.
    s.PropCount = 48;
    s.PropKind.fill(-1);
    s.PropX.fill(-1000);
    s.PropY.fill(-1000);
    s.PropX[7] = 100;
    s.PropY[7] = 100;
    s.PropKind[7] = kind;
}

// The pointer must lie past the corner by 1 to 44 pixels on both axes, so a brick at 100 is hit
// from 101 to 144.
TEST(FindBrick, PickBoxIs44By44InsideTheCorner) {
    scene::SceneState s;
    oneBrick(s);
    struct Case {
        int x, y;
        bool hit;
    };
    const Case cases[] = {
        {101, 101, true},  {144, 144, true},  {120, 120, true},
        {100, 120, false}, {120, 100, false},  // exactly on the left or top edge
        {145, 120, false}, {120, 145, false},  // corner + 45
        {99, 120, false},  {144, 101, true},
    };
    for (const Case c : cases) {
        EXPECT_EQ(subFindBrick(s, static_cast<std::int16_t>(c.x), static_cast<std::int16_t>(c.y)),
                  c.hit ? 7 : -1)
            << "(" << c.x << ", " << c.y << ")";
    }
}

TEST(FindBrick, LastDrawnWinsAndRecordsBeyondPropCountDoNotCount) {
    scene::SceneState s;
    oneBrick(s);
    s.PropX[20] = 110; s.PropY[20] = 110; s.PropKind[20] = -1;  // the kind is not tested
    // Both boxes hold (120, 120), 101 to 144 and 111 to 154, so the higher index wins; (105, 105)
    // lies in the first box alone.
    EXPECT_EQ(subFindBrick(s, 120, 120), 20);
    EXPECT_EQ(subFindBrick(s, 105, 105), 7);
    s.PropCount = 19;
    EXPECT_EQ(subFindBrick(s, 120, 120), 7);
}

TEST(BrickPick, OutlinePerKind) {
    struct Case {
        std::int16_t kind;
        std::int16_t width, height;
        std::int32_t tag;
    };
    for (const Case c : {Case{0, 35, 40, 0}, Case{1, 66, 44, 1}, Case{2, 50, 48, 2}, Case{6, 50, 48, 2},
                         Case{18, 50, 48, 2}, Case{-1, 50, 48, 2}}) {
        SCOPED_TRACE(c.kind);
        FakeSaverWindow w(640, 480);
        auto& s = w.state();
        oneBrick(s, c.kind);
        brickPick(w, 130, 110);
        EXPECT_EQ(w.cursorShapes, std::vector<int>{scene::kCursorGrab});
        EXPECT_EQ(s.MouseOriginX, 130);
        EXPECT_EQ(s.MouseOriginY, 110);
        // The offset is the brick's corner less the press point, 100 - 130 = -30 and 100 - 110 =
        // -10; adding it to a later pointer position gives the outline's new corner.
        EXPECT_EQ(s.DragOffsetX, -30);
        EXPECT_EQ(s.DragOffsetY, -10);
        EXPECT_EQ(s.shpOutline.Left, 100);
        EXPECT_EQ(s.shpOutline.Top, 100);
        EXPECT_EQ(s.shpOutline.Width, c.width);
        EXPECT_EQ(s.shpOutline.Height, c.height);
        EXPECT_EQ(s.shpOutline.Tag, c.tag);
    }
}

// The expected values fit adding 2, dividing by 4 towards zero and multiplying by 4: 102 gives 104
// / 4 = 26, so 104, while -8 gives -6 / 4 = -1, so -4 where rounding down would give -8.
TEST(BrickDrop, SnapsToFourWithTruncatingDivision) {
    struct Case {
        int dx;         // pointer displacement from the press
        int landsAtX;   // for a brick whose new x would be 100 + dx
    };
    // New x 101 → 100, 102 → 104, -6 → -4, -8 → -4; 100 (no move) stays.
    for (const Case c : {Case{1, 100}, Case{2, 104}, Case{-106, -4}, Case{-108, -4}, Case{0, 100}}) {
        SCOPED_TRACE(c.dx);
        FakeSaverWindow w(640, 480);
        // With backgrounds off no props are drawn, so the strict random generator needs no
        // scripted draws.
        w.state().BackgroundsOn = false;
        auto& s = w.state();
        oneBrick(s);
        s.PropY[7] = 101;
        brickPick(w, 120, 120);
        brickCarry(w, static_cast<std::int16_t>(120 + c.dx), 120);
        // The carry follows the pointer to the pixel; snapping waits for the drop.
        EXPECT_EQ(s.shpOutline.Left, 100 + c.dx);
        brickDrop(w, static_cast<std::int16_t>(120 + c.dx), 120);
        // The drop moves the record from 7 to the end, so the result is read from 48.
        EXPECT_EQ(s.PropX[48], c.landsAtX);
        EXPECT_EQ(s.PropY[48], 100) << "y snaps too, even without moving";
        EXPECT_EQ(s.shpOutline.Tag, -1);
        EXPECT_EQ(w.cursorShapes, (std::vector<int>{scene::kCursorGrab, scene::kCursorHand}));
    }
}

TEST(BrickDrop, MovesTheRecordToTheEndAndRedraws) {
    FakeSaverWindow w(640, 480);
    // Answers each draw with 0, so the redraw needs no script and, as Random(3) = 0 means no text,
    // puts no inscription over the checked pixels.
    w.rnd.setFallback([](std::int32_t) { return 0; });
    auto& s = w.state();
    s.BrickPlayMode = true;
    s.PropCount = 48;
    for (int i = 0; i < scene::kPropRecords; ++i) {
        s.PropX[i] = static_cast<std::int16_t>(10 * i);
        s.PropY[i] = static_cast<std::int16_t>(300 + (i % 2) * 100);  // neighbours never share a box
        s.PropKind[i] = static_cast<std::int16_t>(i % 7);
        s.PropMark[i] = static_cast<std::int16_t>(i % 2);
    }
    s.PropMark[3] = 1;
    // Kind 3 is drawn through the mask the cubes share, imgLogoMask2; all black, it lets the whole
    // picture through. The other kinds have no picture here and leave no pixels.
    w.pictures["imgLogo3"] = test::solid(50, 48, core::rgb(200, 200, 0));
    w.pictures["imgLogoMask2"] = test::solid(50, 48, core::kBlack);
    s.BackdropBitmap.fill(core::rgb(9, 9, 9));

    brickPick(w, 31, 401);  // record 3 at (30, 400)
    ASSERT_EQ(s.shpOutline.Tag, 2);
    // The press was one pixel inside the corner, so the new corner is (230, 100), and 230 snaps to
    // 232.
    brickDrop(w, 231, 101);
    EXPECT_EQ(s.PropX[48], 232);
    EXPECT_EQ(s.PropY[48], 100);
    EXPECT_EQ(s.PropKind[48], 3);
    EXPECT_EQ(s.PropMark[48], 1) << "the mark goes with its record";
    // Records 4 to 48 each moved down one place to close the gap, so record i now holds what i + 1
    // held.
    for (int i = 3; i < 48; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s.PropX[i], 10 * (i + 1));
        EXPECT_EQ(s.PropKind[i], (i + 1) % 7);
        EXPECT_EQ(s.PropMark[i], (i + 1) % 2);
    }
    EXPECT_EQ(s.PropX[49], 490) << "records beyond PropCount stay";
    EXPECT_EQ(subFindBrick(s, 240, 110), 48) << "the dropped brick is the first picked at its place";
    EXPECT_EQ(s.BackdropBitmap.at(0, 0), core::kBlack) << "the backdrop was cleared";
    EXPECT_EQ(s.BackdropBitmap.at(240, 110), core::rgb(200, 200, 0));
    EXPECT_GE(w.cursorCount, 0) << "the pointer shows in brick play";
}

TEST(BrickDrop, ReleaseAfterAPressThatPickedNothingMovesNothing) {
    FakeSaverWindow w(640, 480);
    auto& s = w.state();
    s.BackgroundsOn = false;
    oneBrick(s);
    brickPick(w, 120, 120);
    brickDrop(w, 120, 120);  // in place: the origin stays on the brick
    // Taken after the first drop, because even a drop in place moves the record from 7 to 48.
    const auto before = s.PropX;
    brickPick(w, 400, 400);  // picks nothing
    EXPECT_EQ(s.MouseOriginX, 120) << "the origin keeps the last successful press";
    // Tag -1 means that no brick is held. The old origin (120, 120) still lies in the brick's box,
    // so a drop going by the origin alone would move that brick.
    EXPECT_EQ(s.shpOutline.Tag, -1);
    brickDrop(w, 500, 500);
    EXPECT_EQ(s.PropX, before);
    EXPECT_EQ(w.cursorShapes.back(), scene::kCursorHand);
}

TEST(BrickDrop, SceneChangeCancelsTheHold) {
    FakeSaverWindow w(640, 480);
    auto& s = w.state();
    s.BackgroundsOn = false;
    oneBrick(s);
    brickPick(w, 120, 120);
    // Makes sure a hold exists, so that the -1 below comes from the scene change.
    ASSERT_NE(s.shpOutline.Tag, -1);
    s.SceneKind = 7;  // keeps records 0..15 in place, so the brick would still be found
    subPaintScene(w);
    EXPECT_EQ(s.shpOutline.Tag, -1);
    brickDrop(w, 300, 300);
    // Still in record 7 at its old place: a drop that took effect would have moved it to the end
    // of the records.
    EXPECT_EQ(s.PropX[7], 100);
    EXPECT_EQ(s.PropKind[7], 2);
}

} // namespace
} // namespace jk::scenery
