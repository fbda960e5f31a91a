#pragma once
// A saver window for the scenery tests: hand-made pictures by name, a show-cursor
// counter, the cursor shapes set, a scripted generator and a brick file path.

#include "engine/SaverWindow.h"
#include "platform/core/Bitmap.h"
#include "platform/core/Font.h"
#include "platform/core/Random.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace jk::test {

/// Hands out queued draws, each for an expected n; a call with another n, or one
/// after the queue ran dry, fails the test. With a fallback set, calls past the
/// queue are answered by it instead (for tests where later draws do not matter).
class ScriptedRandom final : public core::RandomSource {
public:
    struct Draw {
        std::int32_t n;
        std::int32_t value;
    };

    void expect(std::int32_t n, std::int32_t value) { m_queue.push_back({n, value}); }
    void setFallback(std::function<std::int32_t(std::int32_t)> f) { m_fallback = std::move(f); }
    bool dry() const { return m_queue.empty(); }
    const std::vector<std::int32_t>& calls() const { return m_calls; }

    std::int32_t random(std::int32_t n) override {
        m_calls.push_back(n);
        if (m_queue.empty()) {
            if (m_fallback) return m_fallback(n);
            ADD_FAILURE() << "unexpected draw Random(" << n << ") after the script ran dry";
            return 0;
        }
        const Draw d = m_queue.front();
        m_queue.pop_front();
        EXPECT_EQ(n, d.n) << "draw " << m_calls.size() << " has the wrong range";
        return d.value;
    }

private:
    std::deque<Draw> m_queue;
    std::vector<std::int32_t> m_calls;
    std::function<std::int32_t(std::int32_t)> m_fallback;
};

class FakeSaverWindow final : public engine::SaverWindow {
public:
    FakeSaverWindow(int width, int height) {
        state().BackdropBitmap = core::Bitmap(width, height);
        state().FrameBitmap = core::Bitmap(width, height);
        state().BackgroundsOn = true;
    }

    std::map<std::string, core::Bitmap, std::less<>> pictures;
    int cursorCount = -1;            ///< hidden, as after the saver's start-up
    std::vector<bool> cursorSteps;   ///< every showCursor call, true = show
    std::vector<int> cursorShapes;   ///< every setCursor call
    ScriptedRandom rnd;
    std::filesystem::path brickFile = "/nonexistent/flyshank.dat";

    const core::Bitmap* findPicture(std::string_view name) const override {
        const auto it = pictures.find(name);
        return it == pictures.end() ? nullptr : &it->second;
    }
    int showCursor(bool show) override {
        cursorSteps.push_back(show);
        return show ? ++cursorCount : --cursorCount;
    }
    void setCursor(int number) override { cursorShapes.push_back(number); }
    void presentFrame(const core::Bitmap&, int, int) override {}
    core::RandomSource& random() override { return rnd; }
    core::FontLibrary& fonts() override {
        if (!m_fonts) m_fonts = std::make_unique<core::FontLibrary>();
        return *m_fonts;
    }
    std::filesystem::path brickFilePath() const override { return brickFile; }

private:
    std::unique_ptr<core::FontLibrary> m_fonts;
};

/// A bitmap of one colour.
inline core::Bitmap solid(int w, int h, core::Pixel colour) {
    core::Bitmap b(w, h);
    b.fill(colour);
    return b;
}

/// True when every pixel of the bitmap is black.
inline bool allBlack(const core::Bitmap& b) {
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            if (b.at(x, y) != core::kBlack) return false;
    return true;
}

/// A fresh folder under the system's temporary folder, removed with the object.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "jk-scenery-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
        m_path = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

} // namespace jk::test
