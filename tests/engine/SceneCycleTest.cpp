#include "FakeSaverWindow.h"

#include "engine/SceneCycle.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace jk::engine {

using namespace scene;
namespace {

using test::FakeSaverWindow;
using test::ScriptedRandom;

struct LetterCase {
    const char* name;
    std::string letters;
    std::vector<ScriptedRandom::Draw> draws;  // every draw of the whole run, in order
    std::vector<int> scenes;                  // SceneKind after each change, from 1
    std::string lastLetter;                   // CurrentLetter after the run
};

class SceneLetters : public testing::TestWithParam<LetterCase> {};

TEST_P(SceneLetters, ChooseTheScenesInTurn) {
    const LetterCase& c = GetParam();
    SceneState s;
    s.SceneKind = 1;
    s.BounceLetters = c.letters;
    ScriptedRandom random;
    random.expectAll(c.draws);
    std::vector<int> scenes;
    for (std::size_t n = 0; n < c.scenes.size(); ++n) {
        s.SceneKind = nextSceneKind(findLetterCode(s, random), s.SceneKind, random);
        scenes.push_back(s.SceneKind);
    }
    EXPECT_EQ(scenes, c.scenes);
    EXPECT_EQ(s.CurrentLetter, c.lastLetter);
    EXPECT_EQ(random.pending(), 0U);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SceneLetters,
    testing::Values(
        // A, B and C draw Random(2) for their pair of scenes; D..J are fixed.
        LetterCase{"Default", "ABCDEFGHIJ", {{2, 0}, {2, 1}, {2, 0}, {2, 1}},
                   {1, 6, 3, 14, 13, 16, 11, 15, 7, 12, 2}, "A"},
        // The marker draws the letter (A or B) and then the scene of that letter.
        LetterCase{"RandomMarker", "ABCDEFGHIJK", {{2, 0}, {2, 1}, {2, 1}, {2, 0}, {2, 0}, {2, 0}},
                   {2, 5, 1}, ""},
        LetterCase{"TwelveLettersCycle", "ABCDEFGHIJKL", {{2, 0}, {2, 0}, {2, 0}, {2, 1}},
                   {1, 5, 3, 14, 13, 16, 11, 15, 7, 12, 20, 23, 2}, "A"},
        LetterCase{"TwoLettersAlternate", "AB", {{2, 0}, {2, 1}, {2, 1}, {2, 0}}, {1, 6, 2, 5}, "B"},
        LetterCase{"OneLetterRepeats", "A", {{2, 1}, {2, 0}, {2, 1}}, {2, 1, 2}, "A"},
        // The first occurrence is always found, so the cycle never gets past it.
        LetterCase{"TwiceNeverPasses", "AAB", {{2, 0}, {2, 1}, {2, 0}, {2, 1}}, {1, 2, 1, 2}, "A"},
        LetterCase{"CodeZeroAddsThree", "@", {}, {4, 7, 10, 13, 16, 19, 22, 1, 4}, "@"},
        LetterCase{"LowerCaseAddsTwo", "abc", {},
                   {3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 1, 3}, "a"},
        // Only a hand-made state has no letters; it counts as "any other letter".
        LetterCase{"NoLettersAddTwo", "", {}, {3, 5}, ""}),
    [](const testing::TestParamInfo<LetterCase>& p) { return std::string(p.param.name); });

TEST(LetterCode, CountsFromTheCharacterBeforeA) {
    EXPECT_EQ(letterCode('@'), 0);
    EXPECT_EQ(letterCode('A'), 1);
    EXPECT_EQ(letterCode('L'), 12);
    EXPECT_EQ(letterCode('a'), 33);
    EXPECT_EQ(letterCode('1'), -15);
    EXPECT_EQ(letterCode('\xE9'), 0xE9 - 64);  // a byte above 127 is no letter either
}

// Letter "J" gives scene 12: with MaxActors 0 one state-12 actor and an empty backdrop,
// which keeps the scene change's draws few.
void expectOneActorScene(FakeSaverWindow& w) {
    w.script().expect({{0, 0}, {16, 8}, {10, 0}, {2, 0}, {480 - 120, 0}});
}

struct TickCase {
    const char* name;
    std::int16_t sceneTicks;
    std::int32_t startCount;
    std::vector<bool> changes;  // per tick
};

class SceneLength : public testing::TestWithParam<TickCase> {};

TEST_P(SceneLength, ChangesOnTheRightTicks) {
    const TickCase& c = GetParam();
    FakeSaverWindow w(640, 480);
    SceneState& s = w.state();
    s.BounceLetters = "J";
    s.SceneTicks = c.sceneTicks;
    s.TickCount = c.startCount;
    std::vector<bool> changes;
    for (std::size_t n = 0; n < c.changes.size(); ++n) {
        if (c.changes[n]) expectOneActorScene(w);
        changes.push_back(countTickAndChangeScene(w));
    }
    EXPECT_EQ(changes, c.changes);
    EXPECT_EQ(w.script().pending(), 0U);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SceneLength,
    testing::Values(
        // The start-up presets the count to SceneTicks, so the first tick always changes.
        TickCase{"EverySceneTicksthTick", 3, 3, {true, false, false, true, false, false, true}},
        TickCase{"OneTickScenes", 1, 1, {true, true, true}},
        TickCase{"NegativeSceneTicksEveryTick", -3146, -3146, {true, true, true}},
        // The 32-bit count wraps to its lowest value instead of overflowing.
        TickCase{"CountWrapsWithoutChange", 550, INT32_MAX, {false, false}}),
    [](const testing::TestParamInfo<TickCase>& p) { return std::string(p.param.name); });

TEST(SceneChange, ResetsTheCountPopulatesAndPaints) {
    FakeSaverWindow w(640, 480);
    SceneState& s = w.state();
    s.BounceLetters = "J";
    s.SceneKind = 1;
    s.TickCount = 99;
    s.BackdropBitmap.fill(core::rgb(1, 2, 3));
    expectOneActorScene(w);
    changeScene(w);
    EXPECT_EQ(s.TickCount, 0);
    EXPECT_EQ(s.SceneKind, 12);
    EXPECT_EQ(s.ActorState[0], 12);
    EXPECT_EQ(s.BackdropBitmap.at(5, 5), core::kBlack);  // painted anew
    EXPECT_EQ(w.script().pending(), 0U);
}

} // namespace
} // namespace jk::engine
