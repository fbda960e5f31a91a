// The setup dialog of the real program on screens of their own: a 4K screen, where the
// dialog and the About box show every pixel 2 × 2 and answer clicks at twice the layout;
// two monitors side by side, where the dialog and the pointer meet on one of them; a
// window manager, which may offer moving and closing only. And on the shared test
// display: the wheel, and the settings file's one name.

#include "SaverProcess.h"
#include "kernel/TempFolder.h"
#include "platform/core/Png.h"
#include "support/SettingsSection.h"
#include "support/TestWindows.h"
#include "support/XScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace jk::e2e {
namespace {

using namespace std::chrono_literals;

constexpr auto kStartLimit = 15s;  // generous: the sanitised build starts slowly
constexpr auto kEndLimit = 10s;
const std::string kDialogCaption = "Jangleshanks Screen Saver Setup";

// Places in the dialog's layout (its own pixels).
constexpr int kOkX = 330, kOkY = 286;
constexpr int kCancelX = 196, kCancelY = 286;
constexpr int kAboutX = 63, kAboutY = 286;
constexpr int kAboutOkX = 143, kAboutOkY = 225;
// The scroll bar's thumb at 12 of 1..24 (14 + 11·79/23 = 51 from its left at 210).
constexpr int kThumbX = 210 + 51 + 7, kBarY = 174 + 7;
// The credits line in the About box: Panel1 at 8, the line at 40, 168 in it.
constexpr int kCreditsX = 8 + 40 + 20, kCreditsY = 8 + 168 + 7;

struct Point {
    int x = 0, y = 0;
};

/// Where the display's pointer is.
std::optional<Point> pointerOn(const std::string& display) {
    const std::string command = "DISPLAY='" + display + "' xdotool getmouselocation 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    Point p;
    const int read = std::fscanf(pipe, "x:%d y:%d", &p.x, &p.y);
    ::pclose(pipe);
    return read == 2 ? std::optional<Point>(p) : std::nullopt;
}

bool inside(const test::WindowInfo& w, Point p) {
    return p.x >= w.x && p.y >= w.y && p.x < w.x + w.width && p.y < w.y + w.height;
}

/// The setup run of the real program on a display, with the helpers to find and click
/// its windows.
class SetupOn {
public:
    explicit SetupOn(const std::string& display) : m_display(display), m_windows(display) {}

    /// Starts the dialog and waits until it shows; false (with the reason added to the
    /// test's failures) when it does not.
    bool start(const std::vector<std::string>& args = {"/c"}) {
        program.emplace(sandbox, m_display, args);
        if (!program->waitForWindow(kStartLimit) || !m_windows.open()) {
            ADD_FAILURE() << "the dialog did not start: " << program->stderrText();
            return false;
        }
        const auto found = waitFor(kDialogCaption, true);
        if (!found) ADD_FAILURE() << "no dialog window";
        if (found) dialog = *found;
        return found.has_value();
    }
    std::optional<test::WindowInfo> waitFor(const std::string& caption, bool mapped) {
        return m_windows.waitFor(program->pid(), caption, mapped);
    }
    /// Input at a point of a window's client area, in screen pixels.
    void clickAt(const test::WindowInfo& w, int x, int y, int button = 1) {
        e2e::clickAt(m_display, w.x + x, w.y + y, button);
    }
    std::set<std::string> filesInUserFolder() const {
        std::set<std::string> names;
        if (std::filesystem::exists(sandbox.userFolder()))
            for (const auto& entry : std::filesystem::directory_iterator(sandbox.userFolder()))
                names.insert(entry.path().filename().string());
        return names;
    }
    std::map<std::string, std::string> section(const std::string& file) const {
        return jk::test::sectionLines(jk::testing::readBytes(sandbox.userFolder() / file),
                                      "ScreenSaver.Jangleshanks");
    }
    /// Keeps what the screen shows there for the eye, in the build's setup-look/.
    std::optional<core::Bitmap> shot(const test::WindowInfo& w, const std::string& name) const {
        sleepMs(300);
        const test::XScreen screen(m_display);
        auto picture = screen.read(w.x, w.y, w.width, w.height);
        if (picture) {
            std::filesystem::create_directories(JK_LOOK_DIR);
            core::savePng(*picture, std::filesystem::path(JK_LOOK_DIR) / (name + ".png"));
        }
        return picture;
    }

    Sandbox sandbox;
    std::optional<SaverProcess> program;
    test::WindowInfo dialog;

private:
    std::string m_display;
    test::TestWindows m_windows;
};

bool hasColour(const core::Bitmap& b, int x0, int y0, int w, int h, core::Pixel colour) {
    for (int y = y0; y < y0 + h && y < b.height(); ++y)
        for (int x = x0; x < x0 + w && x < b.width(); ++x)
            if ((b.at(x, y) & 0xFFFFFFu) == colour) return true;
    return false;
}

class SetupScreensE2e : public ::testing::Test {
protected:
    void SetUp() override {
        // The shared display's lock is held by every test here: they move its pointer, or
        // start servers that other tests' programs must not find in their way.
        if (testDisplay().empty()) GTEST_SKIP() << "JK_TEST_DISPLAY is not set";
    }
};

TEST_F(SetupScreensE2e, OnA4KScreenTheWindowsAreTwiceTheirSizeAndAnswerAtTwiceTheLayout) {
    PrivateServer server({"-screen", "0", "3840x2160x24"});
    ASSERT_FALSE(server.display().empty()) << "no private Xvfb";
    SetupOn run(server.display());
    ASSERT_TRUE(run.start());
    const test::WindowInfo& dialog = run.dialog;
    EXPECT_EQ(dialog.width, 770);
    EXPECT_EQ(dialog.height, 630);
    EXPECT_EQ(dialog.x, (3840 - 770) / 2);
    EXPECT_EQ(dialog.y, (2160 - 630) / 2);
    EXPECT_TRUE(dialog.fixedSize);
    const auto pointer = pointerOn(server.display());
    ASSERT_TRUE(pointer);
    EXPECT_TRUE(inside(dialog, *pointer)) << pointer->x << "," << pointer->y;

    onDisplay(server.display(), "xdotool mousemove 5 5");
    const auto first = run.shot(dialog, "dialog-4k");
    ASSERT_TRUE(first);
    // The space hoppers' two rings, now two pixels each.
    for (const int d : {0, 1}) {
        EXPECT_EQ(first->at(32 + d, 32 + d) & 0xFFFFFFu, 0xFFFFFFu) << d;
        EXPECT_EQ(first->at(34 + d, 34 + d) & 0xFFFFFFu, 0xFFFF00u) << d;
    }

    run.clickAt(dialog, 2 * kAboutX, 2 * kAboutY);
    const auto box = run.waitFor("About", true);
    ASSERT_TRUE(box) << "the About button did not answer at twice its place";
    EXPECT_EQ(box->width, 544);
    EXPECT_EQ(box->height, 490);
    EXPECT_EQ(box->x, (3840 - 544) / 2);
    onDisplay(server.display(), "xdotool mousemove 5 5");
    run.shot(*box, "about-4k");
    run.clickAt(*box, 2 * kAboutOkX, 2 * kAboutOkY);
    EXPECT_TRUE(run.waitFor("About", false)) << "the box's OK did not answer at twice its place";
    run.clickAt(dialog, 2 * kOkX, 2 * kOkY);
    EXPECT_EQ(run.program->waitExit(kEndLimit), 1) << run.program->stderrText();
    EXPECT_EQ(run.section("Control.ini").count("MaxFlapper"), 1u) << "OK did not write";
}

TEST_F(SetupScreensE2e, OnTwoMonitorsTheDialogAndThePointerMeetOnTheOneThatHeldThePointer) {
    // Xvfb shows one output, so the two monitors are RandR's, side by side on one screen
    // as a desktop defines them; they differ in height.
    PrivateServer server({"-screen", "0", "2304x768x24"});
    ASSERT_FALSE(server.display().empty()) << "no private Xvfb";
    ASSERT_EQ(onDisplay(server.display(), "xrandr --setmonitor left 1280/338x720/190+0+0 none"), 0);
    ASSERT_EQ(onDisplay(server.display(), "xrandr --setmonitor right 1024/270x768/203+1280+0 none"), 0);
    struct Monitor {
        const char* name;
        int x, y, w, h;
    };
    for (const Monitor& m : {Monitor{"right", 1280, 0, 1024, 768}, Monitor{"left", 0, 0, 1280, 720}}) {
        SCOPED_TRACE(m.name);
        onDisplay(server.display(), "xdotool mousemove " + std::to_string(m.x + 100) + " " + std::to_string(m.y + 100));
        SetupOn run(server.display());
        ASSERT_TRUE(run.start());
        const auto onMonitor = [&](const test::WindowInfo& w) {
            return w.x >= m.x && w.y >= m.y && w.x + w.width <= m.x + m.w && w.y + w.height <= m.y + m.h;
        };
        EXPECT_TRUE(onMonitor(run.dialog)) << run.dialog.x << "," << run.dialog.y;
        EXPECT_EQ(run.dialog.x, m.x + (m.w - 385) / 2);
        const auto pointer = pointerOn(server.display());
        ASSERT_TRUE(pointer);
        EXPECT_TRUE(inside(run.dialog, *pointer)) << pointer->x << "," << pointer->y;
        run.clickAt(run.dialog, kAboutX, kAboutY);
        const auto box = run.waitFor("About", true);
        ASSERT_TRUE(box);
        EXPECT_TRUE(onMonitor(*box)) << box->x << "," << box->y;
        run.clickAt(*box, kAboutOkX, kAboutOkY);
        ASSERT_TRUE(run.waitFor("About", false));
        run.clickAt(run.dialog, kCancelX, kCancelY);
        EXPECT_EQ(run.program->waitExit(kEndLimit), 1) << run.program->stderrText();
    }
}

/// The actions a window manager allows a window (_NET_WM_ALLOWED_ACTIONS), as xprop
/// names them; empty when none are set.
std::string allowedActions(const std::string& display, std::uint64_t window) {
    const std::string command = "DISPLAY='" + display + "' xprop -id " + std::to_string(window) +
                                " _NET_WM_ALLOWED_ACTIONS 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return {};
    std::string text;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
    ::pclose(pipe);
    return text;
}

TEST_F(SetupScreensE2e, UnderAWindowManagerTheDialogAndTheBoxCanBeMovedAndClosedOnly) {
    PrivateServer server({"-screen", "0", "1280x720x24"});
    ASSERT_FALSE(server.display().empty()) << "no private Xvfb";
    // metacity ends by itself when its server goes.
    onDisplay(server.display(), "sh -c 'metacity --replace >/dev/null 2>&1 &'");
    bool managed = false;
    for (int i = 0; i < 200 && !managed; ++i, sleepMs(50)) {
        const std::string command = "DISPLAY='" + server.display() + "' xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null";
        FILE* pipe = ::popen(command.c_str(), "r");
        char line[256] = {};
        managed = pipe && std::fgets(line, sizeof line, pipe) && std::string(line).find("window id") != std::string::npos;
        if (pipe) ::pclose(pipe);
    }
    ASSERT_TRUE(managed) << "metacity did not start";
    SetupOn run(server.display());
    ASSERT_TRUE(run.start());
    const auto movedAndClosedOnly = [&](const test::WindowInfo& w, const char* name) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(w.fixedSize);
        std::string actions;
        for (int i = 0; i < 40 && actions.find("ACTION") == std::string::npos; ++i, sleepMs(50))
            actions = allowedActions(server.display(), w.id);
        for (const char* allowed : {"_NET_WM_ACTION_MOVE", "_NET_WM_ACTION_CLOSE"})
            EXPECT_NE(actions.find(allowed), std::string::npos) << actions;
        for (const char* refused : {"_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_MAXIMIZE", "_NET_WM_ACTION_RESIZE"})
            EXPECT_EQ(actions.find(refused), std::string::npos) << actions;
    };
    movedAndClosedOnly(run.dialog, "the dialog");
    run.clickAt(run.dialog, kAboutX, kAboutY);
    const auto box = run.waitFor("About", true);
    ASSERT_TRUE(box) << "the About button did not answer under the window manager";
    movedAndClosedOnly(*box, "the About box");
    run.clickAt(*box, kAboutOkX, kAboutOkY);
    ASSERT_TRUE(run.waitFor("About", false));
    run.clickAt(run.dialog, kCancelX, kCancelY);
    EXPECT_EQ(run.program->waitExit(kEndLimit), 1) << run.program->stderrText();
}

class SetupWheelAndFileE2e : public SetupScreensE2e {
protected:
    void TearDown() override {
        if (!testDisplay().empty()) onDisplay(testDisplay(), "xdotool mousemove 10 10");
    }
};

TEST_F(SetupWheelAndFileE2e, TheWheelShowsNoContactPanelAndStepsTheScrollBarALine) {
    SetupOn run(testDisplay());
    ASSERT_TRUE(run.start());
    run.clickAt(run.dialog, kAboutX, kAboutY);
    const auto box = run.waitFor("About", true);
    ASSERT_TRUE(box);
    for (const char* button : {"4", "5"}) {
        run.clickAt(*box, kCreditsX, kCreditsY, std::stoi(button));
        run.clickAt(*box, 8 + 24 + 24, 8 + 16 + 24, std::stoi(button));  // the program's picture
    }
    onDisplay(testDisplay(), "xdotool mousemove 5 5");
    const auto about = run.shot(*box, "about-after-wheel");
    ASSERT_TRUE(about);
    EXPECT_FALSE(hasColour(*about, 8, 8 + 80, 257, 49, 0xFF0000u)) << "the wheel showed the contact panel";
    run.clickAt(*box, kAboutOkX, kAboutOkY);
    ASSERT_TRUE(run.waitFor("About", false));
    run.clickAt(run.dialog, kThumbX, kBarY, 4);  // a notch up: one line to the left
    run.clickAt(run.dialog, kOkX, kOkY);
    EXPECT_EQ(run.program->waitExit(kEndLimit), 1) << run.program->stderrText();
    const auto written = run.section("Control.ini");
    EXPECT_EQ(written.count("MaxFlapper") ? written.at("MaxFlapper") : "", "11");
}

TEST_F(SetupWheelAndFileE2e, OkLeavesOneSettingsFileCreatedAsControlIniOrUpdatedUnderItsOwnName) {
    {
        SetupOn run(testDisplay());
        ASSERT_TRUE(run.start());
        run.clickAt(run.dialog, kOkX, kOkY);
        EXPECT_EQ(run.program->waitExit(kEndLimit), 1) << run.program->stderrText();
        EXPECT_EQ(run.filesInUserFolder(), (std::set<std::string>{"Control.ini"}));
    }
    SetupOn run(testDisplay());
    std::filesystem::create_directories(run.sandbox.userFolder());
    jk::testing::writeBytes(run.sandbox.userFolder() / "control.ini",
                            "[ScreenSaver.Jangleshanks]\nChange=7\nMaxFlapper=3\n");
    ASSERT_TRUE(run.start());
    run.clickAt(run.dialog, kOkX, kOkY);
    EXPECT_EQ(run.program->waitExit(kEndLimit), 1) << run.program->stderrText();
    EXPECT_EQ(run.filesInUserFolder(), (std::set<std::string>{"control.ini"}));
    const auto written = run.section("control.ini");
    EXPECT_EQ(written.count("Change") ? written.at("Change") : "", "2") << "not read and written back";
    EXPECT_EQ(written.count("MaxFlapper") ? written.at("MaxFlapper") : "", "3");
    EXPECT_EQ(written.size(), 11u);
}

} // namespace
} // namespace jk::e2e
