// Enlarging changed parts of a frame for a screen with s times its pixels: a
// hand-checked case, then the fast loop against the pixel-by-pixel reference over
// named rectangles.

#include "platform/core/PixelScale.h"
#include "platform/core/Bitmap.h"

#include <gtest/gtest.h>

#include <vector>

namespace jk::core {
namespace {

TEST(PixelScale, EachPixelBecomesASquare) {
    core::Bitmap src(2, 1);
    src.at(0, 0) = 0x112233;
    src.at(1, 0) = 0x445566;
    core::Bitmap dst(4, 2);
    enlarge(dst.view(), src, {0, 0, 2, 1}, 2);
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(dst.at(0, y), 0x112233u);
        EXPECT_EQ(dst.at(1, y), 0x112233u);
        EXPECT_EQ(dst.at(2, y), 0x445566u);
        EXPECT_EQ(dst.at(3, y), 0x445566u);
    }
}

TEST(PixelScale, TheLoopMatchesThePixelByPixelReference) {
    core::Bitmap src(13, 9);
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x) src.at(x, y) = static_cast<core::Pixel>(x * 0x010203 + y * 0x300000);
    struct Case {
        const char* name;
        core::Rect r;
        int s;
    };
    const std::vector<Case> cases{
        {"the whole frame doubled", {0, 0, 13, 9}, 2},
        {"the whole frame as it is", {0, 0, 13, 9}, 1},
        {"a part inside, tripled", {3, 2, 5, 4}, 3},
        {"one pixel at the far corner", {12, 8, 1, 1}, 4},
        {"one row", {0, 5, 13, 1}, 2},
        {"one column", {7, 0, 1, 9}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Destinations wider than the enlarged part, as the window's pixels are; the
        // columns past it must stay as they were.
        core::Bitmap fast(c.r.w * c.s + 3, c.r.h * c.s), slow(c.r.w * c.s + 3, c.r.h * c.s);
        fast.fill(0xABCDEF);
        slow.fill(0xABCDEF);
        enlarge(fast.view(), src, c.r, c.s);
        enlargeReference(slow.view(), src, c.r, c.s);
        EXPECT_EQ(fast, slow);
        EXPECT_EQ(fast.at(c.r.w * c.s, 0), 0xABCDEFu);
    }
}

} // namespace
} // namespace jk::core
