// The long run: the real saver window on the headless host at 640 × 480 for a
// given number of ticks, through every kind of scene letters in turn, with short
// scenes and brick play allowed. A seeded script plays with the bricks (presses
// on bricks, carries, drops, free moves) and nudges the pointer within the
// wake-up distance outside brick play; at the end of each run it sends input that
// ends the saver (a key, another button, a click or a long move), checks the
// ending, and starts a new run with a new window, as the desktop would start the
// saver again. The sanitizers catch faults; the resident memory is sampled and
// must stay flat after the warm-up.
//
//   saver_soak [--ticks N] [--seed S]
// A failure names the seed and the tick; the same --seed and --ticks replay the
// same script and scenes.

#include "engine/TfrmSharewareSaver.h"
#include "platform/core/Random.h"
#include "platform/headless/HeadlessHost.h"
#include "platform/ui/Application.h"
#include "platform/ui/Timer.h"
#include "scenery/BrickFile.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include <unistd.h>

// Under AddressSanitizer freed memory waits in a quarantine of 256 MB before it is
// reused, which would read as growth for the first few hundred megabytes freed.
// A small one still catches a use of memory freed moments ago and keeps the
// resident figure about the saver's own memory. Ignored in a build without it.
extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=8";
}

namespace {

namespace fs = std::filesystem;
using jk::core::ProgramRandom;
using jk::engine::TfrmSharewareSaver;
using jk::ui::MouseButton;

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr std::array<std::string_view, 5> kLetterStrings{"ABCDEFGHIJK", "AB", "@", "abc",
                                                         "ABCDEFGHIJKL"};
constexpr std::uint64_t kSampleEveryTicks = 10'000;
// An ending input is handled within the tick it arrives in; this many more ticks is a hang.
constexpr std::uint64_t kTicksToEnd = 50;
constexpr int kDropBeforeSceneEnd = 3;
// Resident memory may move by allocator slack after the warm-up, but not grow by more.
constexpr double kGrowthBoundMb = 16.0;

struct SoakFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

double residentMb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

/// The resident memory sampled through the run: the peak of the warm-up (the first
/// two windows and a tenth of the ticks, where fonts, pictures and the allocator's
/// pools settle) is the bar every later sample must stay near.
class MemoryWatch {
public:
    explicit MemoryWatch(std::uint64_t warmUpTicks) : m_warmUpTicks(warmUpTicks) {}

    void sample(std::uint64_t tick, std::uint64_t runs)
    {
        const double mb = residentMb();
        if (m_samples == 0)
            m_first = mb;
        ++m_samples;
        m_last = mb;
        m_peak = std::max(m_peak, mb);
        std::printf("soak: tick %llu, run %llu, resident %.1f MB\n",
                    static_cast<unsigned long long>(tick), static_cast<unsigned long long>(runs), mb);
        std::fflush(stdout);
        if (tick <= m_warmUpTicks || runs < kWarmUpRuns) {
            m_warmUpPeak = std::max(m_warmUpPeak, mb);
            return;
        }
        ++m_checked;
        if (mb > m_warmUpPeak + kGrowthBoundMb)
            throw SoakFailure("resident memory grew to " + std::to_string(mb) + " MB after a warm-up peak of "
                              + std::to_string(m_warmUpPeak) + " MB");
    }

    std::string summary() const
    {
        char text[200];
        std::snprintf(text, sizeof text,
                      "resident MB first %.1f, last %.1f, max %.1f, warm-up max %.1f (%llu samples, %llu after the warm-up)",
                      m_first, m_last, m_peak, m_warmUpPeak, static_cast<unsigned long long>(m_samples),
                      static_cast<unsigned long long>(m_checked));
        return text;
    }

private:
    static constexpr std::uint64_t kWarmUpRuns = 2;
    std::uint64_t m_warmUpTicks;
    double m_first = 0, m_last = 0, m_peak = 0, m_warmUpPeak = 0;
    std::uint64_t m_samples = 0, m_checked = 0;
};

/// A private user folder for the settings and the brick file, removed at the end.
class UserFolder {
public:
    UserFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "jk-soak-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        m_root = pattern;
        ::setenv("XDG_CONFIG_HOME", m_root.c_str(), 1);
        fs::create_directories(folder());
    }
    ~UserFolder()
    {
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }
    UserFolder(const UserFolder&) = delete;
    UserFolder& operator=(const UserFolder&) = delete;

    fs::path folder() const { return m_root / "jangleshanks"; }

private:
    fs::path m_root;
};

struct Totals {
    std::uint64_t ticks = 0;
    std::uint64_t runs = 0;
    std::uint64_t brickPresses = 0, otherPresses = 0, releases = 0, nudges = 0;
    std::uint64_t brickFilesSaved = 0;
};

/// One run of the saver, from its window's creation to the input that ends it.
class SaverRun {
public:
    SaverRun(std::uint64_t seed, std::uint64_t tickBudget, Totals& totals, MemoryWatch& memory)
        : m_script(seed), m_budget(tickBudget), m_totals(totals), m_memory(memory)
    {
        m_saver = &m_app.createForm<TfrmSharewareSaver>();
        // The window seeds its generator from the clock; the run's own seed replaces it, so
        // that a seed replays the scenes as well as the script (only the first speeds that
        // the window's creation gave the waiting actors still come from the clock).
        static_cast<ProgramRandom&>(m_saver->random()).reseed(seed ^ 0x9E3779B97F4A7C15ull);
        m_saver->timer1().onTimer = [this](jk::ui::Timer&) {
            ++m_ticks;
            // Sampled inside a run too, so that growth which the window's end would free is seen.
            if ((m_totals.ticks + m_ticks) % kSampleEveryTicks == 0)
                m_memory.sample(m_totals.ticks + m_ticks, m_totals.runs);
            m_saver->Timer1Timer();
        };
        m_host.onIdle = [this] { step(); };
    }

    /// Runs the message loop until the saver ends; returns the exit code.
    int run() { return m_app.run(); }
    std::uint64_t ticks() const { return m_ticks; }
    bool endedInBrickPlay() const { return m_endedInBrickPlay; }
    std::size_t messages() const { return m_host.messages().size(); }

private:
    jk::ui::WindowId window() const { return m_saver->window(); }
    int draw(int n) { return m_script.random(n); }
    int clampX(int x) const { return std::clamp(x, 0, kScreenWidth - 1); }
    int clampY(int y) const { return std::clamp(y, 0, kScreenHeight - 1); }

    /// Called when the loop waits for the next tick: at most one input per tick.
    void step()
    {
        if (m_ending && m_ticks > m_budget + kTicksToEnd)
            throw SoakFailure("the saver did not end on the input that ends it");
        if (m_ticks == m_lastStep || m_ending)
            return;
        m_lastStep = m_ticks;
        const jk::scene::SceneState& s = m_saver->state();
        if (m_ticks >= m_budget) {
            endTheSaver(s);
            return;
        }
        if (s.BrickPlayMode)
            playWithBricks(s);
        else if (m_leftDown)
            release();  // a scene change ended brick play under a held button: this click ends
        else if (draw(50) == 0)
            nudge(s);
    }

    void playWithBricks(const jk::scene::SceneState& s)
    {
        const int roll = draw(100);
        if (m_leftDown) {
            // A brick is dropped before its scene ends: a release after the change would
            // be a click outside brick play, which ends the saver (that path is taken
            // too, when a scene is cut short).
            const bool sceneEnding = s.TickCount + kDropBeforeSceneEnd >= s.SceneTicks;
            if (sceneEnding || roll >= 70) {
                release();
                ++m_totals.releases;
            } else if (roll < 40) {
                move(m_x + draw(81) - 40, m_y + draw(81) - 40);
            }
            return;
        }
        if (roll < 5) {
            // On a brick: just inside the corner of a record, where its pick box lies.
            const int record = draw(49);
            press(clampX(s.PropX[record] + 1 + draw(44)), clampY(s.PropY[record] + 1 + draw(44)));
            ++m_totals.brickPresses;
        } else if (roll < 7) {
            press(draw(kScreenWidth), draw(kScreenHeight));
            ++m_totals.otherPresses;
        } else if (roll < 17) {
            move(draw(kScreenWidth), draw(kScreenHeight));
        }
    }

    /// Outside brick play a move within 5 pixels of the origin must not end the saver.
    void nudge(const jk::scene::SceneState& s)
    {
        const int ox = s.FirstMouseMove ? draw(kScreenWidth) : s.MouseOriginX;
        const int oy = s.FirstMouseMove ? draw(kScreenHeight) : s.MouseOriginY;
        move(clampX(ox + draw(11) - 5), clampY(oy + draw(11) - 5));
        ++m_totals.nudges;
    }

    void endTheSaver(const jk::scene::SceneState& s)
    {
        m_ending = true;
        m_endedInBrickPlay = s.BrickPlayMode;
        switch (draw(4)) {
        case 0: m_host.keyDown(window(), 1 + draw(255)); break;
        case 1:
            m_host.mouseDown(window(), draw(2) == 0 ? MouseButton::Right : MouseButton::Middle, m_x, m_y);
            break;
        case 2:
            // A click ends the saver outside brick play; in brick play only a key does.
            if (s.BrickPlayMode) {
                m_host.keyDown(window(), 32);
            } else {
                m_host.mouseDown(window(), MouseButton::Left, m_x, m_y);
                m_host.mouseUp(window(), MouseButton::Left, m_x, m_y);
            }
            break;
        default:
            if (s.BrickPlayMode) {
                m_host.keyDown(window(), 27);
            } else {
                // The first move only records the origin; the second, far away, ends.
                m_host.mouseMove(window(), 10, 10);
                m_host.mouseMove(window(), 300, 300);
            }
            break;
        }
    }

    void press(int x, int y)
    {
        m_x = x;
        m_y = y;
        m_leftDown = true;
        m_host.mouseDown(window(), MouseButton::Left, x, y);
    }
    void move(int x, int y)
    {
        m_x = clampX(x);
        m_y = clampY(y);
        m_host.mouseMove(window(), m_x, m_y);
    }
    void release()
    {
        m_leftDown = false;
        m_host.mouseUp(window(), MouseButton::Left, m_x, m_y);
    }

    ProgramRandom m_script;
    std::uint64_t m_budget;
    Totals& m_totals;
    MemoryWatch& m_memory;
    jk::headless::HeadlessHost m_host{kScreenWidth, kScreenHeight};
    jk::ui::Application m_app{m_host};
    TfrmSharewareSaver* m_saver = nullptr;
    std::uint64_t m_ticks = 0;
    std::uint64_t m_lastStep = ~std::uint64_t{0};
    int m_x = kScreenWidth / 2, m_y = kScreenHeight / 2;
    bool m_leftDown = false;
    bool m_ending = false;
    bool m_endedInBrickPlay = false;
};

void writeSettings(const fs::path& folder, std::string_view letters, ProgramRandom& rnd)
{
    std::ofstream out(folder / "Control.ini", std::ios::trunc);
    out << "[ScreenSaver.Jangleshanks]\n"
        << "Change=2\n"
        << "MaxFlapper=" << 1 + rnd.random(24) << "\n"
        << "Backgrounds=" << (rnd.random(8) == 0 ? 1 : 0) << "\n"
        << "SaveBricks=1\n"
        << "Bounce=" << letters << "\n"
        << "Bricks=1\n"
        << "DeathNotice=1\n"
        << "DeathNotice1=Soak\nDeathNotice2=Test\nDeathNotice3=1901\nDeathNotice4=2026\n";
}

std::uint64_t numberArgument(int argc, char** argv, std::string_view name, std::uint64_t fallback)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (argv[i] == name)
            return std::strtoull(argv[i + 1], nullptr, 10);
    }
    return fallback;
}

} // namespace

int main(int argc, char** argv)
{
    const auto clockSeed = static_cast<std::uint64_t>(
        std::chrono::system_clock::now().time_since_epoch().count());
    const std::uint64_t totalTicks = numberArgument(argc, argv, "--ticks", 1'000'000);
    const std::uint64_t seed = numberArgument(argc, argv, "--seed", clockSeed % 1'000'000'007ull);
    std::printf("soak: %llu ticks at %dx%d, seed %llu\n", static_cast<unsigned long long>(totalTicks),
                kScreenWidth, kScreenHeight, static_cast<unsigned long long>(seed));
    std::fflush(stdout);

    UserFolder user;
    ProgramRandom rnd(seed);
    Totals totals;
    MemoryWatch memory(totalTicks / 10);
    const auto started = std::chrono::steady_clock::now();
    const fs::path brickFile = user.folder() / std::string(jk::engine::kBrickFileName);
    try {
        while (totals.ticks < totalTicks) {
            const std::string_view letters = kLetterStrings[totals.runs % kLetterStrings.size()];
            writeSettings(user.folder(), letters, rnd);
            const std::uint64_t runSeed = static_cast<std::uint64_t>(rnd.random(1'000'000'000));
            const std::uint64_t budget =
                std::min<std::uint64_t>(1000 + rnd.random(6000), totalTicks - totals.ticks);
            std::error_code ec;
            const auto savedBefore = fs::last_write_time(brickFile, ec);
            const std::string name = "run " + std::to_string(totals.runs + 1) + " (" + std::string(letters)
                                     + ", seed " + std::to_string(runSeed) + ")";

            SaverRun saverRun(runSeed, budget, totals, memory);
            const int exitCode = saverRun.run();
            totals.ticks += saverRun.ticks();
            ++totals.runs;

            if (exitCode != 1)
                throw SoakFailure(name + " ended with " + std::to_string(exitCode) + ", not 1");
            if (saverRun.messages() != 0)
                throw SoakFailure(name + " showed a message box");
            if (saverRun.endedInBrickPlay()) {
                // The shutdown saves the bricks when brick play is on and saving is set.
                const bool saved = fs::file_size(brickFile, ec) == jk::scenery::kBrickFileBytes && !ec
                                   && fs::last_write_time(brickFile, ec) != savedBefore;
                if (!saved)
                    throw SoakFailure(name + " ended in brick play without saving the bricks");
                ++totals.brickFilesSaved;
            }
            // Between runs one window is gone and the next not yet made.
            memory.sample(totals.ticks, totals.runs);
        }
    } catch (const SoakFailure& failure) {
        std::fprintf(stderr, "soak FAILED (seed %llu, tick %llu): %s\n",
                     static_cast<unsigned long long>(seed), static_cast<unsigned long long>(totals.ticks),
                     failure.what());
        return 1;
    }

    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("soak: done: %llu ticks in %llu runs, %.0f s (%.0f ticks/s); presses on bricks %llu, "
                "elsewhere %llu, releases %llu, nudges %llu, shutdowns that saved the bricks %llu; %s; "
                "faults 0\n",
                static_cast<unsigned long long>(totals.ticks), static_cast<unsigned long long>(totals.runs),
                seconds, static_cast<double>(totals.ticks) / seconds,
                static_cast<unsigned long long>(totals.brickPresses),
                static_cast<unsigned long long>(totals.otherPresses),
                static_cast<unsigned long long>(totals.releases), static_cast<unsigned long long>(totals.nudges),
                static_cast<unsigned long long>(totals.brickFilesSaved), memory.summary().c_str());
    return 0;
}
