#pragma once
// A saver window for the scenery tests: hand-made pictures by name, a show-cursor
// counter, the cursor shapes set, the scripted generator and a brick file path.

#include "scene/SaverWindow.h"
#include "platform/core/Bitmap.h"
#include "platform/core/Font.h"
#include "platform/core/Random.h"
#include "support/ScriptedRandom.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace jk::test {

class FakeSaverWindow final : public scene::SaverWindow {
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
    void presentFrame(const core::Bitmap&, int, int, std::span<const core::Rect>) override {}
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

} // namespace jk::test
