// The timer against the host clock: it never nests, never queues, and enabling
// starts the interval anew.

#include "ScriptForm.h"
#include "platform/headless/HeadlessHost.h"
#include "platform/ui/Timer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace jk::ui::test {
namespace {

using ::testing::ElementsAre;

struct TimerFixture {
    Script script;
    headless::HeadlessHost host;
    Application app{host};
    ScriptForm& form = app.createForm<ScriptForm>(script);
    std::vector<std::uint64_t> ticks;
    /// Runs the loop until `count` ticks were seen.
    void runTicks(Timer& timer, std::size_t count, std::function<void()> tick) {
        timer.onTimer = [this, count, tick](Timer&) {
            ticks.push_back(host.nowMs());
            tick();
            if (ticks.size() == count) app.terminate(1);
        };
        app.run();
    }
};

TEST(Timer, ASlowTickIsFollowedByOneTickNotABurst) {
    TimerFixture f;
    auto& timer = f.form.add<Timer>("Timer1", 10);
    f.runTicks(timer, 4, [&] { f.host.advance(35); });
    // Due at 10; each tick takes 35 ms, so the next is due at once, but only once.
    EXPECT_THAT(f.ticks, ElementsAre(10, 45, 80, 115));
}

// A daemon's SIGSTOP and SIGCONT look like a tick that took as long as the pause.
TEST(Timer, APauseOfTheWholeProgramIsFollowedByOneTickNotTheMissedOnes) {
    TimerFixture f;
    auto& timer = f.form.add<Timer>("Timer1", 10);
    f.runTicks(timer, 3, [&] {
        if (f.ticks.size() == 1) f.host.advance(100000);
    });
    EXPECT_THAT(f.ticks, ElementsAre(10, 100010, 100020));
}

TEST(Timer, TheSaverPatternWaitsAFullIntervalAfterEachTick) {
    TimerFixture f;
    auto& timer = f.form.add<Timer>("Timer1", 10);
    int depth = 0, deepest = 0;
    f.runTicks(timer, 4, [&] {
        timer.setEnabled(false);
        deepest = std::max(deepest, ++depth);
        f.host.advance(25);
        f.app.processMessages();
        --depth;
        timer.setEnabled(true);
    });
    EXPECT_THAT(f.ticks, ElementsAre(10, 45, 80, 115));
    EXPECT_EQ(deepest, 1);
}

TEST(Timer, NeverNestsEvenWhenItsTickHandlesMessagesWhileStillEnabled) {
    TimerFixture f;
    auto& timer = f.form.add<Timer>("Timer1", 10);
    auto& other = f.form.add<Timer>("Timer2", 5);
    int depth = 0, deepest = 0, otherTicks = 0;
    other.onTimer = [&](Timer&) { ++otherTicks; };
    f.runTicks(timer, 3, [&] {
        deepest = std::max(deepest, ++depth);
        f.host.advance(50);
        f.app.processMessages();  // the other timer may run here; this one may not
        --depth;
    });
    EXPECT_EQ(deepest, 1);
    EXPECT_GE(otherTicks, 3);
}

TEST(Timer, DisablingStopsItAndEnablingStartsTheIntervalAnew) {
    TimerFixture f;
    auto& timer = f.form.add<Timer>("Timer1", 10);
    auto& control = f.form.add<Timer>("Control", 7);
    int step = 0;
    control.onTimer = [&](Timer& t) {
        if (++step == 1) timer.setEnabled(false);  // at 7
        if (step == 3) timer.setEnabled(true);     // at 21: due at 31
        if (step == 6) t.setEnabled(false);
    };
    f.runTicks(timer, 2, [] {});
    EXPECT_THAT(f.ticks, ElementsAre(31, 41));
}

} // namespace
} // namespace jk::ui::test
