/*
 * Checks one tick of actor movement, mostly from tables of slot values before and after. Each test
 * builds its own FakeSaverWindow, places actors straight into the scene state, runs
 * subControlSkeleton and reads the slots back. Random numbers come from the window's script, which
 * has to be filled before the tick because a draw from an empty script fails the test. The suites
 * cover the frame edges, collisions between two actors and turning at props, and one test follows
 * a single actor over four ticks.
 */
#include "ActorSlot.h"
#include "FakeSaverWindow.h"

#include "engine/Motion.h"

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

// Table rows such as 537, 360 and 478 are worked out for this size, so changing either constant
// means reworking them.
constexpr std::int16_t kW = 640;
constexpr std::int16_t kH = 480;

// The motion tests use a window without pictures: nothing is drawn, only moved.
struct MoveCase {
    // Becomes part of the GoogleTest name, so it must be unique in its suite and hold only
    // letters, digits and underscores.
    const char* name;
    ActorSlot before;
    // Pairs of range and result, in the order asked for. Re-entry draws dy first (8 minus the draw
    // from 16), then the speed (the draw from 12 plus 2). The end of a turn draws the speed first,
    // then dy (4 minus the draw from 8). An empty list means the tick may draw nothing.
    std::vector<ScriptedRandom::Draw> draws;
    // Position includes the move, while new speeds act from the next tick. A finished turn also
    // sets x back by its new speed: at 541 a draw of 3 gives dx -5, and 541 + 5 = 546.
    ActorSlot after;
};

class OneActorTick : public testing::TestWithParam<MoveCase> {};

TEST_P(OneActorTick, MovesByTheRules) {
    const MoveCase& c = GetParam();
    FakeSaverWindow w(kW, kH);
    // In slot 7, an actor that the tick skipped for not being among the first slots would fail the
    // moving cases.
    placeActor(w.state(), 7, c.before);
    w.script().expectAll(c.draws);
    subControlSkeleton(w);
    EXPECT_EQ(actorAt(w.state(), 7), c.after);
    // The script itself catches a wrong range or one draw too many; only this check catches a draw
    // that was never asked for.
    EXPECT_EQ(w.script().pending(), 0U);
}

// {state, x, y, dx, dy, frame, step}
INSTANTIATE_TEST_SUITE_P(
    Edges, OneActorTick,
    testing::Values(
        MoveCase{"EmptySlotUntouched", {0, 5, 5, -50, -50, 3, 2}, {}, {0, 5, 5, -50, -50, 3, 2}},
        MoveCase{"HopperAtTenKeepsGoing", {1, 13, 200, -3, 0, 4, 2}, {}, {1, 10, 200, -3, 0, 6, 2}},
        MoveCase{"HopperAtNineTurns", {1, 12, 200, -3, 2, 4, 2}, {}, {8, 9, 202, 0, 0, 0, 1}},
        MoveCase{"HopperAtWMinus100KeepsGoing", {2, 537, 200, 3, 0, 15, 1}, {},
                 {2, kW - 100, 200, 3, 0, 0, 1}},
        MoveCase{"HopperAtWMinus99Turns", {2, 538, 200, 3, 1, 0, 1}, {}, {9, kW - 99, 201, 0, 0, 0, 1}},
        // State 11 has no rules of its own, so only the common ones act.
        MoveCase{"AtWIsNotOutside", {11, 639, 200, 1, 0, 0, 1}, {}, {11, kW, 200, 1, 0, 1, 1}},
        MoveCase{"AtWPlus1ReentersAtMinus100", {11, 640, 200, 1, 0, 0, 1}, {{16, 0}, {12, 11}},
                 {11, -100, 200, 13, 8, 1, 1}},
        MoveCase{"AtMinus133Stays", {11, -130, 200, -3, 0, 0, 1}, {}, {11, -133, 200, -3, 0, 1, 1}},
        MoveCase{"AtMinus134ReentersAtW", {11, -130, 200, -4, 0, 0, 1}, {{16, 15}, {12, 0}},
                 {11, kW, 200, -2, -7, 1, 1}},
        MoveCase{"AtY9TurnsDown", {11, 300, 12, 0, -3, 0, 1}, {}, {11, 300, 9, 0, 3, 1, 1}},
        MoveCase{"AtY10KeepsRising", {11, 300, 13, 0, -3, 0, 1}, {}, {11, 300, 10, 0, -3, 1, 1}},
        MoveCase{"BottomTurnsUp", {11, 300, 360, 0, 7, 0, 1}, {}, {11, 300, 367, 0, -7, 1, 1}},
        MoveCase{"BottomEdgeExactlyStays", {11, 300, 359, 0, 7, 0, 1}, {}, {11, 300, 366, 0, 7, 1, 1}},
        // The frame runs modulo SpriteLastFrame + 1 (16 for state 2).
        MoveCase{"FrameWrapsWithStepTwo", {2, 300, 200, 2, 0, 15, 2}, {}, {2, 302, 200, 2, 0, 1, 2}},
        MoveCase{"JoggerBelowTenReversesAndTurnsRight", {5, 15, 200, -8, 0, 0, 1}, {},
                 {6, 7, 200, 8, 0, 1, 1}},
        MoveCase{"JoggerPastWMinus100ReversesLeft", {6, 530, 200, 11, 0, 0, 1}, {},
                 {5, 541, 200, -11, 0, 1, 1}},
        MoveCase{"HopperWithPositiveSpeedBecomesRightward", {1, 300, 200, 4, 0, 0, 1}, {},
                 {2, 304, 200, 4, 0, 1, 1}},
        MoveCase{"State3SpeedMadePositive", {3, 300, 200, -4, 0, 0, 1}, {}, {3, 296, 200, 4, 0, 1, 1}},
        MoveCase{"State4SpeedMadeNegative", {4, 300, 200, 4, 0, 0, 1}, {}, {4, 304, 200, -4, 0, 1, 1}},
        MoveCase{"State7SpeedMadeNegative", {7, 300, 200, 4, 0, 0, 1}, {}, {7, 304, 200, -4, 0, 1, 1}},
        // Landing: not rising, bottom within the lowest 30 rows and not below, frame 0 or 1.
        MoveCase{"State10LandsOnFrameOne", {10, 300, 380, 0, 2, 0, 1}, {}, {17, 300, 382, 0, 0, 0, 1}},
        MoveCase{"State10MissesOnFrameTwo", {10, 300, 380, 0, 2, 1, 1}, {}, {10, 300, 382, 0, 2, 2, 1}},
        MoveCase{"State10BelowComesInFromTop", {10, 300, 478, 0, 5, 5, 1}, {},
                 {10, 300, -94, 0, 5, 6, 1}},
        MoveCase{"TurnEndsAtFrame16", {9, 541, 200, 0, 0, 15, 1}, {{12, 3}, {8, 0}},
                 {1, 546, 200, -5, 4, 0, 1}},
        MoveCase{"TurnEndsAfterStateEight", {8, 9, 200, 0, 0, 15, 1}, {{12, 11}, {8, 7}},
                 {2, -4, 200, 13, -3, 0, 1}}),
    [](const testing::TestParamInfo<MoveCase>& p) { return std::string(p.param.name); });

// PopulationTest shows that a jogger can start in state 5 at the right edge with positive speed.
// The first move reaches 648, past the edge, so it re-enters at -100. State 5 moves left, so the
// drawn speed 6 is stored as -6.
TEST(Motion, JoggerPlacedAtWMovingRightLeavesAtOnce) {
    FakeSaverWindow w(kW, kH);
    SceneState& s = w.state();
    placeActor(s, 0, {5, kW, 200, 8, 0, 0, 1});
    w.script().expect({{16, 8}, {12, 4}});  // re-entry: dy 0, speed 6

    subControlSkeleton(w);
    EXPECT_EQ(actorAt(s, 0), (ActorSlot{5, -100, 200, -6, 0, 1, 1}));
    // At -106 the jogger is still inside the left limit of -133, so nothing is drawn; being below
    // 10 turns it to state 6.
    subControlSkeleton(w);
    EXPECT_EQ(actorAt(s, 0), (ActorSlot{6, -106, 200, 6, 0, 2, 1}));
    // Still below 10, but state 6 already heads right and is not turned again.
    subControlSkeleton(w);
    EXPECT_EQ(actorAt(s, 0), (ActorSlot{6, -100, 200, 6, 0, 3, 1}));
    subControlSkeleton(w);
    EXPECT_EQ(actorAt(s, 0), (ActorSlot{6, -94, 200, 6, 0, 4, 1}));
}

struct PairCase {
    const char* name;
    // The highest slot index that collides, not a number of actors: 1 lets slots 0 and 1 meet, 0
    // leaves slot 1 out, though it still moves.
    std::int16_t actorCount;
    ActorSlot first, second;  // slots 0 and 1
    ActorSlot firstAfter, secondAfter;
};

class Collisions : public testing::TestWithParam<PairCase> {};

// Each axis goes by the signs of its two speeds: equal signs exchange them, otherwise both are
// negated, and a zero speed counts as otherwise. So dx 3 and 5 become 5 and 3, while dy -2 and 4
// become 2 and -4. Both slots are checked because a hit changes both.
TEST_P(Collisions, SwapOrNegate) {
    const PairCase& c = GetParam();
    FakeSaverWindow w(kW, kH);
    SceneState& s = w.state();
    s.ActorCount = c.actorCount;
    placeActor(s, 0, c.first);
    placeActor(s, 1, c.second);
    subControlSkeleton(w);
    EXPECT_EQ(actorAt(s, 0), c.firstAfter);
    EXPECT_EQ(actorAt(s, 1), c.secondAfter);
}

// Positions are compared after the move; every pair here starts still or moves to (300, 200).
INSTANTIATE_TEST_SUITE_P(
    Table, Collisions,
    testing::Values(
        PairCase{"SameWayExchanges", 1, {2, 297, 198, 3, 2, 0, 1}, {2, 339, 235, 5, 4, 0, 1},
                 {2, 300, 200, 5, 4, 1, 1}, {2, 344, 239, 3, 2, 1, 1}},
        PairCase{"OppositeWaysNegate", 1, {2, 297, 198, 3, 2, 0, 1}, {1, 353, 252, -4, -3, 0, 1},
                 {1, 300, 200, -3, -2, 1, 1}, {2, 349, 249, 4, 3, 1, 1}},
        // Horizontal and vertical are decided by themselves.
        PairCase{"AxesIndependent", 1, {2, 297, 198, 3, -2, 0, 1}, {2, 339, 235, 5, 4, 0, 1},
                 {2, 300, 196, 5, 2, 1, 1}, {2, 344, 239, 3, -4, 1, 1}},
        // The turning hopper keeps its zero speeds; the other one is turned back.
        PairCase{"TurningHopperStaysStill", 1, {2, 297, 198, 3, 2, 0, 1}, {9, 330, 230, 0, 0, 3, 1},
                 {1, 300, 200, -3, -2, 1, 1}, {9, 330, 230, 0, 0, 4, 1}},
        PairCase{"FiftyApartMiss", 1, {2, 297, 198, 3, 2, 0, 1}, {2, 345, 235, 5, 4, 0, 1},
                 {2, 300, 200, 3, 2, 1, 1}, {2, 350, 239, 5, 4, 1, 1}},
        // Only a lower index in state 0, 1 or 2 tests a pair.
        PairCase{"LowerIndexJoggerNeverTests", 1, {5, 292, 200, 8, 0, 0, 1}, {2, 297, 198, 3, 2, 0, 1},
                 {6, 300, 200, 8, 0, 1, 1}, {2, 300, 200, 3, 2, 1, 1}},
        PairCase{"AboveActorCountNeverCollides", 0, {2, 297, 198, 3, 2, 0, 1},
                 {2, 339, 235, 5, 4, 0, 1}, {2, 300, 200, 3, 2, 1, 1}, {2, 344, 239, 5, 4, 1, 1}}),
    [](const testing::TestParamInfo<PairCase>& p) { return std::string(p.param.name); });

struct ObstacleCase {
    const char* name;
    bool backgroundsOn;
    // As with pairs, the last index that takes part, so -1 excludes even slot 0.
    std::int16_t actorCount;
    ActorSlot before;
    std::vector<std::pair<std::int16_t, std::int16_t>> kind7Props;  // (x, y) in records 0..
    // A turn takes twice the move's dx off x and adds two rows: 300 - 8 = 292. The sign of dx is
    // settled only after all props, so a second turn in the same tick goes on to 284 instead of
    // back to 300.
    ActorSlot after;
};

class Obstacle : public testing::TestWithParam<ObstacleCase> {};

TEST_P(Obstacle, TurnsStatesThreeAndFour) {
    const ObstacleCase& c = GetParam();
    FakeSaverWindow w(kW, kH);
    SceneState& s = w.state();
    s.BackgroundsOn = c.backgroundsOn;
    s.ActorCount = c.actorCount;
    s.PropKind[0] = 3;  // a brick in the way changes nothing
    // Exactly on the state-3 point, so the cases that miss would turn if the prop's kind were
    // ignored.
    s.PropX[0] = 330;
    s.PropY[0] = 270;
    // Record 0 holds the brick, so the case's props start at record 1.
    for (std::size_t k = 0; k < c.kind7Props.size(); ++k) {
        s.PropKind[k + 1] = 7;
        s.PropX[k + 1] = c.kind7Props[k].first;
        s.PropY[k + 1] = c.kind7Props[k].second;
    }
    // Also a last index: with one obstacle it is 1, and record 1 is still tested.
    s.PropCount = static_cast<std::int16_t>(c.kind7Props.size());
    placeActor(s, 0, c.before);
    subControlSkeleton(w);
    EXPECT_EQ(actorAt(s, 0), c.after);
}

// After the move the actor stands at (300, 200): its state-3 point is (330, 270),
// its state-4 point (310, 270).
INSTANTIATE_TEST_SUITE_P(
    Table, Obstacle,
    testing::Values(
        ObstacleCase{"ThreeWithin14And19", true, 0, {3, 296, 199, 4, 1, 0, 1}, {{344, 289}},
                     {4, 292, 202, -4, 1, 1, 1}},
        ObstacleCase{"ThreeAt15Misses", true, 0, {3, 296, 199, 4, 1, 0, 1}, {{345, 270}},
                     {3, 300, 200, 4, 1, 1, 1}},
        ObstacleCase{"ThreeAt20RowsMisses", true, 0, {3, 296, 199, 4, 1, 0, 1}, {{330, 250}},
                     {3, 300, 200, 4, 1, 1, 1}},
        ObstacleCase{"FourWithin9", true, 0, {4, 304, 199, -4, 1, 0, 1}, {{301, 270}},
                     {3, 308, 202, 4, 1, 1, 1}},
        ObstacleCase{"FourAt10Misses", true, 0, {4, 304, 199, -4, 1, 0, 1}, {{300, 270}},
                     {4, 300, 200, -4, 1, 1, 1}},
        ObstacleCase{"BackgroundsOffNeverTurns", false, 0, {3, 296, 199, 4, 1, 0, 1}, {{330, 270}},
                     {3, 300, 200, 4, 1, 1, 1}},
        ObstacleCase{"OutsideTheCollisionGroup", true, -1, {3, 296, 199, 4, 1, 0, 1}, {{330, 270}},
                     {3, 300, 200, 4, 1, 1, 1}},
        // The second obstacle sees the state and place the first one left: 3 -> 4 -> 3.
        ObstacleCase{"NextPropSeesTheNewState", true, 0, {3, 296, 199, 4, 1, 0, 1},
                     {{330, 270}, {302, 272}}, {3, 284, 204, 4, 1, 1, 1}}),
    [](const testing::TestParamInfo<ObstacleCase>& p) { return std::string(p.param.name); });

} // namespace
} // namespace jk::engine
