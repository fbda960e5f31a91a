#pragma once
// The saver window: a full-screen form whose hidden pictures hold the sprite
// strips and prop pictures, whose timer drives the scene, and whose input
// handlers end the saver or play with the bricks. It is the SaverWindow that
// every engine and scenery operation takes.

#include "scene/SaverWindow.h"
#include "platform/core/Font.h"
#include "platform/core/Random.h"
#include "platform/ui/Form.h"

#include <filesystem>
#include <string_view>

namespace jk::ui {
class Timer;
}

namespace jk::engine {

inline constexpr std::uint32_t kTickIntervalMs = 10;  ///< Timer1's interval
inline constexpr std::string_view kBrickFileName = "flyshank.dat";

class TfrmSharewareSaver final : public ui::Form, public scene::SaverWindow {
public:
    /// The window's definition: loads the hidden pictures from the embedded art and
    /// adds Timer1; FormCreate runs afterwards, from Application::createForm.
    explicit TfrmSharewareSaver(ui::Application& app);
    ~TfrmSharewareSaver() override;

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

protected:
    void FormCreate() override;
    void FormDestroy() override;
    void FormExpose() override;
    void FormKeyDown(ui::KeyCode key) override;
    void FormClick() override;
    void FormMouseDown(ui::MouseButton button, int x, int y) override;
    void FormMouseMove(int x, int y) override;
    void FormMouseUp(ui::MouseButton button, int x, int y) override;

private:
    void registerCursors();
    void applySettings();
    void giveActorsFirstValues();
    /// Ends the program at once with exit code 1; the shutdown still runs.
    void endSaver();

    ui::Timer* m_timer1 = nullptr;
    bool m_frameInWindow = false;  ///< this tick's frame went straight into the window
    core::ProgramRandom m_random;
    core::FontLibrary m_fonts;
};

} // namespace jk::engine
