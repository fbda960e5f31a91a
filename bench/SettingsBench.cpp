// Speed of the two settings readers over a 10 MB settings file. Each reader reads
// the file once and parses it once, so it should cost about what one plain read of
// the file costs: x_read is the reader's time over a plain read of the same bytes
// into memory, x_memcpy over one memcpy of them, both timed in the same iteration.
// The key-by-key form (one file read per key, as the readers once did) is beside
// them for the figure it replaces.

#include "platform/kernel/Files.h"
#include "platform/kernel/ProfileFile.h"
#include "settings/SettingsStore.h"

#include "BenchTiming.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace jk::settings {
namespace {

using bench::medianOf;
using bench::secondsOf;

constexpr std::size_t kFileBytes = 10u << 20;

/// Where the eleven keys sit in the 10 MB: after 10 MB of other sections, or at the
/// top of a section that itself holds 10 MB of other keys (every lookup walks it).
enum class Layout { SectionLast, HugeSection };

/// A private folder with a 10 MB Control.ini of the chosen layout; removed at the end.
class BigSettingsFile {
public:
    explicit BigSettingsFile(Layout layout) {
        std::string pattern = (std::filesystem::temp_directory_path() / "jk-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        m_folder = pattern;
        const std::string ours =
            "[ScreenSaver.Jangleshanks]\nChange=2\nMaxFlapper=20\nBackgrounds=0\nSaveBricks=1\n"
            "Bounce=AB\nBricks=1\nDeathNotice=1\nDeathNotice1=Al\nDeathNotice2=Bones\n"
            "DeathNotice3=1900\nDeathNotice4=1999\n";
        std::string bytes;
        bytes.reserve(kFileBytes + ours.size());
        if (layout == Layout::HugeSection) bytes = ours;
        for (int i = 0; bytes.size() < kFileBytes; ++i) {
            if (layout == Layout::SectionLast && i % 40 == 0) bytes += "[Other" + std::to_string(i) + "]\n";
            bytes += "SomeKey" + std::to_string(i) + "=some value of a middling length\n";
        }
        if (layout == Layout::SectionLast) bytes += ours;
        m_path = m_folder / "Control.ini";
        std::ofstream(m_path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        m_bytes = bytes.size();
    }
    ~BigSettingsFile() {
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }
    BigSettingsFile(const BigSettingsFile&) = delete;
    BigSettingsFile& operator=(const BigSettingsFile&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::size_t bytes() const { return m_bytes; }

private:
    std::filesystem::path m_folder;
    std::filesystem::path m_path;
    std::size_t m_bytes = 0;
};

/// The eleven keys read one file read each, in the saver's order.
void readKeyByKey(const std::filesystem::path& file) {
    for (const char* key : {"Bounce", "Change", "MaxFlapper", "Backgrounds", "SaveBricks", "Bricks",
                            "DeathNotice", "DeathNotice1", "DeathNotice2", "DeathNotice3",
                            "DeathNotice4"})
        benchmark::DoNotOptimize(
            kernel::readProfileString(file, kSettingsSection, key, "0", kValueBuffer));
}

template <class Reader>
void runAgainstBaselines(benchmark::State& state, const BigSettingsFile& file, Reader reader) {
    std::string plain;
    std::vector<char> copy(file.bytes());
    std::vector<double> ours, reads, copies;
    for (auto _ : state) {
        const double t = secondsOf([&] { reader(); });
        state.SetIterationTime(t);
        ours.push_back(t);
        reads.push_back(secondsOf([&] {
            kernel::readRegularFile(file.path(), plain, kFileBytes * 2);
            benchmark::DoNotOptimize(plain.data());
        }));
        copies.push_back(secondsOf([&] {
            std::memcpy(copy.data(), plain.data(), std::min(copy.size(), plain.size()));
            benchmark::DoNotOptimize(copy.data());
        }));
    }
    state.counters["x_read"] = medianOf(ours) / medianOf(reads);
    state.counters["x_memcpy"] = medianOf(ours) / medianOf(copies);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(file.bytes()));
}

void BM_ReadSaverSettings(benchmark::State& state) {
    const BigSettingsFile file(static_cast<Layout>(state.range(0)));
    runAgainstBaselines(state, file, [&] {
        SaverSettings s = readSaverSettings(file.path());
        if (s.MaxFlapper != 20) state.SkipWithError("the settings were not found");
        benchmark::DoNotOptimize(s);
    });
}

void BM_ReadSetupSettings(benchmark::State& state) {
    const BigSettingsFile file(static_cast<Layout>(state.range(0)));
    runAgainstBaselines(state, file, [&] {
        SetupSettings s = readSetupSettings(file.path());
        if (s.maxFlapper != 20) state.SkipWithError("the settings were not found");
        benchmark::DoNotOptimize(s);
    });
}

void BM_ReadSaverSettingsKeyByKey(benchmark::State& state) {
    const BigSettingsFile file(static_cast<Layout>(state.range(0)));
    runAgainstBaselines(state, file, [&] { readKeyByKey(file.path()); });
}

// Argument 0: the section after 10 MB of others; 1: a 10 MB section of its own.
BENCHMARK(BM_ReadSaverSettings)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSetupSettings)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSaverSettingsKeyByKey)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace jk::settings
