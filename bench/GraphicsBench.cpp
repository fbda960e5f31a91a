// Speed of the frame's transfers, as ratios against work measured in the same loop:
// x_memcpy is the time over one plain memcpy of a frame of the same size, x_pixman the
// time over pixman compositing the same sprites. Each iteration times every contender
// once, one after the other, and each ratio is the median of the iterations' own ratios,
// so that a noisy machine moves both sides alike.

#include "platform/core/Blit.h"

#include "BenchTiming.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace jk::core {
namespace {

using bench::MemcpyBaseline;
using bench::medianRatio;
using bench::secondsOf;

void BM_BackdropCopy(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0));
    const int h = static_cast<int>(state.range(1));
    Bitmap backdrop(w, h);
    backdrop.fill(rgb(20, 40, 60));
    Bitmap frame(w, h);
    MemcpyBaseline baseline(w, h);
    std::vector<double> ours, copies;
    for (auto _ : state) {
        const double t = secondsOf([&] {
            bitBlt(frame, 0, 0, w, h, &backdrop, 0, 0, RasterOp::SrcCopy);
            benchmark::DoNotOptimize(frame.data());
        });
        state.SetIterationTime(t);
        ours.push_back(t);
        copies.push_back(baseline.run());
    }
    state.counters["x_memcpy"] = medianRatio(ours, copies);
}
BENCHMARK(BM_BackdropCopy)->Args({1920, 1080})->Args({3840, 2160})->UseManualTime()->Unit(benchmark::kMicrosecond);

// A strip of sixteen 80 × 125 frames shaped roughly like a skeleton: an upright oval
// crossed by ribs. The mask is black on the shape and white around it, the view holds
// the shape on black, and pixman's source is the same picture premultiplied.
constexpr int kSpriteW = 80;
constexpr int kSpriteH = 125;
constexpr int kStripFrames = 16;

bool onShape(int frame, int x, int y) {
    const double ox = (x - 40 - (frame % 4)) / 28.0;
    const double oy = (y - 62) / 58.0;
    if (ox * ox + oy * oy >= 1) return false;
    return y < 40 || y > 80 || (y / 4) % 2 == 0 || std::abs(x - 40) < 4;
}

struct Sprites {
    Bitmap mask{kSpriteW * kStripFrames, kSpriteH};
    Bitmap view{kSpriteW * kStripFrames, kSpriteH};
    std::vector<std::uint32_t> premultiplied;
    struct Place {
        int x, y, sx;
    };
    std::vector<Place> places;

    Sprites(int frameW, int frameH)
        : premultiplied(static_cast<std::size_t>(kSpriteW) * kStripFrames * kSpriteH, 0) {
        for (int y = 0; y < kSpriteH; ++y) {
            for (int x = 0; x < kSpriteW * kStripFrames; ++x) {
                const bool shape = onShape(x / kSpriteW, x % kSpriteW, y);
                const Pixel bone = rgb(230, 225, static_cast<std::uint8_t>(200 + y % 40));
                mask.at(x, y) = shape ? kBlack : kWhite;
                view.at(x, y) = shape ? bone : kBlack;
                premultiplied[static_cast<std::size_t>(y) * kSpriteW * kStripFrames +
                              static_cast<std::size_t>(x)] = shape ? 0xFF000000u | bone : 0u;
            }
        }
        // Spread over the screen and a little past every edge, so that some are clipped.
        for (int i = 0; i < 51; ++i) {
            places.push_back({(i * 397) % (frameW + 120) - 60, (i * 211) % (frameH + 100) - 50,
                              (i % kStripFrames) * kSpriteW});
        }
    }
};

void BM_Sprites51(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0));
    const int h = static_cast<int>(state.range(1));
    Bitmap frame(w, h);
    frame.fill(rgb(20, 40, 60));
    const Sprites sprites(w, h);
    MemcpyBaseline baseline(w, h);

    pixman_image_t* target = pixman_image_create_bits(PIXMAN_x8r8g8b8, w, h, frame.data(),
                                                      w * static_cast<int>(sizeof(Pixel)));
    pixman_image_t* source = pixman_image_create_bits(
        PIXMAN_a8r8g8b8, kSpriteW * kStripFrames, kSpriteH,
        const_cast<std::uint32_t*>(sprites.premultiplied.data()),
        kSpriteW * kStripFrames * static_cast<int>(sizeof(std::uint32_t)));

    // Its mask is pure grey, so the packed sprite is exactly the SRCAND + SRCPAINT pair.
    const auto packed = PackedSprite::pack(sprites.mask, sprites.view);
    if (!packed) {
        state.SkipWithError("sprite does not pack");
        return;
    }

    // Each contender runs right after a frame copy, so that both find the frame's lines
    // in the same state: the one that ran second would otherwise find what the first
    // just left in the cache.
    std::vector<double> ours, copies, composites;
    for (auto _ : state) {
        copies.push_back(baseline.run());
        const double t = secondsOf([&] {
            for (const auto& p : sprites.places)
                maskedBlt(frame, p.x, p.y, kSpriteW, kSpriteH, *packed, p.sx, 0);
            benchmark::DoNotOptimize(frame.data());
        });
        state.SetIterationTime(t);
        ours.push_back(t);
        baseline.run();
        composites.push_back(secondsOf([&] {
            for (const auto& p : sprites.places)
                pixman_image_composite32(PIXMAN_OP_OVER, source, nullptr, target, p.sx, 0, 0, 0,
                                         p.x, p.y, kSpriteW, kSpriteH);
            benchmark::DoNotOptimize(frame.data());
        }));
    }
    pixman_image_unref(source);
    pixman_image_unref(target);
    state.counters["x_memcpy"] = medianRatio(ours, copies);
    state.counters["x_pixman"] = medianRatio(ours, composites);
}
BENCHMARK(BM_Sprites51)->Args({1920, 1080})->UseManualTime()->Unit(benchmark::kMicrosecond);

// The same sprites from the unpacked mask and view, in one fused pass or in the two
// separate transfers, to show what packing and fusing save.
template <bool Fused>
void BM_Sprites51Unpacked(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0));
    const int h = static_cast<int>(state.range(1));
    Bitmap frame(w, h);
    const Sprites sprites(w, h);
    MemcpyBaseline baseline(w, h);
    std::vector<double> ours, copies;
    for (auto _ : state) {
        const double t = secondsOf([&] {
            for (const auto& p : sprites.places) {
                if (Fused) {
                    maskedBlt(frame, p.x, p.y, kSpriteW, kSpriteH, sprites.mask, sprites.view, p.sx, 0);
                } else {
                    bitBlt(frame, p.x, p.y, kSpriteW, kSpriteH, &sprites.mask, p.sx, 0, RasterOp::SrcAnd);
                    bitBlt(frame, p.x, p.y, kSpriteW, kSpriteH, &sprites.view, p.sx, 0, RasterOp::SrcPaint);
                }
            }
            benchmark::DoNotOptimize(frame.data());
        });
        state.SetIterationTime(t);
        ours.push_back(t);
        copies.push_back(baseline.run());
    }
    state.counters["x_memcpy"] = medianRatio(ours, copies);
}
BENCHMARK(BM_Sprites51Unpacked<true>)->Name("BM_Sprites51Fused")->Args({1920, 1080})->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sprites51Unpacked<false>)->Name("BM_Sprites51TwoPass")->Args({1920, 1080})->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace jk::core
