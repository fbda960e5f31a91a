// Speed of one frame of the saver (subControlSkeleton: motion, collisions and
// composition into the frame bitmap, presenting a no-op) with drawn actors spread over
// the screen: BM_Tick composes every frame whole, BM_TickChanged only the rectangles
// that changed. x_memcpy is the frame's time over one plain memcpy of a frame of the
// same size, the two timed one after the other in every iteration; the ratio is of
// medians. BM_TickChangedSizes times the changed path at 3840 × 2160 and 1920 × 1080
// alternately and reports x_1080p, the one over the other. BM_TickChangedScaled does the
// same for a 1920 × 1080 scene shown at pixel size 2 on 3840 × 2160, each changed part
// enlarged into the window's pixels as the form does where the display cannot enlarge
// (core::enlarge), against the 1080p scene shown as it is.

#include "engine/Motion.h"
#include "scene/SaverWindow.h"
#include "platform/core/Bitmap.h"
#include "platform/core/PixelScale.h"
#include "platform/core/Random.h"

#include "BenchTiming.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace jk::engine {

using namespace scene;
namespace {

using bench::medianOf;
using bench::secondsOf;

/// The drawn states with their real strip sizes and frame widths.
struct Strip {
    int state, width, height, frameWidth;
};
constexpr std::array<Strip, 6> kStrips{{
    {1, 1280, 125, 80}, {2, 1280, 125, 80}, {5, 1710, 115, 90},
    {6, 1710, 115, 90}, {8, 1600, 125, 100}, {9, 1600, 125, 100},
}};

/// A saver window with generated strips: an upright oval per frame on black.
class BenchWindow final : public SaverWindow {
public:
    BenchWindow(int width, int height) : m_random(12345) {
        SceneState& s = state();
        storeSpriteTable(s);
        s.BackdropBitmap = core::Bitmap(width, height);
        s.BackdropBitmap.fill(core::rgb(20, 40, 60));
        s.FrameBitmap = core::Bitmap(width, height);
        s.PropKind.fill(-1);
        for (const Strip& strip : kStrips) {
            core::Bitmap view(strip.width, strip.height);
            core::Bitmap mask(strip.width, strip.height);
            for (int y = 0; y < strip.height; ++y) {
                for (int x = 0; x < strip.width; ++x) {
                    const double ox = (x % strip.frameWidth - strip.frameWidth / 2.0) / (strip.frameWidth * 0.4);
                    const double oy = (y - strip.height / 2.0) / (strip.height * 0.48);
                    const bool shape = ox * ox + oy * oy < 1;
                    view.at(x, y) = shape ? core::rgb(230, 225, 210) : core::kBlack;
                    mask.at(x, y) = shape ? core::kBlack : core::kWhite;
                }
            }
            m_pictures.emplace("imgView" + std::to_string(strip.state), std::move(view));
            m_pictures.emplace("imgMask" + std::to_string(strip.state), std::move(mask));
        }
    }

    const core::Bitmap* findPicture(std::string_view name) const override {
        const auto it = m_pictures.find(name);
        return it == m_pictures.end() ? nullptr : &it->second;
    }
    int showCursor(bool) override { return -1; }
    void setCursor(int) override {}
    void presentFrame(const core::Bitmap& frame, int, int, std::span<const core::Rect> changed) override {
        if (m_scale <= 1) return;
        for (const core::Rect& r : changed) {
            core::Pixel* corner = m_window.row(r.y * m_scale) + r.x * m_scale;
            core::enlarge(core::BitmapView(corner, r.w * m_scale, r.h * m_scale, m_window.stride()), frame, r,
                          m_scale);
        }
    }
    /// Presents each frame enlarged scale times into a window bitmap of its own.
    void enlargeBy(int scale) {
        m_scale = scale;
        m_window = core::Bitmap(state().FrameBitmap.width() * scale, state().FrameBitmap.height() * scale);
    }
    core::RandomSource& random() override { return m_random; }
    core::FontLibrary& fonts() override { throw std::logic_error("no fonts in the benchmark"); }
    std::filesystem::path brickFilePath() const override { return {}; }

private:
    std::map<std::string, core::Bitmap, std::less<>> m_pictures;
    core::ProgramRandom m_random;
    int m_scale = 1;
    core::Bitmap m_window;
};

/// Actors of the drawn states in turn, spread over the screen, all in the collision group.
void placeActors(SceneState& s, int count) {
    const int w = s.FrameBitmap.width();
    const int h = s.FrameBitmap.height();
    for (int i = 0; i < count && i < kActorSlots; ++i) {
        const Strip& strip = kStrips[static_cast<std::size_t>(i) % kStrips.size()];
        const auto st = static_cast<std::int16_t>(strip.state);
        s.ActorState[i] = st;
        s.ActorX[i] = static_cast<std::int16_t>(20 + (i * 397) % std::max(1, w - 140));
        s.ActorY[i] = static_cast<std::int16_t>(10 + (i * 211) % std::max(1, h - 150));
        const bool left = st == 1 || st == 5;
        const bool still = st == 8 || st == 9;
        s.ActorDX[i] = static_cast<std::int16_t>(still ? 0 : left ? -(2 + i % 12) : 2 + i % 12);
        s.ActorDY[i] = static_cast<std::int16_t>(still ? 0 : 4 - i % 8);
        s.ActorFrame[i] = static_cast<std::int16_t>(i % 16);
        s.ActorStep[i] = static_cast<std::int16_t>(1 + i % 2);
    }
    s.ActorCount = static_cast<std::int16_t>(std::min(count, kActorSlots) - 1);
}

/// One tick, composed whole or only where it changed.
double timeTick(BenchWindow& window, bool whole) {
    if (whole) requestWholeFrame(window.state());
    return secondsOf([&] {
        subControlSkeleton(window);
        benchmark::DoNotOptimize(window.state().FrameBitmap.data());
    });
}

void tickAgainstMemcpy(benchmark::State& state, bool whole) {
    const int w = static_cast<int>(state.range(0));
    const int h = static_cast<int>(state.range(1));
    BenchWindow window(w, h);
    placeActors(window.state(), static_cast<int>(state.range(2)));
    subControlSkeleton(window);  // the first frame is whole either way

    bench::MemcpyBaseline baseline(w, h);

    std::vector<double> ticks;
    std::vector<double> copies;
    for (auto _ : state) {
        const double t = timeTick(window, whole);
        state.SetIterationTime(t);
        ticks.push_back(t);
        copies.push_back(baseline.run());
    }
    state.counters["x_memcpy"] = medianOf(ticks) / medianOf(copies);
}

void BM_Tick(benchmark::State& state) { tickAgainstMemcpy(state, true); }
void BM_TickChanged(benchmark::State& state) { tickAgainstMemcpy(state, false); }

void BM_TickChangedSizes(benchmark::State& state) {
    const int actors = static_cast<int>(state.range(0));
    BenchWindow large(3840, 2160);
    BenchWindow small(1920, 1080);
    for (BenchWindow* w : {&large, &small}) {
        placeActors(w->state(), actors);
        subControlSkeleton(*w);
    }
    std::vector<double> larges;
    std::vector<double> smalls;
    for (auto _ : state) {
        const double t = timeTick(large, false);
        state.SetIterationTime(t);
        larges.push_back(t);
        smalls.push_back(timeTick(small, false));
    }
    state.counters["x_1080p"] = bench::medianRatio(larges, smalls);
}

void BM_TickChangedScaled(benchmark::State& state) {
    const int actors = static_cast<int>(state.range(0));
    BenchWindow scaled(1920, 1080);
    scaled.enlargeBy(2);
    BenchWindow plain(1920, 1080);
    for (BenchWindow* w : {&scaled, &plain}) {
        placeActors(w->state(), actors);
        subControlSkeleton(*w);
    }
    std::vector<double> scaledTicks;
    std::vector<double> plainTicks;
    for (auto _ : state) {
        const double t = timeTick(scaled, false);
        state.SetIterationTime(t);
        scaledTicks.push_back(t);
        plainTicks.push_back(timeTick(plain, false));
    }
    state.counters["x_1080p"] = bench::medianRatio(scaledTicks, plainTicks);
}

BENCHMARK(BM_Tick)
    ->Args({1920, 1080, 13})
    ->Args({1920, 1080, 51})
    ->Args({3840, 2160, 13})
    ->Args({3840, 2160, 51})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TickChanged)
    ->Args({1920, 1080, 13})
    ->Args({1920, 1080, 51})
    ->Args({3840, 2160, 13})
    ->Args({3840, 2160, 51})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TickChangedSizes)->Arg(13)->Arg(51)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TickChangedScaled)->Arg(13)->Arg(51)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace jk::engine
