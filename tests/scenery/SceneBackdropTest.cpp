// The scene table and the painters: the lined ground, the graveyard's fence and
// groups, and what BackgroundsOn off leaves.
#include "FakeSaverWindow.h"

#include "scenery/SceneBackdrop.h"

#include <gtest/gtest.h>

namespace jk::scenery {
namespace {

using test::FakeSaverWindow;

constexpr core::Pixel kYellow = core::rgb(255, 255, 0);
constexpr core::Pixel kSilver = core::rgb(192, 192, 192);
constexpr core::Pixel kGray = core::rgb(128, 128, 128);
// Two-character aliases let the expected pixel row in the fence check line up by column.
constexpr core::Pixel W_ = core::kWhite;
constexpr core::Pixel S_ = kSilver;
constexpr core::Pixel G_ = kGray;

// The script pins the order of the draws. Records 0 to 10 take one draw of Random(3) apiece, while
// records 11 to 16 take three, for kind, x and y in that order.
TEST(LinedGround, ObstacleRowsAndRandomPropsOn640x480) {
    FakeSaverWindow w(640, 480);
    for (int i = 0; i <= 10; ++i) w.rnd.expect(3, i % 3);
    // The answers differ from record to record and between x and y, so a shifted index or swapped
    // coordinates would show in the checks below.
    for (int i = 11; i <= 16; ++i) {
        w.rnd.expect(3, i % 3);
        w.rnd.expect(540, 10 * i);
        w.rnd.expect(380, 20 * i);
    }
    subPaintLines(w);
    const auto& s = w.state();
    EXPECT_TRUE(w.rnd.dry());
    // PropCount is the highest index in use here, not the number of records: 16 stands for the 17
    // records 0 to 16.
    ASSERT_EQ(s.PropCount, 16);
    const int G = 480 - 240;
    // Obstacles come in pairs that share a column, the odd one being 240 lower. The scripted draw
    // i % 3 picks one of three heights. For i = 5, x is 2 * 100 + 30 = 230 and y is (2 + 4) * 20 +
    // 240 = 360.
    for (int i = 0; i <= 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s.PropKind[i], 7);
        EXPECT_EQ(s.PropX[i], (i / 2) * 100 + 30);
        EXPECT_EQ(s.PropY[i], (i % 3 + 4) * 20 + (i % 2) * G);
    }
    // The last six records take their draws directly: record 11 draws 2, 110 and 220, so it gets
    // kind 9 at (110, 220).
    for (int i = 11; i <= 16; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s.PropKind[i], 7 + i % 3);
        EXPECT_EQ(s.PropX[i], 10 * i);
        EXPECT_EQ(s.PropY[i], 20 * i);
    }
}

TEST(LinedGround, PropCountFollowsTheWidthWithin8To30) {
    struct Case {
        int width;
        int propCount;
    };
    // The counts agree with width / 40 in whole numbers, capped at 30: 359 gives 8, 400 gives 10,
    // and 1279 would give 31 but stays at 30.
    for (const Case c : {Case{640, 16}, Case{1280, 30}, Case{1279, 30}, Case{320, 8}, Case{359, 8},
                         Case{400, 10}}) {
        SCOPED_TRACE(c.width);
        FakeSaverWindow w(c.width, 480);
        w.rnd.setFallback([](std::int32_t) { return 0; });
        subPaintLines(w);
        // At width 640 that is 11 single draws plus 6 * 3, 29 in all.
        EXPECT_EQ(w.state().PropCount, c.propCount);
        // PropCount-5 obstacles, then six random props.
        EXPECT_EQ(w.rnd.calls().size(), static_cast<std::size_t>((c.propCount - 5) + 6 * 3));
    }
}

TEST(LinedGround, YellowLinesAndNineSlantedDashes) {
    FakeSaverWindow w(640, 480);
    w.rnd.setFallback([](std::int32_t) { return 0; });
    subPaintLines(w);
    const core::Bitmap& b = w.state().BackdropBitmap;
    // One pair of lines is placed from the top, at y 120 and 130, the other from the bottom, at
    // 480 - 80 = 400 and 480 - 55 = 425. The rows sampled at 125 and 412 lie between the two lines
    // of a pair.
    EXPECT_EQ(b.at(320, 120), kYellow);
    EXPECT_EQ(b.at(320, 130), kYellow);
    EXPECT_EQ(b.at(320, 125), core::kBlack);
    EXPECT_EQ(b.at(320, 480 - 55), kYellow);
    EXPECT_EQ(b.at(320, 480 - 80), kYellow);
    EXPECT_EQ(b.at(320, 412), core::kBlack);
    // Dash rows run from 250i - j to 250i + 150 - j (end not painted) at y = 240 + j.
    EXPECT_EQ(b.at(0, 240), W_);
    EXPECT_EQ(b.at(149, 240), W_);
    EXPECT_EQ(b.at(150, 240), core::kBlack);
    // On the ninth row j is 8, so the first dash ends before 150 - 8 = 142 and the second starts
    // at 250 - 8 = 242.
    EXPECT_EQ(b.at(141, 248), W_);
    EXPECT_EQ(b.at(142, 248), core::kBlack);
    EXPECT_EQ(b.at(249, 240), core::kBlack);
    EXPECT_EQ(b.at(250, 240), W_);
    EXPECT_EQ(b.at(242, 248), W_);
    EXPECT_EQ(b.at(241, 248), core::kBlack);
    // A tenth row would run from 241 to 390 in the second dash and cover x 320, so black here
    // proves that the dash stops after nine rows.
    EXPECT_EQ(b.at(320, 249), core::kBlack);
}

TEST(Graveyard, OnePostPerTwentyPixelsPlusOneWithRailsFromOffScreen) {
    FakeSaverWindow w(640, 480);
    // 640 / 20 + 1 = 33 posts take one height draw apiece before anything else is drawn. Later
    // draws fall back to 0.
    for (int i = 0; i <= 32; ++i) w.rnd.expect(8, 0);  // every post at height offset 5
    w.rnd.setFallback([](std::int32_t) { return 0; });
    subPaintGraveyard(w);
    // The size is asserted first because the next line indexes the 34th call. The recorded value
    // is the range asked for, here the 3 of a stone's kind.
    ASSERT_GE(w.rnd.calls().size(), 34u);
    EXPECT_EQ(w.rnd.calls()[33], 3) << "the props start right after the 33rd post";

    const core::Bitmap& b = w.state().BackdropBitmap;
    // Row 23 is the top silver row of the upper rail. Post 0 stands at x 0 (its left half is
    // off-screen, as is its rail from x -15); post 1's rail runs from x 5 to 19.
    const core::Pixel row23[] = {S_, S_, S_, S_, G_, S_, S_, S_, S_, S_, S_, S_, S_,
                                 S_, S_, S_, W_, S_, S_, S_, S_, S_, S_, S_, G_, S_};
    // The row shows the paint order too: post 1 covers x 16 to 24 with a white left edge and a
    // gray right edge, hiding the end of its own rail, and post 2's rail goes on at x 25.
    for (int x = 0; x < 26; ++x) EXPECT_EQ(b.at(x, 23), row23[x]) << "x " << x;
    // From x 5 to 15 the rails are visible between the two posts. With height offset 5, their
    // white edges lie 17 and 47 rows below the post's top.
    for (int x = 5; x <= 15; ++x) {
        EXPECT_EQ(b.at(x, 22), W_) << "white top edge, x " << x;
        EXPECT_EQ(b.at(x, 30), core::kBlack) << "between the rails, x " << x;
        EXPECT_EQ(b.at(x, 52), W_) << "lower rail's top edge, x " << x;
        EXPECT_EQ(b.at(x, 58), S_) << "lower rail, x " << x;
        EXPECT_EQ(b.at(x, 59), core::kBlack) << "below the lower rail, x " << x;
    }
    // Post 1's pointed top and its foot at h + 60 (not painted).
    EXPECT_EQ(b.at(20, 4), core::kBlack);
    // The tip is one pixel at the post's centre and widens by one pixel to either side per row, so
    // the full width of x 16 to 24 is reached at y 9.
    EXPECT_EQ(b.at(20, 5), S_);
    EXPECT_EQ(b.at(19, 5), core::kBlack);
    EXPECT_EQ(b.at(19, 6), W_);
    EXPECT_EQ(b.at(19, 8), S_);
    EXPECT_EQ(b.at(21, 6), S_);
    EXPECT_EQ(b.at(16, 8), core::kBlack);
    EXPECT_EQ(b.at(16, 9), W_);
    EXPECT_EQ(b.at(24, 9), G_);
    EXPECT_EQ(b.at(20, 64), S_);
    EXPECT_EQ(b.at(20, 65), core::kBlack);
    // The 33rd post stands at x 640, just off-screen; its white left edge shows at 636.
    EXPECT_EQ(b.at(636, 30), W_);
}

// A group takes a stone and five plants, six records, but the next group starts five further on.
// Its stone therefore overwrites the fifth plant: group 0 writes records 0 to 5 and group 1 starts
// at 5.
TEST(Graveyard, GroupsOverlapByOneRecord) {
    FakeSaverWindow w(640, 480);
    for (int i = 0; i <= 32; ++i) w.rnd.expect(8, 0);
    const int colW = (640 - 100) / 5;  // 108
    for (int g = 0; g <= 9; ++g) {
        w.rnd.expect(3, g % 3);
        w.rnd.expect(colW - 50, g);
        w.rnd.expect(480 / 2 - 150, 2 * g);
        // The fifth plant still uses its three draws although its record is overwritten, so
        // leaving it out would shift the later draws.
        for (int r = 1; r <= 5; ++r) {
            w.rnd.expect(5, r - 1);
            w.rnd.expect(150, 10 * r);
            w.rnd.expect(60, r);
        }
    }
    subPaintGraveyard(w);
    EXPECT_TRUE(w.rnd.dry());
    const auto& s = w.state();
    EXPECT_EQ(s.PropCount, 48);
    for (int g = 0; g <= 9; ++g) {
        SCOPED_TRACE(g);
        const int b = 5 * g;
        // Two groups share a column, the odd one 240 lower. For g = 3 the stone is record 15 at x
        // 3 + 1 * 108 = 111 and y 6 + 240 = 246.
        const int sx = g + (g / 2) * colW;
        const int sy = 2 * g + (g % 2) * 240;
        EXPECT_EQ(s.PropKind[b], 18 + g % 3) << "a stone, not the previous group's fifth plant";
        EXPECT_EQ(s.PropX[b], sx);
        EXPECT_EQ(s.PropY[b], sy);
        // Plants are placed relative to their stone, starting 80 below it. The loop stops at 4
        // because the fifth plant's record belongs to the next group.
        for (int r = 1; r <= 4; ++r) {
            EXPECT_EQ(s.PropKind[b + r], 10 + r - 1);
            EXPECT_EQ(s.PropX[b + r], sx + 10 * r);
            EXPECT_EQ(s.PropY[b + r], sy + 80 + r);
        }
    }
    EXPECT_EQ(s.PropKind[50], 14) << "the last group's plants 49 and 50 lie beyond PropCount";
}

TEST(ScatteredProps, ElevenRecordsOfKinds15To17) {
    FakeSaverWindow w(640, 480);
    for (int i = 0; i <= 10; ++i) {
        w.rnd.expect(3, i % 3);
        w.rnd.expect(640, i);
        w.rnd.expect(380, i);
    }
    subScatterProps(w);
    EXPECT_TRUE(w.rnd.dry());
    // Records 0 to 10 are filled, and the count again names the last index.
    EXPECT_EQ(w.state().PropCount, 10);
    EXPECT_EQ(w.state().PropKind[10], 15 + 10 % 3);
    // The x draw is shifted left by 50, so a draw of 0 puts the prop partly or wholly off-screen.
    EXPECT_EQ(w.state().PropX[0], -50);
}

// Every scene with BackgroundsOn off: plain black, the table filled as the scene table
// says, no prop drawn and the pointer left alone.
TEST(SceneTable, EveryKindWithBackgroundsOff) {
    enum class Props { Bricks, Lined, Graveyard, Kept, Empty, Scattered };
    // The position in this table is the scene kind, so the order of the entries matters.
    const Props table[24] = {
        Props::Empty,     Props::Bricks,    Props::Bricks,    Props::Lined,     Props::Lined,
        Props::Graveyard, Props::Graveyard, Props::Kept,      Props::Empty,     Props::Empty,
        Props::Scattered, Props::Bricks,    Props::Empty,     Props::Lined,     Props::Scattered,
        Props::Kept,      Props::Bricks,    Props::Scattered, Props::Scattered, Props::Scattered,
        Props::Scattered, Props::Scattered, Props::Scattered, Props::Empty};
    for (std::int16_t kind = 0; kind <= 23; ++kind) {
        SCOPED_TRACE(kind);
        FakeSaverWindow w(640, 480);
        w.rnd.setFallback([](std::int32_t) { return 0; });
        auto& s = w.state();
        s.BackgroundsOn = false;
        s.BrickPlayAllowed = true;
        // The starting values differ from what the scenes should leave, so a scene that forgets to
        // clear the mode, the tag or the records is noticed.
        s.BrickPlayMode = true;
        s.SceneKind = kind;
        s.PropCount = 30;
        s.PropKind.fill(4);
        s.shpOutline.Tag = 2;
        // A white picture for kind 4 would leave visible pixels if the kept records were drawn,
        // which the all-black check would catch.
        w.pictures["imgLogo4"] = test::solid(50, 48, core::kWhite);
        subPaintScene(w);

        EXPECT_TRUE(test::allBlack(s.BackdropBitmap));
        EXPECT_TRUE(w.cursorSteps.empty());
        EXPECT_EQ(s.shpOutline.Tag, -1);
        const Props p = table[kind];
        EXPECT_EQ(s.BrickPlayMode, p == Props::Bricks);
        switch (p) {
        case Props::Bricks: EXPECT_EQ(s.PropCount, 48); break;
        case Props::Lined: EXPECT_EQ(s.PropCount, 16); EXPECT_EQ(s.PropKind[0], 7); break;
        case Props::Graveyard: EXPECT_EQ(s.PropCount, 48); EXPECT_EQ(s.PropKind[0], 18); break;
        case Props::Kept:
            EXPECT_EQ(s.PropCount, 15);
            // Records beyond the new count of 15 are left as they were, too.
            for (int i = 0; i < scene::kPropRecords; ++i) EXPECT_EQ(s.PropKind[i], 4);
            break;
        case Props::Empty:
            EXPECT_EQ(s.PropCount, 30);
            // Kind -1 marks an empty record. The count keeps its old value of 30, so the kinds,
            // not the count, tell that there is nothing to draw.
            for (int i = 0; i < scene::kPropRecords; ++i) EXPECT_EQ(s.PropKind[i], -1);
            break;
        case Props::Scattered: EXPECT_EQ(s.PropCount, 10); EXPECT_EQ(s.PropKind[10], 15); break;
        }
    }
}

TEST(SceneTable, KeptRecordsAreDrawnAgainOnTheClearedBackdrop) {
    FakeSaverWindow w(640, 480);
    w.rnd.setFallback([](std::int32_t) { return 0; });
    auto& s = w.state();
    s.SceneKind = 7;
    s.PropKind.fill(-1);
    s.PropKind[3] = 10;
    s.PropX[3] = 100;
    s.PropY[3] = 100;
    s.PropKind[16] = 10;  // beyond the kept records 0..15
    s.PropX[16] = 300;
    s.PropY[16] = 300;
    // The record's kind selects the picture by number, and the 4 x 4 square at (100, 100) covers
    // the sampled pixel (101, 101).
    w.pictures["imgLogo10"] = test::solid(4, 4, core::kWhite);
    // A colour other than black shows that the old backdrop is wiped before the kept props are
    // painted.
    s.BackdropBitmap.fill(core::rgb(1, 2, 3));
    subPaintScene(w);
    EXPECT_EQ(s.BackdropBitmap.at(101, 101), core::kWhite);
    EXPECT_EQ(s.BackdropBitmap.at(301, 301), core::kBlack);
    EXPECT_EQ(s.BackdropBitmap.at(0, 0), core::kBlack);
    EXPECT_LT(w.cursorCount, 0) << "no brick play: the pointer is hidden";
}

// Screens far below 640 x 350 make some ranges zero or negative; every scene must still
// keep its indexes in 0..50 and its draws at Random(0) = 0.
TEST(SceneTable, TinyScreensStayInBounds) {
    for (const int size : {1, 20, 120}) {
        for (std::int16_t kind = 0; kind <= 23; ++kind) {
            SCOPED_TRACE(testing::Message() << size << " kind " << kind);
            FakeSaverWindow w(size, size);
            // The highest possible answer to every draw pushes computed indexes and positions to
            // their upper ends.
            w.rnd.setFallback([](std::int32_t n) { return n > 0 ? n - 1 : 0; });
            w.state().SceneKind = kind;
            w.state().PropCount = 30;
            subPaintScene(w);
            EXPECT_LE(w.state().PropCount, 50);
        }
    }
}

} // namespace
} // namespace jk::scenery
