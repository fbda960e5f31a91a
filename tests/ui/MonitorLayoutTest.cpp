// The rectangle the full-screen saver covers on a screen of several monitors, and
// a full-screen window on the test host with two of them (Xvfb can show only one).

#include "ScriptForm.h"
#include "platform/headless/HeadlessHost.h"
#include "platform/ui/MonitorLayout.h"

#include <gtest/gtest.h>

#include <vector>

namespace jk::ui::test {
namespace {

TEST(MonitorLayout, OneRectangleHoldsEveryMonitor) {
    struct Case {
        const char* name;
        std::vector<Rect> monitors;
        Rect covering;
    };
    const std::vector<Case> cases{
        {"none", {}, {0, 0, 0, 0}},
        {"one", {{0, 0, 1920, 1080}}, {0, 0, 1920, 1080}},
        {"side by side, of different heights", {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}},
         {0, 0, 3200, 1080}},
        {"stacked", {{0, 0, 1280, 1024}, {0, 1024, 1920, 1080}}, {0, 0, 1920, 2104}},
        {"a monitor left of and above the first", {{0, 0, 1920, 1080}, {-1280, -200, 1280, 1024}},
         {-1280, -200, 3200, 1280}},
        {"mirrored", {{0, 0, 1920, 1080}, {0, 0, 1920, 1080}}, {0, 0, 1920, 1080}},
        {"a monitor of no size is left out", {{5000, 5000, 0, 0}, {0, 0, 800, 600}}, {0, 0, 800, 600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(coveringBounds(c.monitors), c.covering);
    }
}

TEST(MonitorLayout, AFullScreenFormCoversBothMonitorsOfTheTestHost) {
    Script s;
    headless::HeadlessHost host({{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}});
    Application app(host);
    auto& form = app.createForm<ScriptForm>(s);
    EXPECT_EQ(app.screenWidth(), 3200);
    EXPECT_EQ(app.screenHeight(), 1080);
    EXPECT_EQ(form.clientWidth(), 3200);
    EXPECT_EQ(form.clientHeight(), 1080);
    EXPECT_EQ(host.window(form.window())->left, 0);
}

} // namespace
} // namespace jk::ui::test
