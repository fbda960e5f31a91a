#pragma once
// Timing shared by the benchmarks: a steady-clock stopwatch, medians, and the
// in-process memcpy of one frame that every x_memcpy ratio is measured against.

#include "platform/core/Bitmap.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

namespace jk::bench {

template <class Work>
double secondsOf(Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    benchmark::ClobberMemory();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double medianOf(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// The median over the iterations of each iteration's own ratio: neighbours in time
// share the machine's state, so their ratio is what holds while the load drifts.
inline double medianRatio(const std::vector<double>& ours, const std::vector<double>& theirs) {
    std::vector<double> r;
    for (std::size_t i = 0; i < ours.size() && i < theirs.size(); ++i)
        if (theirs[i] > 0) r.push_back(ours[i] / theirs[i]);
    return medianOf(std::move(r));
}

// A plain copy of one frame's bytes between buffers of their own, allocated as frames
// are (on large pages where the system grants them), so that both sides of a ratio
// run on the same kind of memory.
struct MemcpyBaseline {
    MemcpyBaseline(int w, int h) : from(w, h), to(w, h) { from.fill(0x5A5A5A); }
    double run() {
        return secondsOf([&] {
            std::memcpy(to.data(), from.data(), bytes());
            benchmark::DoNotOptimize(to.data());
        });
    }
    std::size_t bytes() const {
        return static_cast<std::size_t>(from.width()) * static_cast<std::size_t>(from.height()) *
               sizeof(core::Pixel);
    }
    core::Bitmap from;
    core::Bitmap to;
};

} // namespace jk::bench
