// Speed of showing a daemon's preview: the whole 1271 × 720 scene reduced into a
// 300 × 170 window, each shown pixel the mean of its box (what an exposed or new
// scene costs), and the parts a tick with moving actors reduces. x_memcpy is the time
// over one plain memcpy of the scene pixels reduced, the two timed one after the other
// in every iteration; the ratio is the median of the iterations' own.

#include "platform/core/PixelScale.h"
#include "platform/core/Bitmap.h"

#include "BenchTiming.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace jk::core {
namespace {

using bench::MemcpyBaseline;
using bench::medianRatio;
using bench::secondsOf;

void BM_PreviewReduceWhole(benchmark::State& state) {
    const Reduction how{static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                        static_cast<int>(state.range(2)), static_cast<int>(state.range(3))};
    core::Bitmap scene(how.sceneWidth, how.sceneHeight);
    for (int y = 0; y < scene.height(); ++y)
        for (int x = 0; x < scene.width(); ++x)
            scene.at(x, y) = static_cast<core::Pixel>((x * 2654435761u + y * 40503u) & 0xFFFFFFu);
    core::Bitmap shown(how.shownWidth, how.shownHeight);
    MemcpyBaseline baseline(how.sceneWidth, how.sceneHeight);
    std::vector<double> ours, copies;
    for (auto _ : state) {
        const double t = secondsOf([&] {
            reduce(shown.view(), scene, how, {0, 0, how.shownWidth, how.shownHeight});
            benchmark::DoNotOptimize(shown.data());
        });
        state.SetIterationTime(t);
        ours.push_back(t);
        copies.push_back(baseline.run());
    }
    state.counters["x_memcpy"] = medianRatio(ours, copies);
}
BENCHMARK(BM_PreviewReduceWhole)
    ->Args({1271, 720, 300, 170})  // XScreenSaver's settings page
    ->Args({1280, 720, 320, 180})  // boxes of exactly 4 × 4
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// What a tick with moving actors costs: ten parts of an actor's size (about 24 × 32 shown
// pixels each, spread over the window), against a memcpy of the scene pixels they cover.
void BM_PreviewReduceParts(benchmark::State& state) {
    const Reduction how{1271, 720, 300, 170};
    core::Bitmap scene(how.sceneWidth, how.sceneHeight);
    for (int y = 0; y < scene.height(); ++y)
        for (int x = 0; x < scene.width(); ++x)
            scene.at(x, y) = static_cast<core::Pixel>((x * 2654435761u + y * 40503u) & 0xFFFFFFu);
    core::Bitmap shown(how.shownWidth, how.shownHeight);
    std::vector<core::Rect> parts;
    for (int i = 0; i < 10; ++i) parts.push_back({(i * 97) % 270, (i * 53) % 135, 24, 32});
    MemcpyBaseline baseline(how.sceneWidth, 10 * 24 * 32 * 18 / how.sceneWidth);
    std::vector<double> ours, copies;
    for (auto _ : state) {
        const double t = secondsOf([&] {
            for (const core::Rect& part : parts) {
                const core::BitmapView to(shown.row(part.y) + part.x, part.w, part.h, shown.width());
                reduce(to, scene, how, part);
            }
            benchmark::DoNotOptimize(shown.data());
        });
        state.SetIterationTime(t);
        ours.push_back(t);
        copies.push_back(baseline.run());
    }
    state.counters["x_memcpy"] = medianRatio(ours, copies);
}
BENCHMARK(BM_PreviewReduceParts)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace jk::core
