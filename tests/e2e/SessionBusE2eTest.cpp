// The real program with no session bus named, as xsecurelock and a bare X session
// start it: it must start no bus of its own. A bus started on its behalf would show
// as a window that is not the saver's (the launcher's) and as processes carrying the
// saver's environment that outlive it (the launcher and the bus daemon).

#include "SaverProcess.h"
#include "support/TestWindows.h"
#include "support/XScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace jk::e2e {
namespace {

using namespace std::chrono_literals;

constexpr auto kStartLimit = 15s;  // generous: the sanitised build starts slowly
constexpr auto kEndLimit = 10s;

/// Every process but `except` whose environment holds the entry: what the saver
/// started, since a child inherits the sandbox's lock scope.
std::vector<pid_t> processesWith(const std::string& entry, pid_t except) {
    std::vector<pid_t> found;
    for (const auto& e : std::filesystem::directory_iterator("/proc")) {
        const std::string name = e.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = std::stoi(name);
        if (pid == except) continue;
        std::ifstream in(e.path() / "environ", std::ios::binary);
        const std::string environ{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        std::size_t at = 0;
        while (at < environ.size()) {
            const std::size_t end = std::min(environ.find('\0', at), environ.size());
            if (environ.compare(at, end - at, entry) == 0) {
                found.push_back(pid);
                break;
            }
            at = end + 1;
        }
    }
    return found;
}

std::string describe(const std::vector<pid_t>& pids) {
    std::string text;
    for (const pid_t pid : pids) {
        std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
        std::string comm;
        std::getline(in, comm);
        text += " " + std::to_string(pid) + " (" + comm + ")";
    }
    return text;
}

/// Waits until the saver has painted over most of the test window's grey at (60, 40).
bool drawnInto(const test::XScreen& screen, SaverProcess& saver) {
    const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    while (std::chrono::steady_clock::now() < deadline && saver.running()) {
        if (const auto shot = screen.read(60, 40, 400, 300)) {
            int drawn = 0;
            for (int y = 0; y < shot->height(); ++y)
                for (int x = 0; x < shot->width(); ++x) drawn += (shot->at(x, y) & 0xFFFFFFu) != 0x808080u;
            if (drawn * 10 > shot->width() * shot->height() * 9) return true;
        }
        sleepMs(20);
    }
    return false;
}

TEST(SessionBusE2e, NoBusIsStartedInHackModeOrStandalone) {
    const std::string display = testDisplay();
    if (display.empty()) GTEST_SKIP() << "JK_TEST_DISPLAY is not set";
    test::TestWindows windows(display, /*overrideRedirect=*/true);  // a window manager leaves them be
    test::XScreen screen(display);
    ASSERT_TRUE(windows.open() && screen.open());
    onDisplay(display, "xdotool mousemove 10 10");

    struct Case {
        const char* name;
        bool hack;
    };
    for (const Case& c : {Case{"hack mode", true}, Case{"standalone", false}}) {
        SCOPED_TRACE(c.name);
        Sandbox sandbox;  // its runtime folder holds no bus either
        const std::string mark = "JANGLESHANKS_LOCK_SCOPE=" + sandbox.path().string();
        const std::uint64_t target = c.hack ? windows.create(60, 40, 400, 300) : 0;
        const std::vector<std::uint64_t> before = windows.clients();
        std::vector<std::string> args{"--root"};
        if (c.hack) {
            char id[32];
            std::snprintf(id, sizeof id, "0x%llx", static_cast<unsigned long long>(target));
            args = {"--window-id", id};
        }

        SaverProcess saver(sandbox, display, args, {}, {"DBUS_SESSION_BUS_ADDRESS", "DBUS_SESSION_BUS_PID"});
        // Either shows only after SDL_Init, where a bus would have been started.
        if (c.hack)
            ASSERT_TRUE(drawnInto(screen, saver)) << saver.stderrText();
        else
            ASSERT_TRUE(saver.waitForWindow(kStartLimit)) << saver.stderrText();
        sleepMs(500);
        ASSERT_TRUE(saver.running()) << saver.stderrText();
        for (const std::uint64_t id : windows.clients()) {
            if (std::find(before.begin(), before.end(), id) != before.end()) continue;
            EXPECT_FALSE(c.hack) << "a new top-level window in hack mode: " << id;
            EXPECT_EQ(windows.processOf(id), saver.pid()) << "a new top-level window not the saver's: " << id
                                                         << " '" << windows.name(id) << "'";
        }
        EXPECT_EQ(describe(processesWith(mark, saver.pid())), "") << "processes started by the saver";

        ::kill(saver.pid(), SIGTERM);
        ASSERT_TRUE(saver.waitExit(kEndLimit).has_value()) << saver.stderrText();
        sleepMs(200);
        EXPECT_EQ(describe(processesWith(mark, 0)), "") << "processes of the saver left after it ended";
        if (c.hack) windows.destroy(target);
    }
}

} // namespace
} // namespace jk::e2e
