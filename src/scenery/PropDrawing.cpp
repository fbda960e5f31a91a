// Drawing the placed props through their masks, the gravestone inscriptions,
// and the pointer's visibility that goes with brick play.
#include "scenery/PropDrawing.h"

#include "scene/SaverWindow.h"
#include "platform/core/Blit.h"
#include "platform/core/Font.h"
#include "platform/core/Painter.h"
#include "platform/core/Random.h"
#include "platform/kernel/StringResources.h"

#include <algorithm>
#include <array>
#include <string>

namespace jk::scenery {

namespace {

// Every blit takes this block from the picture's corner, larger than any prop.
constexpr int kPropBlock = 200;
constexpr int kStockEntries = 19;
// The show-cursor counter moves by one a call; the bound only guards against a stuck host.
constexpr int kMaxCursorSteps = 1 << 16;

std::string pictureName(std::int16_t kind) { return "imgLogo" + std::to_string(kind); }

std::string maskName(std::int16_t kind) {
    // The five cubes share one mask.
    return "imgLogoMask" + std::to_string(kind >= 2 && kind <= 6 ? 2 : kind);
}

struct Inscription {
    std::array<std::string, 4> lines;  // first name, surname, born, died
};

void drawInscription(scene::SaverWindow& window, const Inscription& text, std::int16_t kind,
                     std::int16_t x, std::int16_t y) {
    struct Place {
        int line, dx, dy;
    };
    static constexpr std::array<Place, 4> kHeadstone{{{3, 12, 24}, {4, 18, 35}, {1, 25, 65}, {2, 18, 78}}};
    static constexpr std::array<Place, 2> kCross{{{1, 46, 102}, {2, 48, 117}}};
    static constexpr std::array<Place, 4> kSlab{{{1, 20, 46}, {2, 22, 56}, {3, 25, 68}, {4, 22, 82}}};

    auto write = [&](auto const& places) {
        for (const Place& p : places) {
            subDrawInscription(window, static_cast<std::int16_t>(x + p.dx),
                               static_cast<std::int16_t>(y + p.dy),
                               text.lines[static_cast<std::size_t>(p.line - 1)]);
        }
    };
    switch (kind) {
    case 18: write(kCross); break;
    case 19: write(kHeadstone); break;
    case 20: write(kSlab); break;
    default: break;
    }
}

void settleCursor(scene::SaverWindow& window, bool visible) {
    for (int step = 0; step < kMaxCursorSteps; ++step) {
        const int count = window.showCursor(visible);
        if (visible ? count >= 0 : count < 0) return;
    }
}

} // namespace

void subDrawProps(scene::SaverWindow& window) {
    scene::SceneState& s = window.state();
    if (!s.BackgroundsOn) return;

    core::RandomSource& rnd = window.random();
    const int last = std::min<int>(s.PropCount, scene::kPropRecords - 1);
    for (int i = 0; i <= last; ++i) {
        const std::int16_t kind = s.PropKind[i];
        const std::int16_t x = s.PropX[i];
        const std::int16_t y = s.PropY[i];
        // Empty records (kind -1) and kinds without pictures find nothing and draw nothing.
        if (kind >= 0) {
            if (const core::Bitmap* mask = window.findPicture(maskName(kind))) {
                core::bitBlt(s.BackdropBitmap, x, y, kPropBlock, kPropBlock, mask, 0, 0,
                             core::RasterOp::SrcAnd);
            }
            if (const core::Bitmap* picture = window.findPicture(pictureName(kind))) {
                core::bitBlt(s.BackdropBitmap, x, y, kPropBlock, kPropBlock, picture, 0, 0,
                             core::RasterOp::SrcPaint);
            }
        }

        // Every record draws for an inscription, whatever its kind, so the draws stay in step.
        if (rnd.random(3) == 0) continue;
        const int entry = rnd.random(kStockEntries);
        Inscription text;
        for (int line = 0; line < 4; ++line) {
            text.lines[static_cast<std::size_t>(line)] = kernel::loadString(10 * entry + line + 1, 15);
        }
        if (s.ShowDeathNotice && rnd.random(4) == 0) {
            text.lines = {s.DeathFirstName, s.DeathSurname, s.DeathBorn, s.DeathDied};
        }
        drawInscription(window, text, kind, x, y);
    }

    settleCursor(window, s.BrickPlayMode);
}

void subDrawInscription(scene::SaverWindow& window, std::int16_t x, std::int16_t y,
                        std::string_view text) {
    // A missing stock line is empty and draws nothing.
    if (text.empty()) return;
    core::Painter painter(window.state().BackdropBitmap, &window.fonts());
    painter.setBackgroundMode(core::BackgroundMode::Transparent);
    painter.setFont(core::FontDescription{"Arial", 12, 400, 120});
    // The window-text colour of the standard scheme; nothing in the saver changes it.
    painter.setTextColor(core::kBlack);
    painter.textOut(x, y, text);
}

} // namespace jk::scenery
