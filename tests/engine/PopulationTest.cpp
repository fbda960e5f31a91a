#include "ActorSlot.h"
#include "FakeSaverWindow.h"

#include "engine/Population.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace jk::engine {

using namespace scene;
namespace {

using test::ActorSlot;
using test::actorAt;
using test::FakeSaverWindow;
using test::placeActor;
using test::ScriptedRandom;

constexpr int kW = 640;
constexpr int kH = 480;

// The slot values an earlier scene left behind, to see which ones the population keeps.
constexpr ActorSlot kLeftOver{0, 333, 44, -9, 5, 7, 2};

struct StartCase {
    const char* name;
    std::int16_t scene;
    int height;
    std::vector<ScriptedRandom::Draw> draws;  // after ActorCount's Random(0)
    ActorSlot expected;
};

class StartValues : public testing::TestWithParam<StartCase> {};

// MaxActors 0: one actor in slot 0, ActorCount Random(0) = 0.
TEST_P(StartValues, PerState) {
    const StartCase& c = GetParam();
    FakeSaverWindow w(kW, c.height);
    SceneState& s = w.state();
    s.SceneKind = c.scene;
    s.MaxActors = 0;
    for (int i = 0; i < kActorSlots; ++i) placeActor(s, i, kLeftOver);
    s.ActorState[1] = 5;  // emptied like every other slot
    w.script().expect(0, 0);
    w.script().expectAll(c.draws);

    subPopulateSkeletons(w);

    EXPECT_EQ(actorAt(s, 0), c.expected);
    EXPECT_EQ(s.ActorCount, 0);
    for (int i = 1; i < kActorSlots; ++i) EXPECT_EQ(s.ActorState[i], 0) << "slot " << i;
    EXPECT_EQ(w.script().pending(), 0U);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StartValues,
    testing::Values(
        // Draws: DY 8 - R(16), frame R(10), step R(2) + 1, row R(H - h), then by state.
        StartCase{"HopperLeftEntersAtRightEdge", 1, kH,
                  {{16, 0}, {10, 3}, {2, 1}, {kH - 125, 100}, {12, 11}},
                  {1, kW, 100, -13, 4, 3, 2}},
        StartCase{"HopperRightEntersAtMinus100", 2, kH,
                  {{16, 15}, {10, 9}, {2, 0}, {kH - 125, 354}, {12, 0}},
                  {2, -100, 354, 2, -3, 9, 1}},
        StartCase{"JoggerMovingRight", 5, kH,
                  {{16, 1}, {10, 0}, {2, 0}, {kH - 115, 0}, {8, 7}, {3, 1}},
                  {5, kW, 0, 15, 7, 0, 1}},
        StartCase{"JoggerNegatedOneTimeInThree", 6, kH,
                  {{16, 15}, {10, 0}, {2, 0}, {kH - 115, 0}, {8, 0}, {3, 2}},
                  {6, kW, 0, -8, -7, 0, 1}},
        StartCase{"State7LikeAJogger", 7, kH,
                  {{16, 8}, {10, 0}, {2, 0}, {kH - 80, 1}, {8, 3}, {3, 2}},
                  {7, kW, 1, -11, 0, 0, 1}},
        // States without a start rule keep the slot's x and horizontal speed.
        StartCase{"State3KeepsXAndSpeed", 3, kH,
                  {{16, 2}, {10, 4}, {2, 1}, {kH - 130, 7}},
                  {3, kLeftOver.x, 7, kLeftOver.dx, 6, 4, 2}},
        StartCase{"State14KeepsXAndSpeed", 14, kH,
                  {{16, 8}, {10, 0}, {2, 0}, {kH - 143, 0}},
                  {14, kLeftOver.x, 0, kLeftOver.dx, 0, 0, 1}},
        // Scene 0: the slot is drawn like the others, with sprite height 0, but stays empty.
        StartCase{"SceneZeroLeavesTheSlotEmpty", 0, kH,
                  {{16, 8}, {10, 2}, {2, 1}, {kH, 479}},
                  {0, kLeftOver.x, 479, kLeftOver.dx, 0, 2, 2}},
        // A screen lower than the sprite: Random of a negative range gives row 0.
        StartCase{"TinyScreenPutsTheActorOnRowZero", 1, 100,
                  {{16, 8}, {10, 0}, {2, 0}, {100 - 125, 0}, {12, 0}},
                  {1, kW, 0, -2, 0, 0, 1}}),
    [](const testing::TestParamInfo<StartCase>& p) { return std::string(p.param.name); });

TEST(Population, HalvedVerticalSpeedTruncatesTowardZero) {
    const std::int16_t expected[16] = {4, 3, 3, 2, 2, 1, 1, 0, 0, 0, -1, -1, -2, -2, -3, -3};
    for (int r = 0; r < 16; ++r) {
        FakeSaverWindow w(kW, kH);
        w.state().SceneKind = 1;
        w.script().expect({{0, 0}, {16, r}, {10, 0}, {2, 0}, {kH - 125, 0}, {12, 0}});
        subPopulateSkeletons(w);
        EXPECT_EQ(w.state().ActorDY[0], expected[r]) << "Random(16) = " << r;
    }
}

// Per slot: DY, frame, step, state R(21) + 1, row for that state's height, then its rule.
void expectMixedSlot(ScriptedRandom& r, int stateDraw, std::int16_t height) {
    r.expect({{16, 8}, {10, 0}, {2, 0}, {21, stateDraw}, {kH - height, 0}});
}

TEST(Population, MixedScenesDrawAStatePerActor) {
    for (const std::int16_t scene : {8, 9, 23}) {
        FakeSaverWindow w(kW, kH);
        SceneState& s = w.state();
        s.SceneKind = scene;
        s.MaxActors = 3;
        w.script().expect(3, 2);
        expectMixedSlot(w.script(), 0, 125);  // state 1
        w.script().expect(12, 0);
        expectMixedSlot(w.script(), 20, 132);  // state 21, the highest a mixed scene gives
        expectMixedSlot(w.script(), 9, 94);    // state 10
        expectMixedSlot(w.script(), 4, 115);   // state 5
        w.script().expect({{8, 0}, {3, 0}});

        subPopulateSkeletons(w);

        EXPECT_EQ(s.ActorCount, 2) << "scene " << scene;
        const std::vector<int> states(s.ActorState.begin(), s.ActorState.begin() + 5);
        EXPECT_EQ(states, (std::vector<int>{1, 21, 10, 5, 0})) << "scene " << scene;
        EXPECT_EQ(w.script().pending(), 0U);
    }
}

struct LimitCase {
    const char* name;
    std::int16_t maxActors;
    int lastFilled;
};

class MaxActorsRange : public testing::TestWithParam<LimitCase> {};

TEST_P(MaxActorsRange, FillsSlotsZeroToMaxActors) {
    const LimitCase& c = GetParam();
    FakeSaverWindow w(kW, kH);
    SceneState& s = w.state();
    s.SceneKind = 14;
    s.MaxActors = c.maxActors;
    w.script().expect(c.lastFilled, c.lastFilled == 0 ? 0 : c.lastFilled - 1);
    for (int i = 0; i <= c.lastFilled; ++i) w.script().expect({{16, 8}, {10, 0}, {2, 0}, {kH - 143, 0}});

    subPopulateSkeletons(w);

    EXPECT_EQ(s.ActorCount, c.lastFilled == 0 ? 0 : c.lastFilled - 1);
    for (int i = 0; i < kActorSlots; ++i)
        EXPECT_EQ(s.ActorState[i], i <= c.lastFilled ? 14 : 0) << "slot " << i;
    EXPECT_EQ(w.script().pending(), 0U);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MaxActorsRange,
    testing::Values(LimitCase{"Default12", 12, 12}, LimitCase{"Zero", 0, 0},
                    LimitCase{"Fifty", 50, 50},
                    // Hand-edited settings beyond the table are limited to 0..50.
                    LimitCase{"AboveFiftyLimited", 300, 50}, LimitCase{"NegativeLimited", -4, 0}),
    [](const testing::TestParamInfo<LimitCase>& p) { return std::string(p.param.name); });

} // namespace
} // namespace jk::engine
