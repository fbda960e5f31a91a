// The brick stacks built brick by brick, and the choice between them and the saved layout.
#include "FakeSaverWindow.h"
#include "kernel/TempFolder.h"

#include "scenery/BrickFile.h"
#include "scenery/PropLayout.h"

#include <gtest/gtest.h>

#include <fstream>

namespace jk::scenery {
namespace {

using test::FakeSaverWindow;

struct Brick {
    int x, y, kind;
};

TEST(BrickStacks, BuiltBrickByBrickOn640x480) {
    FakeSaverWindow w(640, 480);
    w.state().BrickPlayAllowed = true;
    // Stack 0 meets every rule: on a cube (top), on a cone, beside an arch, beside a cube,
    // over the brick two back, and the cone's and arch's own corrections.
    w.rnd.expect(7, 2); w.rnd.expect(280, 200);
    w.rnd.expect(7, 0); w.rnd.expect(2, 1);
    w.rnd.expect(7, 1);
    w.rnd.expect(7, 3);
    w.rnd.expect(7, 4); w.rnd.expect(2, 0);
    w.rnd.expect(7, 5); w.rnd.expect(2, 1);
    w.rnd.expect(7, 6); w.rnd.expect(2, 1);
    w.rnd.expect(7, 0); w.rnd.expect(2, 0);
    w.rnd.expect(7, 0);
    w.rnd.expect(7, 0);
    // Stacks 1..4 are all arches, which draw no side.
    const int bottomDraw[] = {0, 0, 279, 100, 50};
    for (int stack = 1; stack <= 4; ++stack) {
        w.rnd.expect(7, 1); w.rnd.expect(280, bottomDraw[stack]);
        for (int j = 1; j <= 9; ++j) w.rnd.expect(7, 1);
    }
    subPlaceBricks(w);
    EXPECT_TRUE(w.rnd.dry());

    const auto& s = w.state();
    EXPECT_TRUE(s.BrickPlayMode);
    EXPECT_EQ(s.PropCount, 48);
    const Brick stack0[] = {{150, 350, 2}, {153, 315, 0}, {157, 285, 1}, {112, 288, 3}, {77, 291, 4},
                            {112, 253, 5}, {112, 218, 6}, {80, 221, 0},  {101, 186, 0}, {122, 151, 0}};
    for (int j = 0; j < 10; ++j) {
        SCOPED_TRACE(j);
        EXPECT_EQ(s.PropX[j], stack0[j].x);
        EXPECT_EQ(s.PropY[j], stack0[j].y);
        EXPECT_EQ(s.PropKind[j], stack0[j].kind);
    }
    const int bottomX[] = {150, 260, 370, 480, 590};
    for (int stack = 1; stack <= 4; ++stack) {
        SCOPED_TRACE(stack);
        const int b = 10 * stack;
        EXPECT_EQ(s.PropX[b], bottomX[stack]) << "no correction for the bottom arch";
        EXPECT_EQ(s.PropY[b], 150 + bottomDraw[stack]);
        EXPECT_EQ(s.PropX[b + 9], bottomX[stack] - 9 * 59);
        EXPECT_EQ(s.PropY[b + 9], 150 + bottomDraw[stack] + 9 * 8);
    }
}

void writeBytes(const std::filesystem::path& file, std::size_t count, char fill) {
    std::ofstream out(file, std::ios::binary);
    const std::string bytes(count, fill);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Which layout a brick scene starts from. A layout file of 588 bytes of 0x01 holds the
// value 0x0101 = 257 in every field.
TEST(BrickStacks, SavedLayoutOrRandomStacks) {
    enum class File { None, Full, Short };
    struct Case {
        const char* name;
        bool saveBricks;
        bool allowed;
        File file;
        bool fromFile;
    };
    const Case cases[] = {
        {"saving, no file yet", true, true, File::None, false},
        {"saving, file present", true, true, File::Full, true},
        {"saving, file present, play not allowed", true, false, File::Full, true},
        {"saving, file of 587 bytes", true, true, File::Short, false},
        {"not saving, file present", false, true, File::Full, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempFolder folder;
        FakeSaverWindow w(640, 480);
        w.brickFile = folder.path() / "flyshank.dat";
        if (c.file != File::None) writeBytes(w.brickFile, c.file == File::Full ? 588 : 587, '\x01');
        w.rnd.setFallback([](std::int32_t) { return 0; });
        auto& s = w.state();
        s.SaveBricks = c.saveBricks;
        s.BrickPlayAllowed = c.allowed;
        s.PropMark.fill(1);
        subPlaceBricks(w);

        EXPECT_EQ(s.BrickPlayMode, c.allowed);
        EXPECT_EQ(s.PropCount, 48);
        EXPECT_EQ(w.rnd.calls().empty(), c.fromFile);
        EXPECT_EQ(s.PropX[48] == 257, c.fromFile);
        if (c.fromFile) {
            EXPECT_EQ(s.PropKind[0], 257);
            EXPECT_EQ(s.PropMark[0], 0);
        } else {
            EXPECT_EQ(s.PropX[0], 150);
        }
    }
}

} // namespace
} // namespace jk::scenery
