// The standalone saver on X desktops, each on a server of its own: under every window
// manager a key ends it, nothing typed while it runs reaches the window that had the
// focus, and no other program can take the keyboard or the pointer meanwhile; and
// xautolock, a real starter, starts it when the pointer idles in its corner.

#include "SaverProcess.h"
#include "support/TestWindows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include <unistd.h>

namespace jk::e2e {
namespace {

using namespace std::chrono_literals;

constexpr auto kStartLimit = 15s;  // generous: the sanitised build starts slowly
constexpr auto kEndLimit = 10s;

struct Desktop {
    const char* name;
    const char* windowManager;  ///< its command, empty for none
    bool resetsWhenIdle;        ///< as a bare server does, started by xinit
};

const Desktop kDesktops[] = {
    {"none", "", true},
    {"metacity", "metacity --replace", false},
    {"openbox", "openbox", false},
    {"xfwm4", "xfwm4 --replace --compositor=off", false},
};

/// A connection of the test's own to the server; one that resets after the start-up
/// probe left it turns clients away for a moment.
std::unique_ptr<test::TestWindows> connect(const std::string& display) {
    for (int i = 0; i < 100; ++i, sleepMs(50)) {
        auto windows = std::make_unique<test::TestWindows>(display);
        if (windows->open()) return windows;
    }
    return nullptr;
}

/// Starts the window manager (it ends by itself when its server goes); false when it
/// did not take the screen within 10 s.
bool startWindowManager(const std::string& display, const std::string& command, test::TestWindows& windows) {
    onDisplay(display, "sh -c '" + command + " >/dev/null 2>&1 &'");
    for (int i = 0; i < 200; ++i, sleepMs(50))
        if (windows.windowManagerRuns()) return true;
    return false;
}

/// The key presses the window receives within a second.
int keyPressesWithin(test::TestWindows& windows, std::uint64_t window) {
    int count = 0;
    for (int i = 0; i < 10; ++i, sleepMs(100)) count += windows.keyPresses(window);
    return count;
}

/// A desktop on a 1280×720 server of the test's own: the window manager running, and a
/// focused window that records keys, as a terminal under the saver would.
struct DesktopOn {
    explicit DesktopOn(const Desktop& desktop)
        : server({"-screen", "0", "1280x720x24"}, desktop.resetsWhenIdle) {
        if (server.display().empty()) {
            problem = "no private Xvfb";
            return;
        }
        windows = connect(server.display());
        if (!windows) {
            problem = "no connection to the server";
            return;
        }
        if (*desktop.windowManager && !startWindowManager(server.display(), desktop.windowManager, *windows)) {
            problem = std::string(desktop.name) + " did not start";
            return;
        }
        onDisplay(server.display(), "xdotool mousemove 640 360");
        recorder = windows->createKeyRecorder(100, 100, 400, 300);
        if (!recorder) problem = "the window underneath did not get the focus";
    }
    bool ready() const { return recorder != 0; }
    const std::string& display() const { return server.display(); }

    PrivateServer server;
    std::unique_ptr<test::TestWindows> windows;
    std::uint64_t recorder = 0;
    std::string problem;
};

// The cases by name in the test's own report.
void PrintTo(const Desktop& desktop, std::ostream* out) { *out << desktop.name; }

class DesktopE2e : public ::testing::TestWithParam<Desktop> {};

TEST_P(DesktopE2e, AKeyEndsTheSaverAndNeitherKeysNorGrabsReachAnyoneElse) {
    if (testDisplay().empty()) GTEST_SKIP() << "JK_TEST_DISPLAY is not set";
    DesktopOn desktop(GetParam());
    ASSERT_TRUE(desktop.ready()) << desktop.problem;
    // The recorder has the keys before the saver starts, or its silence would prove nothing.
    onDisplay(desktop.display(), "xdotool key b");
    ASSERT_EQ(keyPressesWithin(*desktop.windows, desktop.recorder), 1);

    Sandbox sandbox;
    SaverProcess saver(sandbox, desktop.display());
    ASSERT_TRUE(saver.waitForWindow(kStartLimit)) << saver.stderrText();
    for (int i = 0; i < 5; ++i, sleepMs(100)) {
        EXPECT_FALSE(desktop.windows->canGrabKeyboard()) << "sample " << i;
        EXPECT_FALSE(desktop.windows->canGrabPointer()) << "sample " << i;
    }
    onDisplay(desktop.display(), "xdotool key a");
    EXPECT_EQ(saver.waitExit(kEndLimit), 1) << saver.stderrText();
    EXPECT_EQ(desktop.windows->keyPresses(desktop.recorder), 0) << "a key typed over the saver went through";
    EXPECT_EQ(saver.stderrText(), "");

    // The focus is where it was: the keys reach the window again.
    onDisplay(desktop.display(), "xdotool key c");
    EXPECT_EQ(keyPressesWithin(*desktop.windows, desktop.recorder), 1);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, DesktopE2e, ::testing::ValuesIn(kDesktops),
                         [](const auto& test) { return std::string(test.param.name); });

// Another program holds the keyboard and the pointer as the saver starts: it says so
// once, takes them as soon as they are free, and a key ends it.
TEST(GrabHeldElsewhereE2e, TheSaverSaysSoOnceTakesThemWhenFreedAndAKeyEndsIt) {
    if (testDisplay().empty()) GTEST_SKIP() << "JK_TEST_DISPLAY is not set";
    DesktopOn desktop(kDesktops[0]);
    ASSERT_TRUE(desktop.ready()) << desktop.problem;
    test::TestWindows holder(desktop.display());
    ASSERT_TRUE(holder.holdKeyboardAndPointer());
    Sandbox sandbox;
    SaverProcess saver(sandbox, desktop.display());
    ASSERT_TRUE(saver.waitForWindow(kStartLimit)) << saver.stderrText();
    sleepMs(2500);  // past the first eager tries: the later, slower ones still come
    EXPECT_EQ(saver.stderrText(),
              "jangleshanks: another program holds the keyboard or the pointer; trying again to take them\n");
    holder.releaseKeyboardAndPointer();
    bool taken = false;
    for (int i = 0; i < 20 && !taken; ++i, sleepMs(50))
        taken = !desktop.windows->canGrabKeyboard() && !desktop.windows->canGrabPointer();
    EXPECT_TRUE(taken) << "the saver did not take the keyboard and the pointer once they were free";
    onDisplay(desktop.display(), "xdotool key a");
    EXPECT_EQ(saver.waitExit(kEndLimit), 1) << saver.stderrText();
    EXPECT_EQ(desktop.windows->keyPresses(desktop.recorder), 0);
}

std::string quoted(const std::string& text) { return "'" + text + "'"; }

std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// The program of that name on PATH, empty when there is none.
std::filesystem::path onPath(const std::string& name) {
    std::stringstream dirs(std::getenv("PATH") ? std::getenv("PATH") : "");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && ::access((std::filesystem::path(dir) / name).c_str(), X_OK) == 0)
            return std::filesystem::path(dir) / name;
    return {};
}

// Its shortest idle time is a minute; the pointer resting in a '+' corner starts the
// locker after the corner's delay instead, through the same start of its command.
TEST(XautolockE2e, ThePointerIdlingInItsCornerStartsTheSaverAndAKeyEndsIt) {
    if (testDisplay().empty()) GTEST_SKIP() << "JK_TEST_DISPLAY is not set";
    DesktopOn desktop(kDesktops[2]);
    ASSERT_TRUE(desktop.ready()) << desktop.problem;
    const auto xautolock = onPath("xautolock");
    ASSERT_FALSE(xautolock.empty()) << "xautolock is not installed";

    Sandbox sandbox;
    const auto pidFile = sandbox.path() / "saver.pid", codeFile = sandbox.path() / "saver.code";
    // xautolock hands the line to /bin/sh; it notes the saver's process and exit code.
    const std::string locker = quoted(JK_SAVER_BINARY) + " & echo $! > " + quoted(pidFile) +
                               "; wait $!; echo $? > " + quoted(codeFile);
    // -cornerredelay: the pointer still in the corner starts no second saver after it.
    SaverProcess starter(sandbox, desktop.display(),
                         {"-time", "1", "-corners", "+000", "-cornerdelay", "1", "-cornerredelay", "60",
                          "-locker", locker, "-noclose"},
                         {}, {}, xautolock);
    sleepMs(1000);
    ASSERT_TRUE(starter.running()) << starter.stderrText();
    onDisplay(desktop.display(), "xdotool mousemove 0 0");

    std::string pid;
    for (int i = 0; i < 200 && pid.empty(); ++i, sleepMs(50)) pid = fileText(pidFile);
    ASSERT_FALSE(pid.empty()) << "xautolock did not start the saver: " << starter.stderrText();
    pid.erase(pid.find_last_not_of("\n") + 1);
    bool shown = false;
    for (int i = 0; i < 300 && !shown; ++i, sleepMs(50))
        shown = onDisplay(desktop.display(), "xdotool search --onlyvisible --pid " + pid) == 0;
    ASSERT_TRUE(shown) << starter.stderrText();
    sleepMs(400);
    EXPECT_FALSE(desktop.windows->canGrabKeyboard());

    onDisplay(desktop.display(), "xdotool key a");
    std::string code;
    for (int i = 0; i < 200 && code.empty(); ++i, sleepMs(50)) code = fileText(codeFile);
    EXPECT_EQ(code, "1\n") << starter.stderrText();
    EXPECT_EQ(desktop.windows->keyPresses(desktop.recorder), 0);
}

} // namespace
} // namespace jk::e2e
