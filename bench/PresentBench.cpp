// Showing a full-screen frame on a real X display, against an in-process memcpy
// of the same frame (x_memcpy: present time over memcpy time). Needs
// JK_TEST_DISPLAY or DISPLAY; without a display the benchmarks report an error
// and the others still run.

#include "platform/core/Bitmap.h"
#include "platform/sdl/SdlHost.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

bool useDisplay() {
    const char* test = std::getenv("JK_TEST_DISPLAY");
    if (test && *test) {
        setenv("DISPLAY", test, 1);
        return true;
    }
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

/// The time of one memcpy of the frame, in seconds: batches of copies, the median
/// batch, so that a busy machine disturbs the baseline less.
double memcpySeconds(const jk::core::Bitmap& frame) {
    jk::core::Bitmap copy(frame.width(), frame.height());
    const std::size_t bytes = static_cast<std::size_t>(frame.width()) * frame.height() * 4;
    constexpr int kBatch = 20;
    std::vector<double> batches;
    for (int i = 0; i < 15; ++i) {
        const auto start = Clock::now();
        for (int j = 0; j < kBatch; ++j) {
            std::memcpy(copy.data(), frame.data(), bytes);
            benchmark::ClobberMemory();
        }
        batches.push_back(std::chrono::duration<double>(Clock::now() - start).count() / kBatch);
    }
    std::nth_element(batches.begin(), batches.begin() + 7, batches.end());
    return batches[7];
}

// renderer: SDL's render driver for the texture path; empty = SDL's own choice
// (a software OpenGL under Xvfb).
void presentFrames(benchmark::State& state, bool texture, const char* renderer = "") {
    if (!useDisplay()) {
        state.SkipWithError("no display (set JK_TEST_DISPLAY or DISPLAY)");
        return;
    }
    if (*renderer) setenv("SDL_RENDER_DRIVER", renderer, 1);
    else unsetenv("SDL_RENDER_DRIVER");
    std::unique_ptr<jk::sdl::SdlHost> host;
    try {
        jk::sdl::SdlOptions options;
        options.useTexture = texture;
        host = std::make_unique<jk::sdl::SdlHost>(options);
    } catch (const jk::sdl::NoDisplay& e) {
        state.SkipWithError(e.what());
        return;
    }
    const jk::ui::WindowId window = host->createWindow({jk::ui::WindowKind::FullScreen, 0, 0, "bench"});
    host->showWindow(window, true);
    const jk::ui::Size size = host->windowSize(window);
    jk::core::Bitmap frame(size.width, size.height);
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            frame.at(x, y) = static_cast<jk::core::Pixel>((x * 7 + y * 13) & 0xFFFFFF);
    while (host->pollEvent()) {}
    host->present(window, frame, 0, 0);  // the first one sets up the surface or texture

    const double baseline = memcpySeconds(frame);
    const auto start = Clock::now();
    for (auto _ : state) {
        host->present(window, frame, 0, 0);
        while (host->pollEvent()) {}
    }
    const double perFrame =
        std::chrono::duration<double>(Clock::now() - start).count() / static_cast<double>(state.iterations());
    state.counters["x_memcpy"] = perFrame / baseline;
    state.counters["frame_px"] = static_cast<double>(frame.width()) * frame.height();
    host->destroyWindow(window);
}

void BM_PresentWindowSurface(benchmark::State& state) { presentFrames(state, false); }
void BM_PresentStreamingTexture(benchmark::State& state) { presentFrames(state, true); }
void BM_PresentStreamingTextureSoftware(benchmark::State& state) {
    presentFrames(state, true, "software");
}

BENCHMARK(BM_PresentWindowSurface)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PresentStreamingTexture)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PresentStreamingTextureSoftware)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
