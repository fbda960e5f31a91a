/*
 * Feeds key, click, button and move events straight to the saver's input handlers on a 64 by 48
 * fake window and checks the bool that comes back: true ends the saver, false lets it run on. A
 * table pairs the kinds of input with brick play on or off. The tests after it set the mouse
 * fields of SceneState by hand to pin down the move rule: the first move becomes the origin, a
 * later one ends the saver once it is more than five pixels off on either axis, and brick play
 * leaves the origin untaken.
 */
#include "FakeSaverWindow.h"

#include "engine/SaverInput.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace jk::engine {

using namespace scene;
namespace {

using test::FakeSaverWindow;

struct InputCase {
    const char* name;
    bool brickPlay;
    std::function<bool(SaverWindow&)> handler;
    bool ends;
};

class InputTable : public testing::TestWithParam<InputCase> {};

TEST_P(InputTable, EndsTheSaverOrNot) {
    const InputCase& c = GetParam();
    FakeSaverWindow w(64, 48);
    w.state().BrickPlayMode = c.brickPlay;
    w.state().FirstMouseMove = false;  // origin (0, 0): the moves below stay within 5 pixels
    EXPECT_EQ(c.handler(w), c.ends);
}

bool key(SaverWindow& w) { return saverKeyDown(w); }
bool click(SaverWindow& w) { return saverClick(w); }
// The button is captured by value because the returned function is called long after this
// parameter is gone.
std::function<bool(SaverWindow&)> down(MouseButton b) {
    return [b](SaverWindow& w) { return saverMouseDown(w, b, 10, 10); };
}
std::function<bool(SaverWindow&)> up(MouseButton b) {
    return [b](SaverWindow& w) { return saverMouseUp(w, b, 10, 10); };
}
bool smallMove(SaverWindow& w) { return saverMouseMove(w, 3, 4); }
bool farMove(SaverWindow& w) { return saverMouseMove(w, 300, 400); }

INSTANTIATE_TEST_SUITE_P(
    Table, InputTable,
    testing::Values(
        InputCase{"KeyEnds", false, key, true},
        InputCase{"KeyEndsInBrickPlay", true, key, true},
        InputCase{"ClickEnds", false, click, true},
        InputCase{"ClickInBrickPlayDoesNot", true, click, false},
        InputCase{"LeftDownEnds", false, down(MouseButton::Left), true},
        InputCase{"RightDownEnds", false, down(MouseButton::Right), true},
        InputCase{"LeftDownPicksInBrickPlay", true, down(MouseButton::Left), false},
        InputCase{"RightDownEndsInBrickPlay", true, down(MouseButton::Right), true},
        InputCase{"MiddleDownEndsInBrickPlay", true, down(MouseButton::Middle), true},
        InputCase{"UpAloneDoesNot", false, up(MouseButton::Left), false},
        InputCase{"UpInBrickPlayDrops", true, up(MouseButton::Right), false},
        InputCase{"SmallMoveDoesNot", false, smallMove, false},
        InputCase{"FarMoveEnds", false, farMove, true},
        InputCase{"FarMoveCarriesInBrickPlay", true, farMove, false}),
    [](const testing::TestParamInfo<InputCase>& p) { return std::string(p.param.name); });

TEST(WakeUp, FirstMoveOnlyRecordsTheOrigin) {
    FakeSaverWindow w(64, 48);
    SceneState& s = w.state();
    s.FirstMouseMove = true;
    // Values the move cannot produce, so the checks below pass only if the handler wrote both
    // coordinates. Measured against them, the move to (700, 500) would also have ended the saver.
    s.MouseOriginX = -999;
    s.MouseOriginY = -999;
    EXPECT_FALSE(saverMouseMove(w, 700, 500));
    EXPECT_FALSE(s.FirstMouseMove);
    EXPECT_EQ(s.MouseOriginX, 700);
    EXPECT_EQ(s.MouseOriginY, 500);
    EXPECT_TRUE(saverMouseMove(w, 100, 100));  // a later move is measured from there
}

TEST(WakeUp, MoreThanFivePixelsOnEitherAxis) {
    struct Move {
        std::int16_t x, y;
        bool ends;
    };
    // The axes are judged separately: (105, 105) is about seven pixels away in a straight line,
    // yet five on each axis, so it does not end the saver.
    for (const Move m : {Move{105, 100, false}, Move{95, 100, false}, Move{100, 105, false},
                         Move{100, 95, false}, Move{105, 105, false}, Move{106, 100, true},
                         Move{94, 100, true}, Move{100, 106, true}, Move{100, 94, true}}) {
        FakeSaverWindow w(64, 48);
        SceneState& s = w.state();
        s.FirstMouseMove = false;
        s.MouseOriginX = 100;
        s.MouseOriginY = 100;
        EXPECT_EQ(saverMouseMove(w, m.x, m.y), m.ends) << "to (" << m.x << ", " << m.y << ")";
    }
}

TEST(WakeUp, BrickPlayLeavesTheFirstMoveForLater) {
    FakeSaverWindow w(64, 48);
    SceneState& s = w.state();
    s.FirstMouseMove = true;
    s.BrickPlayMode = true;
    EXPECT_FALSE(saverMouseMove(w, 300, 300));
    EXPECT_TRUE(s.FirstMouseMove);
    s.BrickPlayMode = false;
    // Had brick play recorded (300, 300), this move would be 290 pixels off and end the saver. It
    // becomes the origin instead, and x = 16 is then six away.
    EXPECT_FALSE(saverMouseMove(w, 10, 10));  // the first move outside brick play
    EXPECT_TRUE(saverMouseMove(w, 16, 10));
}

} // namespace
} // namespace jk::engine
