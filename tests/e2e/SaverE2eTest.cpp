// The real program on the test display: how each kind of input, a second copy
// and the signals of a screen-saver daemon end it, what it says without a
// display, and brick play with a real mouse whose layout survives a restart.

#include "SaverProcess.h"
#include "kernel/TempFolder.h"
#include "support/XScreen.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <fstream>
#include <vector>

namespace jk::e2e {
namespace {

using namespace std::chrono_literals;

constexpr auto kStartLimit = 15s;  // generous: the sanitised build starts slowly
constexpr auto kEndLimit = 10s;

class SaverE2e : public ::testing::Test {
protected:
    void SetUp() override {
        display = testDisplay();
        if (display.empty()) GTEST_SKIP() << "JK_TEST_DISPLAY is not set";
        // Park the pointer away from where the tests move it.
        onDisplay(display, "xdotool mousemove 10 10");
    }
    void mouse(const std::string& action) { onDisplay(display, "xdotool " + action); }

    std::string display;
    Sandbox sandbox;
};

TEST_F(SaverE2e, AKeyEndsTheSaverWithOne) {
    SaverProcess saver(sandbox, display);
    ASSERT_TRUE(saver.waitForWindow(kStartLimit)) << saver.stderrText();
    onDisplay(display, "xdotool key a");
    EXPECT_EQ(saver.waitExit(kEndLimit), 1) << saver.stderrText();
}

TEST_F(SaverE2e, AUsersSdlVideoDriverAskingForOtherDisplaysStillShowsOnX) {
    // A desktop's own setting for SDL programs, and SDL's drivers that show nothing.
    for (const char* driver : {"wayland", "offscreen", "dummy"}) {
        SaverProcess saver(sandbox, display, {}, {{"SDL_VIDEODRIVER", driver}});
        ASSERT_TRUE(saver.waitForWindow(kStartLimit)) << driver << ": " << saver.stderrText();
        onDisplay(display, "xdotool key a");
        EXPECT_EQ(saver.waitExit(kEndLimit), 1) << driver << ": " << saver.stderrText();
    }
}

TEST_F(SaverE2e, TheFirstMoveOnlyRecordsTheOriginAndAMoveOfMoreThanFivePixelsEnds) {
    // The window appears under the parked pointer, and that first motion report only
    // records the origin, as a window shown under the pointer always got one. A server
    // that resets when its last client leaves puts the pointer back in the middle: a
    // connection of the test's own keeps it where it was put.
    const jk::test::XScreen holdsThePointer(display);
    mouse("mousemove 400 300");
    SaverProcess saver(sandbox, display);
    ASSERT_TRUE(saver.waitForWindow(kStartLimit)) << saver.stderrText();
    ASSERT_TRUE(saver.running()) << "the first move ended the saver";
    mouse("mousemove 405 295");  // exactly 5 pixels on both axes
    sleepMs(300);
    ASSERT_TRUE(saver.running()) << "a 5-pixel move ended the saver";
    mouse("mousemove 406 300");
    EXPECT_EQ(saver.waitExit(kEndLimit), 1) << saver.stderrText();
}

TEST_F(SaverE2e, ASecondCopyEndsWithOneWhileTheFirstRunsOn) {
    SaverProcess first(sandbox, display);
    ASSERT_TRUE(first.waitForWindow(kStartLimit)) << first.stderrText();
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"/c"}}) {
        SaverProcess second(sandbox, display, args);
        EXPECT_EQ(second.waitExit(kEndLimit), 1);
        EXPECT_EQ(second.stderrText(), "") << "a second copy ends silently";
    }
    EXPECT_TRUE(first.running());
    onDisplay(display, "xdotool key Escape");
    EXPECT_EQ(first.waitExit(kEndLimit), 1);
}

TEST_F(SaverE2e, ADaemonsSignalEndsLikeAKeyAndTheShutdownKeepsTheBricks) {
    // Brick play on in the first scene, so that only a shutdown that ran writes the file.
    sandbox.writeSettings({"Bounce=A", "Bricks=1", "SaveBricks=1", "Change=0"});
    const auto brickFile = sandbox.userFolder() / "flyshank.dat";
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(::testing::Message() << "signal " << signal);
        std::filesystem::remove(brickFile);
        SaverProcess saver(sandbox, display);
        ASSERT_TRUE(saver.waitForWindow(kStartLimit)) << saver.stderrText();
        ::kill(saver.pid(), signal);
        EXPECT_EQ(saver.waitExit(kEndLimit), 1) << saver.stderrText();
        EXPECT_TRUE(std::filesystem::exists(brickFile));
        if (std::filesystem::exists(brickFile)) {
            EXPECT_EQ(std::filesystem::file_size(brickFile), 588u);
        }
    }
}

TEST(SaverE2eNoDisplay, NoDisplayGivesOneLineOnStderrAndANonZeroCode) {
    if (testDisplay().empty()) GTEST_SKIP() << "JK_TEST_DISPLAY is not set";
    for (const std::string display : {"", ":9999", "bogus"}) {
        SCOPED_TRACE("DISPLAY=" + display);
        Sandbox sandbox;
        SaverProcess saver(sandbox, display);
        const auto code = saver.waitExit(kEndLimit);
        ASSERT_TRUE(code.has_value()) << "hung without a display";
        EXPECT_NE(*code, 0);
        EXPECT_LT(*code, 128) << "died of a signal";
        const std::string text = saver.stderrText();
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    }
}

// The brick layout file: 49 records of x, y, kind as 32-bit little-endian values.
struct Brick {
    std::int32_t x, y, kind;
};

std::vector<Brick> readLayout(const std::filesystem::path& file) {
    const std::string bytes = testing::readBytes(file);
    std::vector<Brick> bricks;
    const auto value = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (int b = 3; b >= 0; --b) v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(b)]);
        return static_cast<std::int32_t>(v);
    };
    for (std::size_t at = 0; at + 12 <= bytes.size(); at += 12)
        bricks.push_back({value(at), value(at + 4), value(at + 8)});
    return bricks;
}

void writeLayout(const std::filesystem::path& file, const std::vector<Brick>& bricks) {
    std::string bytes;
    for (const Brick& b : bricks)
        for (const std::int32_t v : {b.x, b.y, b.kind})
            for (int i = 0; i < 4; ++i) bytes += static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
    testing::writeBytes(file, bytes);
}

/// Share of the rectangle's pixels in the screenshot that are not black.
double litShare(const core::Bitmap& shot, int x, int y, int w, int h) {
    int lit = 0;
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) lit += (shot.at(i, j) & 0xFFFFFFu) != 0;
    return static_cast<double>(lit) / (w * h);
}

TEST_F(SaverE2e, BrickPlayWithARealMouseMovesABrickAndTheLayoutSurvivesARestart) {
    sandbox.writeSettings({"Bounce=A", "Bricks=1", "SaveBricks=1", "Change=0", "MaxFlapper=0"});
    const auto brickFile = sandbox.userFolder() / "flyshank.dat";
    // One cube at (400, 300); every other record far off the screen.
    std::vector<Brick> layout(49, Brick{-1000, -1000, 2});
    layout[0] = {400, 300, 2};
    writeLayout(brickFile, layout);

    {
        SaverProcess saver(sandbox, display);
        ASSERT_TRUE(saver.waitForWindow(kStartLimit)) << saver.stderrText();
        mouse("mousemove 420 320");  // inside the cube's pick box
        sleepMs(200);
        mouse("mousedown 1");
        sleepMs(200);
        mouse("mousemove 470 370");
        sleepMs(100);
        mouse("mousemove 521 421");
        sleepMs(200);
        mouse("mouseup 1");
        sleepMs(300);
        ASSERT_TRUE(saver.running()) << "brick play ended the saver";
        mouse("click 3");  // the right button ends it, brick play or not
        EXPECT_EQ(saver.waitExit(kEndLimit), 1) << saver.stderrText();
    }
    const std::vector<Brick> saved = readLayout(brickFile);
    ASSERT_EQ(saved.size(), 49u);
    // Dropped at (400 + 101, 300 + 101), snapped to 4 pixels, and now drawn last.
    EXPECT_EQ(saved[48].x, 500);
    EXPECT_EQ(saved[48].y, 400);
    EXPECT_EQ(saved[48].kind, 2);
    EXPECT_EQ(saved[0].x, -1000);

    // The next run starts its brick scene from the saved layout: the cube stands at its
    // new place, and ending at once writes the same layout back.
    SaverProcess again(sandbox, display);
    ASSERT_TRUE(again.waitForWindow(kStartLimit)) << again.stderrText();
    const auto shot = jk::test::XScreen(display).read();
    onDisplay(display, "xdotool key space");
    EXPECT_EQ(again.waitExit(kEndLimit), 1) << again.stderrText();
    EXPECT_EQ(testing::readBytes(brickFile).size(), 588u);
    const std::vector<Brick> rewritten = readLayout(brickFile);
    EXPECT_EQ(rewritten.size(), 49u);
    for (std::size_t i = 0; i < rewritten.size() && i < saved.size(); ++i) {
        EXPECT_EQ(rewritten[i].x, saved[i].x) << "record " << i;
        EXPECT_EQ(rewritten[i].y, saved[i].y) << "record " << i;
    }

    ASSERT_TRUE(shot.has_value()) << "no screenshot";
    ASSERT_GE(shot->width(), 560);
    ASSERT_GE(shot->height(), 460);
    EXPECT_GT(litShare(*shot, 505, 405, 40, 38), 0.8) << "the cube is not at its saved place";
}

} // namespace
} // namespace jk::e2e
