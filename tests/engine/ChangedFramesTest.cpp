// Composing only what changed shows the same pictures as composing every frame
// whole. Two saver windows with the real art run the same scenes side by side from
// the same generator: one composes and shows only the changed rectangles, the
// other composes and shows every frame whole. After every tick the picture that
// the first one's rectangles add up to must equal the second one's frame, pixel
// for pixel; a difference writes both as PNG.
#include "FakeSaverWindow.h"

#include "Assets.h"
#include "engine/Motion.h"
#include "engine/SaverInput.h"
#include "engine/SceneCycle.h"
#include "platform/core/Font.h"
#include "platform/core/Png.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace jk::engine {

using namespace scene;
namespace {

using test::FakeSaverWindow;

struct RunCase {
    const char* name;
    int width, height;
    std::int16_t maxActors;  ///< 0, 11, 50: one, twelve or all 51 actors
    const char* letters;     ///< the scenes in turn
    bool brickPlay;
    int ticks;
    bool intoWindow = false;  ///< composed into the window's own memory, which is replaced now and then
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

// Letters A to L give every scene the letters reach (hoppers, joggers, lines, bricks,
// graveyard, props, the mixed scenes); Z and @ step on by 2 and 3 to the others.
constexpr const char* kEveryScene = "ABCDEFGHIJKLZ@";
constexpr std::int16_t kTicksPerScene = 40;

/// Brick play as a hand does it, the same on both windows: in every 30 ticks of a brick
/// scene a brick is picked, carried up and left until its outline leaves the screen, back
/// across the actors, and dropped.
struct Hand {
    void play(SaverWindow& w, int tick) {
        SceneState& s = w.state();
        if (!s.BrickPlayMode) return;
        const int phase = tick % 30;
        if (phase == 3) {
            const int brick = (tick / 30) % (s.PropCount + 1);
            x0 = s.PropX[brick] + 20;
            y0 = s.PropY[brick] + 20;
            (void)saverMouseDown(w, MouseButton::Left, wrap(x0), wrap(y0));
        } else if (phase > 3 && phase < 24) {
            (void)saverMouseMove(w, wrap(x0 + dx(phase - 3)), wrap(y0 + dy(phase - 3)));
        } else if (phase == 24) {
            (void)saverMouseUp(w, MouseButton::Left, wrap(x0 + dx(20)), wrap(y0 + dy(20)));
        }
    }
    static int dx(int step) { return step < 8 ? -25 * step : -200 + 40 * (step - 8); }
    static int dy(int step) { return step < 8 ? -20 * step : -160 + 30 * (step - 8); }
    static std::int16_t wrap(int v) { return static_cast<std::int16_t>(v); }
    int x0 = 0, y0 = 0;  ///< the press point of the drag
};

/// One of the two windows, with its own generator seeded alike.
struct Twin {
    Twin(const RunCase& c, core::FontLibrary& fonts) : window(c.width, c.height), random(1234) {
        for (const assets::Asset& a : assets::all()) {
            if (!a.name.starts_with("img")) continue;
            if (auto picture = core::loadPng(a.png)) window.addPicture(std::string(a.name), *picture);
        }
        window.setFonts(&fonts);
        window.keepPresentedFrames(true);
        window.script().setFallback([this](std::int32_t n) { return random.random(n); });
        SceneState& s = window.state();
        s.MaxActors = c.maxActors;
        s.BounceLetters = c.letters;
        s.SceneTicks = kTicksPerScene;
        s.TickCount = kTicksPerScene;  // the first tick changes the scene
        s.PropCount = 30;
        s.BackgroundsOn = true;
        s.BrickPlayAllowed = c.brickPlay;
        s.FirstMouseMove = false;
    }
    FakeSaverWindow window;
    core::ProgramRandom random;
    Hand hand;
};

void oneTick(Twin& t, int tick, bool whole) {
    countTickAndChangeScene(t.window);
    if (whole) requestWholeFrame(t.window.state());
    subControlSkeleton(t.window);
    t.hand.play(t.window, tick);
}

bool sameActors(const SceneState& a, const SceneState& b) {
    return a.ActorState == b.ActorState && a.ActorX == b.ActorX && a.ActorY == b.ActorY &&
           a.ActorFrame == b.ActorFrame && a.SceneKind == b.SceneKind;
}

class ChangedFrames : public testing::TestWithParam<RunCase> {};

TEST_P(ChangedFrames, ShowTheSamePicturesAsWholeFramesTickByTick) {
    const RunCase& c = GetParam();
    core::FontLibrary fonts;
    Twin changed(c, fonts);
    Twin whole(c, fonts);
    const std::int64_t frameArea = std::int64_t{c.width} * c.height;
    int partialTicks = 0, heldTicks = 0, brickScenes = 0;
    if (c.intoWindow) changed.window.composeIntoWindow(7);
    for (int tick = 0; tick < c.ticks; ++tick) {
        if (c.intoWindow && tick % 97 == 50) changed.window.newWindowMemory();
        oneTick(changed, tick, false);
        oneTick(whole, tick, true);
        const SceneState& s = changed.window.state();
        ASSERT_TRUE(sameActors(s, whole.window.state())) << "the twins parted at tick " << tick;

        const core::Bitmap& shown = changed.window.lastPresented();
        const core::Bitmap& expected = whole.window.state().FrameBitmap;
        if (!(shown == expected)) {
            const std::filesystem::path base = std::filesystem::current_path() /
                                               ("changed-frames-" + std::string(c.name) + "-" +
                                                std::to_string(tick));
            core::savePng(shown, base.string() + "-changed.png");
            core::savePng(expected, base.string() + "-whole.png");
            FAIL() << "tick " << tick << " (scene " << s.SceneKind << ") differs; see " << base
                   << "-changed.png and -whole.png";
        }
        std::int64_t area = 0;
        for (const core::Rect& r : changed.window.lastChanged()) area += r.area();
        if (area < frameArea) ++partialTicks;
        if (s.shpOutline.Tag != -1) ++heldTicks;
        if (s.BrickPlayMode && s.TickCount == 0) ++brickScenes;
    }
    // The run proves something only when most frames took the changed path.
    EXPECT_GT(partialTicks, c.ticks / 2);
    if (c.brickPlay) {
        EXPECT_GT(brickScenes, 0);
        EXPECT_GT(heldTicks, 10) << "no brick was carried";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ChangedFrames,
    testing::Values(RunCase{"OneActor", 640, 480, 0, kEveryScene, true, 600},
                    RunCase{"TwelveActors", 640, 480, 11, kEveryScene, true, 600},
                    RunCase{"AllActors", 640, 480, 50, kEveryScene, true, 600},
                    RunCase{"Bricks", 800, 600, 11, "AG", true, 300},
                    RunCase{"TinyScreen", 48, 36, 11, kEveryScene, true, 600},
                    RunCase{"NarrowScreen", 120, 700, 50, kEveryScene, false, 300},
                    RunCase{"LargeScreen", 1920, 1080, 50, kEveryScene, true, 120},
                    RunCase{"IntoWindowMemory", 640, 480, 11, kEveryScene, true, 400, true}),
    [](const testing::TestParamInfo<RunCase>& p) { return std::string(p.param.name); });

} // namespace
} // namespace jk::engine
