// The setup dialog of the real program on the test display (no window manager):
// OK writes the settings, cancel and the close box write nothing, real key events
// reach a text box, and the About box shows modally as often as asked.

#include "SaverProcess.h"
#include "XWindows.h"
#include "kernel/TempFolder.h"
#include "platform/kernel/ProfileFile.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace jk::e2e {
namespace {

using namespace std::chrono_literals;

constexpr auto kStartLimit = 15s;  // generous: the sanitised build starts slowly
constexpr auto kEndLimit = 10s;
const std::string kDialogCaption = "Jangleshanks Screen Saver Setup";

class SetupE2e : public ::testing::Test {
protected:
    void SetUp() override {
        display = testDisplay();
        if (display.empty()) GTEST_SKIP() << "JK_TEST_DISPLAY is not set";
        onDisplay(display, "xdotool mousemove 10 10");
    }

    /// Starts the dialog and waits until it shows; fails the test when it does not.
    void start() {
        program.emplace(sandbox, display, std::vector<std::string>{"/c"});
        ASSERT_TRUE(program->waitForWindow(kStartLimit)) << program->stderrText();
        ASSERT_TRUE(windows.open());
        const auto found = waitFor(kDialogCaption, true);
        ASSERT_TRUE(found) << "no dialog window";
        dialog = *found;
    }
    /// The program's window of that caption once it is (un)mapped as asked.
    std::optional<XWindowInfo> waitFor(const std::string& caption, bool mapped) {
        for (int i = 0; i < 100; ++i) {
            const auto w = windows.find(program->pid(), caption);
            if (w && w->mapped == mapped) return w;
            sleepMs(50);
        }
        return std::nullopt;
    }
    /// A click of a button at a point of a window's client area.
    void clickAt(const XWindowInfo& w, int x, int y, int button = 1) {
        onDisplay(display, "xdotool mousemove " + std::to_string(w.x + x) + " " +
                               std::to_string(w.y + y) + " sleep 0.1 click " + std::to_string(button));
        sleepMs(150);
    }
    std::map<std::string, std::string> settings() const {
        std::map<std::string, std::string> out;
        const auto file = kernel::resolveProfilePath(sandbox.userFolder() / "Control.ini");
        for (const char* key : {"Change", "MaxFlapper", "Backgrounds", "SaveBricks", "Bounce",
                                "Bricks", "DeathNotice", "DeathNotice1", "DeathNotice2",
                                "DeathNotice3", "DeathNotice4"}) {
            const std::string v =
                kernel::readProfileString(file, "ScreenSaver.Jangleshanks", key, "\x01", 100);
            if (v != "\x01") out[key] = v;
        }
        return out;
    }
    bool settingsFileExists() const {
        return std::filesystem::exists(sandbox.userFolder()) &&
               !std::filesystem::is_empty(sandbox.userFolder());
    }

    // Places in the dialog's client area.
    static constexpr int kOkX = 330, kOkY = 286;
    static constexpr int kCancelX = 196, kCancelY = 286;
    static constexpr int kAboutX = 63, kAboutY = 286;

    std::string display;
    Sandbox sandbox;
    XWindows windows{testDisplay()};
    std::optional<SaverProcess> program;
    XWindowInfo dialog;
};

TEST_F(SetupE2e, TheDialogIsACentredDialogWindowAndOkWritesTheElevenDefaults) {
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(dialog.width, 385);
    EXPECT_EQ(dialog.height, 315);
    EXPECT_EQ(dialog.x, (1280 - 385) / 2) << "not centred (the test display is 1280 wide)";
    EXPECT_TRUE(dialog.dialogType);
    EXPECT_TRUE(dialog.hasIcon);
    clickAt(dialog, kOkX, kOkY);
    EXPECT_EQ(program->waitExit(kEndLimit), 1) << program->stderrText();
    const std::map<std::string, std::string> expected{
        {"Change", "1"},      {"MaxFlapper", "12"},  {"Backgrounds", "0"},  {"SaveBricks", "1"},
        {"Bounce", "AB"},     {"Bricks", "0"},       {"DeathNotice", "0"},  {"DeathNotice1", " "},
        {"DeathNotice2", " "}, {"DeathNotice3", " "}, {"DeathNotice4", " "}};
    EXPECT_EQ(settings(), expected);
}

TEST_F(SetupE2e, CancelAndTheCloseBoxWriteNothingAndEndWithOne) {
    for (const bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "the close box" : "cancel");
        ASSERT_NO_FATAL_FAILURE(start());
        clickAt(dialog, 40, 40);  // the space-hopper tile: a change that must not be kept
        if (closeBox) ASSERT_TRUE(windows.requestClose(dialog.id));
        else clickAt(dialog, kCancelX, kCancelY);
        EXPECT_EQ(program->waitExit(kEndLimit), 1) << program->stderrText();
        EXPECT_FALSE(settingsFileExists());
        program.reset();
    }
}

TEST_F(SetupE2e, RealKeyEventsReachATextBox) {
    ASSERT_NO_FATAL_FAILURE(start());
    clickAt(dialog, 100, 40, 3);  // a right press on the jogging tile opens the death notice
    clickAt(dialog, 68 + 112 + 60, 69 + 48 + 9);  // its first-name box
    onDisplay(display, "xdotool key End BackSpace");
    onDisplay(display, "xdotool type --delay 30 'Rattle Bones'");
    sleepMs(200);
    clickAt(dialog, 68 + 147 + 40, 69 + 153 + 16);  // the panel's OK
    clickAt(dialog, kOkX, kOkY);
    EXPECT_EQ(program->waitExit(kEndLimit), 1) << program->stderrText();
    const auto written = settings();
    EXPECT_EQ(written.count("DeathNotice1") ? written.at("DeathNotice1") : "", "Rattle Bon")
        << "ten characters may be typed";
    EXPECT_EQ(written.count("DeathNotice") ? written.at("DeathNotice") : "", "1");
}

TEST_F(SetupE2e, TheAboutBoxShowsModallyAndAgainAfterItsOk) {
    ASSERT_NO_FATAL_FAILURE(start());
    for (int showing = 1; showing <= 2; ++showing) {
        SCOPED_TRACE(showing);
        clickAt(dialog, kAboutX, kAboutY);
        const auto box = waitFor("About", true);
        ASSERT_TRUE(box) << "the About box did not show";
        EXPECT_EQ(box->width, 272);
        EXPECT_EQ(box->height, 245);
        // The part of the dialog's OK button that the box leaves uncovered.
        clickAt(dialog, 360, 296);
        sleepMs(300);
        EXPECT_TRUE(program->running()) << "the dialog took a click while the box showed";
        clickAt(*box, 143, 225);  // the box's OK
        EXPECT_TRUE(waitFor("About", false)) << "the box's OK did not hide it";
    }
    clickAt(dialog, kCancelX, kCancelY);
    EXPECT_EQ(program->waitExit(kEndLimit), 1) << program->stderrText();
    EXPECT_FALSE(settingsFileExists());
}

} // namespace
} // namespace jk::e2e
