// Scene changes through the real scenery: the brick layout file written while the
// ending scene's bricks are still in the table, brick play with backdrops off, and
// the props a brick scene leaves to the scene after it.
#include "FakeSaverWindow.h"
#include "kernel/TempFolder.h"

#include "engine/Motion.h"
#include "engine/SaverInput.h"
#include "engine/SceneCycle.h"
#include "scenery/BrickFile.h"

#include <gtest/gtest.h>

#include <string>

namespace jk::engine {

using namespace scene;
namespace {

using test::FakeSaverWindow;

constexpr int kW = 640;
constexpr int kH = 480;
constexpr core::Pixel kBrick = core::rgb(0, 200, 0);

// Record i of a test layout: cubes in a grid of 60 × 70 cells, no two pick boxes touching.
std::int16_t gridX(int i) { return static_cast<std::int16_t>(10 + (i % 10) * 60); }
std::int16_t gridY(int i) { return static_cast<std::int16_t>(10 + (i / 10) * 70); }

class SceneChangeWithScenery : public ::testing::Test {
protected:
    SceneChangeWithScenery() : w(kW, kH) {
        w.setBrickFilePath(folder.path() / "flyshank.dat");
        core::Bitmap picture(50, 48);
        picture.fill(kBrick);
        core::Bitmap mask(50, 48);
        mask.fill(core::kBlack);  // the whole cube
        w.addPicture("imgLogo2", std::move(picture));
        w.addPicture("imgLogoMask2", std::move(mask));
        SceneState& s = w.state();
        s.MaxActors = 0;
        s.FirstMouseMove = false;
        for (int i = 0; i < kPropRecords; ++i) {
            s.PropX[i] = gridX(i);
            s.PropY[i] = gridY(i);
            s.PropKind[i] = 2;
        }
        s.PropCount = 48;
    }

    std::filesystem::path brickFile() const { return w.brickFilePath(); }

    /// A layout file whose every field holds 257, so a read of it shows.
    void staleFile() { testing::writeBytes(brickFile(), std::string(588, '\x01')); }

    /// The population's draws for MaxActors 0 in a scene of the given state.
    void expectOneActor(std::int16_t state) {
        w.script().expect({{0, 0}, {16, 8}, {10, 0}, {2, 0}});
        w.script().expect(kH - w.state().SpriteHeight[state], 0);
        if (state == 1) w.script().expect(12, 0);
        if (state == 7) w.script().expect({{8, 0}, {3, 0}});
    }
    /// One inscription draw (no text) per record 0..last.
    void expectPropsDrawn(int last) {
        for (int i = 0; i <= last; ++i) w.script().expect(3, 0);
    }

    testing::TempFolder folder;
    FakeSaverWindow w;
};

// The layout is saved when a scene ends only with brick play on and saving set, and it
// is saved before the next scene is laid out: a following brick scene reads it back.
TEST_F(SceneChangeWithScenery, SavesTheEndingScenesBricksOnlyInBrickPlayWithSaving) {
    struct Case {
        const char* name;
        bool playing, saving;
        const char* letters;
    };
    for (const Case c : {Case{"play off, saving", false, true, "J"},
                         Case{"play on, not saving", true, false, "J"},
                         Case{"play on, saving", true, true, "J"},
                         Case{"play on, saving, into a brick scene", true, true, "A"}}) {
        SCOPED_TRACE(c.name);
        staleFile();
        SceneState& s = w.state();
        s.BrickPlayMode = c.playing;
        s.SaveBricks = c.saving;
        s.BrickPlayAllowed = true;
        s.PropKind.fill(2);  // an earlier case's empty scene cleared them
        s.PropX[0] = -15;
        s.CurrentLetter.clear();
        s.BounceLetters = c.letters;
        if (c.letters[0] == 'A') {
            w.script().expect(2, 0);  // scene 1
            expectOneActor(1);
        } else {
            expectOneActor(12);  // "J": an empty scene
        }

        changeScene(w);

        EXPECT_EQ(w.script().pending(), 0U);
        const std::string bytes = testing::readBytes(brickFile());
        ASSERT_EQ(bytes.size(), 588u);
        const bool written = c.playing && c.saving;
        EXPECT_EQ(bytes.substr(0, 4), written ? std::string("\xF1\xFF\xFF\xFF") : std::string(4, '\x01'));
        if (c.letters[0] == 'A') {
            EXPECT_EQ(s.SceneKind, 1);
            EXPECT_EQ(s.PropX[0], -15) << "the new scene read the layout the old one wrote";
            EXPECT_EQ(s.PropY[48], gridY(48));
        }
    }
}

// A scatter scene: the actors' draws all come before the props', whose ranges differ.
TEST_F(SceneChangeWithScenery, PopulatesBeforeLayingOutTheProps) {
    w.state().BounceLetters = "D";  // scene 14
    expectOneActor(14);
    for (int i = 0; i <= 10; ++i) w.script().expect({{3, 0}, {kW, 0}, {kH - 100, 0}});
    changeScene(w);
    EXPECT_EQ(w.state().SceneKind, 14);
    EXPECT_EQ(w.state().PropCount, 10);
    EXPECT_EQ(w.script().pending(), 0U);
}

// Backdrops off: the brick scene is black and leaves the pointer hidden, yet brick play
// is on, a press on a brick's place picks it and its outline shows in the frame.
TEST_F(SceneChangeWithScenery, BrickPlayWithBackdropsOff) {
    SceneState& s = w.state();
    ASSERT_TRUE(scenery::writeBrickFile(s, brickFile()));
    s.BackgroundsOn = false;
    s.BrickPlayAllowed = true;
    s.SaveBricks = true;
    s.BounceLetters = "A";
    w.showCursor(false);
    w.script().expect(2, 0);
    expectOneActor(1);

    changeScene(w);
    EXPECT_TRUE(s.BrickPlayMode);
    EXPECT_EQ(w.cursorCount(), -1);
    for (int y = 0; y < kH; y += 7)
        for (int x = 0; x < kW; x += 7) ASSERT_EQ(s.BackdropBitmap.at(x, y), core::kBlack);

    EXPECT_FALSE(saverMouseDown(w, MouseButton::Left, 20, 20));
    EXPECT_EQ(w.cursor(), kCursorGrab);
    EXPECT_EQ(s.shpOutline.Tag, 2);
    subControlSkeleton(w);
    EXPECT_EQ(s.FrameBitmap.at(35, 34), core::kWhite) << "the silhouette, inverted black";
    EXPECT_EQ(s.FrameBitmap.at(59, 57), core::kWhite);
    EXPECT_EQ(s.FrameBitmap.at(60, 34), core::kBlack) << "right of the outline";

    EXPECT_FALSE(saverMouseUp(w, MouseButton::Left, 300, 300));
    EXPECT_EQ(s.PropX[48], 292) << "dropped and moved to the end";
    EXPECT_EQ(s.BackdropBitmap.at(300, 300), core::kBlack) << "and still not drawn";
    EXPECT_EQ(w.cursorCount(), -1);
    EXPECT_EQ(w.script().pending(), 0U);
}

// A brick scene, one brick dropped, then scene 7: records 0..15 are drawn where they
// stood (the dropped brick went to the end and is not among them), nothing moves any
// more, and the mouse is measured from the brick press again.
TEST_F(SceneChangeWithScenery, TheSceneAfterABrickSceneKeepsItsFirstSixteenRecordsStill) {
    SceneState& s = w.state();
    ASSERT_TRUE(scenery::writeBrickFile(s, brickFile()));
    s.BackgroundsOn = true;
    s.BrickPlayAllowed = true;
    s.SaveBricks = true;
    s.BounceLetters = "AI";
    w.script().expect(2, 0);
    expectOneActor(1);
    expectPropsDrawn(48);
    changeScene(w);
    ASSERT_TRUE(s.BrickPlayMode);
    EXPECT_GE(w.cursorCount(), 0);

    // Record 3 at (190, 10), picked at (200, 20) and dropped 400 rows lower.
    EXPECT_FALSE(saverMouseDown(w, MouseButton::Left, 200, 20));
    EXPECT_FALSE(saverMouseMove(w, 200, 420));
    expectPropsDrawn(48);
    EXPECT_FALSE(saverMouseUp(w, MouseButton::Left, 200, 420));
    ASSERT_EQ(s.PropY[48], 412);

    expectOneActor(7);
    expectPropsDrawn(15);
    changeScene(w);
    EXPECT_EQ(s.SceneKind, 7);
    EXPECT_EQ(s.PropCount, 15);
    EXPECT_FALSE(s.BrickPlayMode);
    EXPECT_LT(w.cursorCount(), 0);
    EXPECT_EQ(w.script().pending(), 0U);

    const core::Bitmap& b = s.BackdropBitmap;
    const auto centre = [&](int x, int y) { return b.at(x + 25, y + 24); };
    EXPECT_EQ(centre(gridX(0), gridY(0)), kBrick);
    EXPECT_EQ(centre(gridX(16), gridY(16)), kBrick) << "now record 15";
    EXPECT_EQ(centre(gridX(3), gridY(3)), core::kBlack) << "the dropped brick left";
    EXPECT_EQ(centre(192, 412), core::kBlack) << "dropped to record 48, beyond 15";
    EXPECT_EQ(centre(gridX(17), gridY(17)), core::kBlack) << "now record 16";

    const auto before = s.PropX;
    EXPECT_TRUE(saverMouseDown(w, MouseButton::Left, 20, 20)) << "a press ends the saver now";
    EXPECT_EQ(s.PropX, before);
    EXPECT_FALSE(saverMouseMove(w, 205, 20)) << "5 pixels from the brick press";
    EXPECT_TRUE(saverMouseMove(w, 200, 26));
}

} // namespace
} // namespace jk::engine
