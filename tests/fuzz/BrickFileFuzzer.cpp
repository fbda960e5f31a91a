// The brick layout file over any bytes, read as a brick scene reads it: the
// scene gets the layout (each field's low 16 bits) or, for a short file, the
// random stacks, never a fault. The bricks are then drawn, one is picked, carried
// and dropped at the file's positions and a frame with its outline is made, so
// that wild positions and kinds go through every step that uses them.
#include "FuzzSupport.h"

#include "engine/Motion.h"
#include "platform/core/Bitmap.h"
#include "platform/core/Font.h"
#include "platform/core/Random.h"
#include "scene/SaverWindow.h"
#include "scenery/BrickFile.h"
#include "scenery/BrickPlay.h"
#include "scenery/PropDrawing.h"
#include "scenery/PropLayout.h"

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>

namespace {

using jk::fuzz::check;
namespace core = jk::core;
namespace scene = jk::scene;

// A small screen keeps each input cheap; the positions from the file still reach
// far past every edge, which is what the clipping must survive.
constexpr int kScreenWidth = 32;
constexpr int kScreenHeight = 24;
constexpr int kSavedRecords = 49;

using Pictures = std::map<std::string, core::Bitmap, std::less<>>;

/// A small picture and mask for every prop kind the saver has, under the saver's names.
Pictures propPictures()
{
    Pictures pictures;
    for (int kind : {0, 1, 2, 3, 4, 5, 6, 10, 11, 12, 13, 14, 18, 19, 20}) {
        core::Bitmap picture(9 + kind, 7 + kind);
        picture.fill(core::rgb(static_cast<std::uint8_t>(10 * kind), 90, 200));
        pictures.emplace("imgLogo" + std::to_string(kind), std::move(picture));
        if (kind >= 3 && kind <= 6)
            continue;  // the cubes share imgLogoMask2
        pictures.emplace("imgLogoMask" + std::to_string(kind), core::Bitmap(9 + kind, 7 + kind));
    }
    return pictures;
}

/// A saver window over the shared pictures and fonts, with its own generator.
class FuzzSaverWindow final : public scene::SaverWindow {
public:
    FuzzSaverWindow(const Pictures& pictures, core::FontLibrary& fonts,
                    const std::filesystem::path& brickFile, std::uint64_t seed)
        : m_pictures(pictures), m_random(seed), m_fonts(fonts), m_brickFile(brickFile)
    {
        scene::SceneState& s = state();
        scene::storeSpriteTable(s);
        s.BackdropBitmap = core::Bitmap(kScreenWidth, kScreenHeight);
        s.FrameBitmap = core::Bitmap(kScreenWidth, kScreenHeight);
    }

    const core::Bitmap* findPicture(std::string_view name) const override
    {
        const auto it = m_pictures.find(name);
        return it == m_pictures.end() ? nullptr : &it->second;
    }
    int showCursor(bool show) override { return show ? ++m_cursorCount : --m_cursorCount; }
    void setCursor(int) override {}
    void presentFrame(const core::Bitmap&, int, int, std::span<const core::Rect>) override {}
    core::RandomSource& random() override { return m_random; }
    core::FontLibrary& fonts() override { return m_fonts; }
    std::filesystem::path brickFilePath() const override { return m_brickFile; }

private:
    const Pictures& m_pictures;
    core::ProgramRandom m_random;
    core::FontLibrary& m_fonts;
    std::filesystem::path m_brickFile;
    int m_cursorCount = 0;
};

std::int32_t littleEndian32(std::string_view bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value |= std::uint32_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
    return static_cast<std::int32_t>(value);
}

std::int16_t low16(std::int32_t value)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(value)));
}

struct Fixture {
    jk::fuzz::ScratchFolder folder;
    core::FontLibrary fonts;
    Pictures pictures = propPictures();
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Fonts and the folder are made once, before the first input, so that the font
    // library's caches are not taken for a leak of some input.
    Fixture& f = fixture();
    core::Bitmap scratch(8, 8);
    f.fonts.drawText(scratch, 0, 0, "x", core::FontDescription{"Arial", 12, 400, 120}, core::kBlack,
                     false, core::kBlack);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes = jk::fuzz::bytesOf(data, size);
    Fixture& f = fixture();
    const std::uint64_t hash = jk::fuzz::hashOf(bytes);
    FuzzSaverWindow window(f.pictures, f.fonts, f.folder.put("flyshank.dat", bytes), hash);

    scene::SceneState& s = window.state();
    s.SaveBricks = true;
    s.BrickPlayAllowed = true;
    // Drawing the props costs twenty times the rest (each gravestone's inscription sets
    // its glyphs anew), so one input in sixteen, by its hash, draws them; the others play
    // with the backdrops off, where brick play still picks, carries and drops.
    s.BackgroundsOn = hash % 16 == 0;
    s.ShowDeathNotice = !bytes.empty() && (bytes.back() & 1) != 0;
    s.DeathFirstName = "Fuzzy";
    s.DeathSurname = "Bones";
    s.MaxActors = 0;

    jk::scenery::subPlaceBricks(window);
    check(s.BrickPlayMode, "a brick scene with brick play allowed plays");
    check(s.PropCount == 48, "a brick scene has props 0..48");
    if (size >= jk::scenery::kBrickFileBytes) {
        for (int i = 0; i < kSavedRecords; ++i) {
            const std::size_t at = static_cast<std::size_t>(12 * i);
            check(s.PropX[i] == low16(littleEndian32(bytes, at)), "x is the low 16 bits");
            check(s.PropY[i] == low16(littleEndian32(bytes, at + 4)), "y is the low 16 bits");
            check(s.PropKind[i] == low16(littleEndian32(bytes, at + 8)), "kind is the low 16 bits");
            check(s.PropMark[i] == 0, "a read record is unmarked");
        }
    } else {
        for (int i = 0; i < 50; ++i)
            check(s.PropKind[i] >= 0 && s.PropKind[i] <= 6, "a short file gives the random stacks");
    }

    jk::scenery::subDrawProps(window);

    // The bytes after the records, which the reader ignores, script one move of the play:
    // a record to pick just inside its corner and a point to carry it to and drop it at.
    // One move reaches every rule of the play; each further drop only redraws the same.
    if (size >= jk::scenery::kBrickFileBytes + 5) {
        const std::size_t at = jk::scenery::kBrickFileBytes;
        const int record = static_cast<unsigned char>(bytes[at]) % kSavedRecords;
        const auto x = static_cast<std::int16_t>(s.PropX[record] + 1);
        const auto y = static_cast<std::int16_t>(s.PropY[record] + 1);
        jk::scenery::brickPick(window, x, y);
        const std::int16_t toX = low16(littleEndian32(bytes, at + 1) & 0xFFFF);
        const std::int16_t toY = low16(littleEndian32(bytes, at + 1) >> 16);
        jk::scenery::brickCarry(window, toX, toY);
        jk::engine::subControlSkeleton(window);  // the frame with the held outline
        jk::scenery::brickDrop(window, toX, toY);
    } else {
        jk::engine::subControlSkeleton(window);
    }

    // What the scene saves is what the next brick scene reads back (one input in four,
    // by its hash: the replacement's folder scan and sync cost more than the rest).
    if (hash % 4 == 1) {
        const std::filesystem::path saved = f.folder.path() / "saved.dat";
        check(jk::scenery::writeBrickFile(s, saved), "the layout can be saved");
        scene::SceneState back;
        check(jk::scenery::readBrickFile(back, saved), "the saved layout can be read");
        for (int i = 0; i < kSavedRecords; ++i) {
            check(back.PropX[i] == s.PropX[i] && back.PropY[i] == s.PropY[i]
                      && back.PropKind[i] == s.PropKind[i],
                  "a saved record reads back the same");
        }
    }
    return 0;
}
