// The backdrop painters: the scene table, the lined ground, the graveyard's
// picket fence with its stones and plants, and the scattered props.
#include "scenery/SceneBackdrop.h"

#include "scene/SaverWindow.h"
#include "platform/core/Painter.h"
#include "platform/core/Random.h"
#include "scenery/PropDrawing.h"
#include "scenery/PropLayout.h"

#include <algorithm>
#include <cstdint>

namespace jk::scenery {

namespace {

constexpr core::Pixel kYellow = core::rgb(255, 255, 0);
constexpr core::Pixel kSilver = core::rgb(192, 192, 192);
constexpr core::Pixel kGray = core::rgb(128, 128, 128);

// Prop fields are 16-bit; the sums are formed in 32 bits and keep their low 16 bits.
constexpr std::int16_t to16(std::int32_t value) { return static_cast<std::int16_t>(value); }

// Random(n) of the program's generator; n of zero or below (tiny screens) gives 0.
std::int32_t draw(scene::SaverWindow& window, std::int32_t n) { return window.random().random(n); }

void line(core::Painter& p, int x1, int y1, int x2, int y2) {
    p.moveTo(x1, y1);
    p.lineTo(x2, y2);
}

void emptyPropTable(scene::SceneState& s) { s.PropKind.fill(-1); }

} // namespace

void subClearBackdrop(scene::SaverWindow& window) {
    // The window's own background needs no colour here: the frame covers all of it.
    window.state().BackdropBitmap.fill(core::kBlack);
}

void subPaintScene(scene::SaverWindow& window) {
    scene::SceneState& s = window.state();
    subClearBackdrop(window);
    s.BrickPlayMode = false;
    // A scene change cancels a held brick: the outline goes and the release moves nothing.
    s.shpOutline.Tag = -1;

    switch (s.SceneKind) {
    case 1: case 2: case 11: case 16:
        subPlaceBricks(window);
        break;
    case 3: case 4: case 13:
        subPaintLines(window);
        break;
    case 5: case 6:
        subPaintGraveyard(window);
        break;
    case 7: case 15:
        // No new props: records 0..15 show again whatever the previous scene left there.
        s.PropCount = 15;
        break;
    case 10: case 14: case 17: case 18: case 19: case 20: case 21: case 22:
        subScatterProps(window);
        break;
    default:  // 0, 8, 9, 12, 23: an empty scene; PropCount keeps its value.
        emptyPropTable(s);
        break;
    }

    if (s.BackgroundsOn) {
        subDrawProps(window);
    } else {
        // Plain black: the lines just painted go, the props stay in the table undrawn.
        subClearBackdrop(window);
    }
}

void subPaintLines(scene::SaverWindow& window) {
    scene::SceneState& s = window.state();
    const int W = s.BackdropBitmap.width();
    const int H = s.BackdropBitmap.height();
    core::Painter p(s.BackdropBitmap);

    p.setPen(kYellow, 6);
    line(p, 0, 120, W, 120);
    line(p, 0, 130, W, 130);
    p.setPen(kYellow, 12);
    line(p, 0, H - 55, W, H - 55);
    line(p, 0, H - 80, W, H - 80);

    // Nine dashes along the middle, each row one pixel further left than the one above.
    p.setPen(core::kWhite, 1);
    const int m = H / 2;
    for (int i = 0; i <= 8; ++i) {
        for (int j = 0; j <= 8; ++j) line(p, 250 * i - j, m + j, 250 * i + 150 - j, m + j);
    }

    const int fw = s.FrameBitmap.width();
    const int fh = s.FrameBitmap.height();
    s.PropCount = to16(std::clamp(fw / 40, 8, 30));
    const int G = fh - 240;
    for (int i = 0; i <= s.PropCount - 6; ++i) {
        s.PropKind[i] = 7;
        s.PropX[i] = to16((i / 2) * 100 + 30);
        s.PropY[i] = to16((draw(window, 3) + 4) * 20 + (i % 2) * G);
    }
    for (int i = s.PropCount - 5; i <= s.PropCount; ++i) {
        s.PropKind[i] = to16(draw(window, 3) + 7);
        s.PropX[i] = to16(draw(window, fw - 100));
        s.PropY[i] = to16(draw(window, fh - 100));
    }
}

void subPaintGraveyard(scene::SaverWindow& window) {
    scene::SceneState& s = window.state();
    const int W = s.BackdropBitmap.width();
    core::Painter p(s.BackdropBitmap);

    const int n = W / 20;
    int prev = 5;  // height offset of the previous post
    for (int i = 0; i <= n; ++i) {
        const int h = draw(window, 8) + 5;
        const int xa = 20 * (i - 1) + 5;
        const int xb = 20 * i;
        const int x = 20 * i;

        // Rails: six silver rows under a white top edge, sloping from the previous post.
        p.setPen(kSilver, 1);
        for (int j = 0; j <= 5; ++j) {
            line(p, xa, prev + 18 + j, xb, h + 18 + j);
            line(p, xa, prev + 48 + j, xb, h + 48 + j);
        }
        p.setPen(core::kWhite, 1);
        line(p, xa, prev + 17, xb, h + 17);
        line(p, xa, prev + 47, xb, h + 47);

        // The post with its pointed top, white on the left and gray on the right.
        for (int j = 0; j <= 3; ++j) {
            p.setPen(core::kWhite, 1);
            line(p, x - j, h + j, x - j, h + j + 2);
            p.setPen(kSilver, 1);
            p.lineTo(x - j, h + 60);
            line(p, x + j, h + j, x + j, h + 60);
        }
        p.setPen(core::kWhite, 1);
        line(p, x - 4, h + 4, x - 4, h + 60);
        p.setPen(kGray, 1);
        line(p, x + 4, h + 4, x + 4, h + 60);
        prev = h;
    }

    const int fw = s.FrameBitmap.width();
    const int fh = s.FrameBitmap.height();
    s.PropCount = 48;
    const int w = (fw - 100) / 5;
    for (int g = 0; g <= 9; ++g) {
        const int b = 5 * g;
        s.PropKind[b] = to16(draw(window, 3) + 18);
        s.PropX[b] = to16(draw(window, w - 50) + (g / 2) * w);
        s.PropY[b] = to16(draw(window, fh / 2 - 150) + (g % 2) * (fh / 2));
        // The fifth plant of each group is overwritten by the next group's stone, as it always was.
        for (int r = b + 1; r <= b + 5; ++r) {
            s.PropKind[r] = to16(draw(window, 5) + 10);
            s.PropX[r] = to16(s.PropX[b] + draw(window, 150));
            s.PropY[r] = to16(s.PropY[b] + 80 + draw(window, 60));
        }
    }
}

void subScatterProps(scene::SaverWindow& window) {
    scene::SceneState& s = window.state();
    const int fw = s.FrameBitmap.width();
    const int fh = s.FrameBitmap.height();
    s.PropCount = 10;
    for (int i = 0; i <= 10; ++i) {
        s.PropKind[i] = to16(draw(window, 3) + 15);
        s.PropX[i] = to16(draw(window, fw) - 50);
        s.PropY[i] = to16(draw(window, fh - 100));
    }
}

} // namespace jk::scenery
