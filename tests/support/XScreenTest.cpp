// The screen reader on the test display (JK_TEST_DISPLAY; skipped without it):
// plain X windows of known colours are read back, and rectangles off the screen
// give nothing instead of an X error that would end the test program.

#include "support/XScreen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>

namespace jk::test {
namespace {

class XScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("JK_TEST_DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "JK_TEST_DISPLAY is not set";
        m_name = display;
        m_x = XOpenDisplay(display);
        ASSERT_NE(m_x, nullptr);
    }
    void TearDown() override {
        if (m_x) XCloseDisplay(m_x);
    }
    /// Shows an unmanaged window of one colour (as the screen's visual holds it) and
    /// waits until the server has drawn it.
    Window showWindow(int x, int y, int w, int h, unsigned long colour) {
        XSetWindowAttributes attributes{};
        attributes.background_pixel = colour;
        attributes.override_redirect = True;
        const Window window = XCreateWindow(
            m_x, DefaultRootWindow(m_x), x, y, static_cast<unsigned>(w), static_cast<unsigned>(h), 0,
            CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWOverrideRedirect, &attributes);
        XMapRaised(m_x, window);
        XClearWindow(m_x, window);
        XSync(m_x, False);
        return window;
    }

    std::string m_name;
    Display* m_x = nullptr;
};

TEST_F(XScreenTest, ReadsTheWholeScreenAndARectangleOfIt) {
    const Window red = showWindow(30, 20, 50, 40, 0xFF0000);
    const Window blue = showWindow(80, 20, 50, 40, 0x0000FF);
    XScreen screen(m_name);
    ASSERT_TRUE(screen.open());
    EXPECT_EQ(screen.width(), DisplayWidth(m_x, DefaultScreen(m_x)));
    EXPECT_EQ(screen.height(), DisplayHeight(m_x, DefaultScreen(m_x)));

    const auto whole = screen.read();
    ASSERT_TRUE(whole.has_value());
    EXPECT_EQ(whole->width(), screen.width());
    EXPECT_EQ(whole->height(), screen.height());
    EXPECT_EQ(whole->at(30, 20), 0xFF0000u);
    EXPECT_EQ(whole->at(129, 59), 0x0000FFu);

    // A rectangle across both windows' shared edge, one pixel past them on the right.
    const auto part = screen.read(78, 20, 53, 40);
    ASSERT_TRUE(part.has_value());
    EXPECT_EQ(part->width(), 53);
    EXPECT_EQ(part->height(), 40);
    EXPECT_EQ(part->at(0, 0), 0xFF0000u);
    EXPECT_EQ(part->at(1, 39), 0xFF0000u);
    EXPECT_EQ(part->at(2, 0), 0x0000FFu);
    EXPECT_EQ(part->at(51, 39), 0x0000FFu);
    EXPECT_NE(part->at(52, 0), 0x0000FFu);
    EXPECT_EQ(screen.pixel(79, 59), 0xFF0000u);
    EXPECT_EQ(screen.pixel(80, 20), 0x0000FFu);

    XDestroyWindow(m_x, red);
    XDestroyWindow(m_x, blue);
    XSync(m_x, False);
}

TEST_F(XScreenTest, ARectangleNotWhollyOnTheScreenGivesNothing) {
    XScreen screen(m_name);
    ASSERT_TRUE(screen.open());
    const int w = screen.width();
    const int h = screen.height();
    struct Case {
        const char* name;
        int x, y, width, height;
    };
    const Case cases[] = {
        {"left of the screen", -1, 0, 10, 10},
        {"above the screen", 0, -1, 10, 10},
        {"past the right edge", w - 9, 0, 10, 10},
        {"past the bottom edge", 0, h - 9, 10, 10},
        {"wholly outside", w + 5, h + 5, 1, 1},
        {"no width", 0, 0, 0, 10},
        {"no height", 0, 0, 10, 0},
        {"negative size", 10, 10, -5, -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(screen.read(c.x, c.y, c.width, c.height).has_value());
    }
    EXPECT_EQ(screen.pixel(w, 0), 0xFFFFFFFFu);
    EXPECT_EQ(screen.pixel(0, -1), 0xFFFFFFFFu);
    // The last pixel that is on the screen still reads.
    EXPECT_TRUE(screen.read(w - 1, h - 1, 1, 1).has_value());
}

TEST(XScreenNoDisplay, ADisplayThatIsNotThereReadsNothing) {
    XScreen screen(":9999");
    EXPECT_FALSE(screen.open());
    EXPECT_EQ(screen.width(), 0);
    EXPECT_EQ(screen.height(), 0);
    EXPECT_FALSE(screen.read().has_value());
    EXPECT_EQ(screen.pixel(0, 0), 0xFFFFFFFFu);
}

} // namespace
} // namespace jk::test
