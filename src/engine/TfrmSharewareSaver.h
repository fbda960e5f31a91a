#pragma once
// The saver window: a full-screen form whose hidden pictures hold the sprite
// strips and prop pictures, whose timer drives the scene, and whose input
// handlers end the saver or play with the bricks. It is the SaverWindow that
// every engine and scenery operation takes.

#include "engine/PreviewLayout.h"
#include "platform/core/PixelScale.h"
#include "scene/SaverWindow.h"
#include "platform/core/Font.h"
#include "platform/core/Random.h"
#include "platform/ui/Form.h"
#include "settings/SettingsStore.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace jk::ui {
class Timer;
}

namespace jk::engine {

inline constexpr std::uint32_t kTickIntervalMs = 10;  ///< Timer1's interval
inline constexpr std::string_view kBrickFileName = "flyshank.dat";

/// Where the saver shows itself.
struct SaverPlacement {
    /// Hack mode: someone else's window (a screen-saver daemon's) to draw into; 0 is
    /// the saver's own window over every monitor.
    std::uint64_t foreignWindow = 0;
    /// Screen pixels per scene pixel; 0 chooses by the window's height.
    int scale = 0;
};

/// The scale a window of that height gets by default: 2 from 2000 rows (4K), and so on.
int defaultScale(int windowHeight);
/// The scene's size in a window of that size at that scale (never below 1 × 1).
ui::Size sceneSize(ui::Size window, int scale);

class TfrmSharewareSaver final : public ui::Form, public scene::SaverWindow {
public:
    /// The window's definition: loads the hidden pictures from the embedded art and
    /// adds Timer1; FormCreate runs afterwards, from Application::createForm. The
    /// overrides are this run's settings over the file's.
    explicit TfrmSharewareSaver(ui::Application& app, SaverPlacement placement = {},
                                settings::SaverOverrides overrides = {});
    ~TfrmSharewareSaver() override;

    /// In someone else's window: input is its owner's, and the pointer is left alone.
    bool hackMode() const { return m_placement.foreignWindow != 0; }
    /// Screen pixels per scene pixel in the current window.
    int scale() const { return m_scale; }
    /// A daemon's preview: the scene is composed as on the window's monitor and shown
    /// reduced (in a window larger than that scene, from its pixels at the monitor's size).
    bool preview() const { return m_preview; }

    /// One tick: count, change the scene when due, one frame, the waiting messages.
    void Timer1Timer();
    ui::Timer& timer1() const { return *m_timer1; }

    // SaverWindow
    const core::Bitmap* findPicture(std::string_view name) const override;
    int showCursor(bool show) override;
    void setCursor(int number) override;
    core::BitmapView frameTarget() override;
    void presentFrame(const core::Bitmap& frame, int x, int y,
                      std::span<const core::Rect> changed) override;
    core::RandomSource& random() override { return m_random; }
    core::FontLibrary& fonts() override { return m_fonts; }
    std::filesystem::path brickFilePath() const override;
    /// A preview only shows: the user's layout is the screen's to keep.
    bool writesBrickFile() const override { return !preview(); }

protected:
    void FormCreate() override;
    void FormDestroy() override;
    void FormExpose() override;
    void FormKeyDown(ui::KeyCode key) override;
    void FormClick() override;
    void FormMouseDown(ui::MouseButton button, int x, int y) override;
    void FormMouseWheel(int notches, int x, int y) override;
    void FormMouseMove(int x, int y) override;
    void FormMouseUp(ui::MouseButton button, int x, int y) override;
    void FormResize(int width, int height) override;

private:
    void registerCursors();
    void applySettings();
    /// The two black bitmaps at the scene's size for the window as it is now.
    void makeBitmaps();
    /// Shows the preview's pixels that the changed parts of the frame fall in.
    void presentReduced(const core::Bitmap& frame, std::span<const core::Rect> changed);
    /// How a window of that size shows the scene: its scale, the scene's size and, for a
    /// preview, the reduction.
    struct Layout {
        int scale = 1;
        ui::Size scene;
        std::optional<core::Reduction> reduction;
        bool preview = false;
    };
    Layout layoutFor(ui::Size window) const;
    /// The monitor that holds the window (the screen where the host cannot tell).
    core::Rect monitorOfWindow() const;
    /// The --scale option, or the default for a window of that height.
    int scaleFor(int windowHeight) const;
    /// A window pixel's column and row in the scene.
    int sceneX(int windowX) const;
    int sceneY(int windowY) const;
    void giveActorsFirstValues();
    /// Ends the program at once with exit code 1; the shutdown still runs.
    void endSaver();

    SaverPlacement m_placement;
    settings::SaverOverrides m_overrides;
    int m_scale = 1;
    /// Set in a preview; with a scale, the reduction's scene is the frame at that pixel size.
    std::optional<core::Reduction> m_reduction;
    bool m_preview = false;
    int m_hackCursorCount = 0;  ///< hack mode's own show-cursor counter
    ui::Timer* m_timer1 = nullptr;
    bool m_frameInWindow = false;  ///< this tick's frame went straight into the window
    core::ProgramRandom m_random;
    core::FontLibrary m_fonts;
};

} // namespace jk::engine
