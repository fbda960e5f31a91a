#pragma once
// The host on a real display, through SDL2. This folder is the only place that
// includes SDL; the rest of the program sees only ui::Host.

#include "platform/ui/Host.h"

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace jk::sdl {

/// No display could be opened; what() is one line for stderr.
class NoDisplay : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct SdlOptions {
    /// Accept SDL's offscreen or dummy video driver (a test harness); otherwise they
    /// count as no display.
    bool allowOffscreen = false;
    /// Present through a streaming texture instead of the window surface (measured
    /// slower; kept for the benchmark).
    bool useTexture = false;
    /// Let an X server that draws without a GPU enlarge the saver's picture too (measured
    /// dearer there than our own enlargement; for the tests of the server's enlargement).
    bool serverEnlargesInSoftware = false;
    /// The desktop entry the windows belong to: Wayland's app id, so that the compositor
    /// shows the entry's icon. Empty leaves SDL's own.
    std::string appId;
    /// X's WM_CLASS of the windows, which desktop entries name as StartupWMClass. Empty
    /// leaves SDL's own.
    std::string windowClass;
};

class SdlHost : public ui::Host {
public:
    /// Opens the display; throws NoDisplay when there is none.
    explicit SdlHost(const SdlOptions& options = {});
    ~SdlHost() override;
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    ui::HostAbilities abilities() const override;
    bool windowShown() const override;
    ui::WindowId createWindow(const ui::WindowSpec& spec) override;
    void destroyWindow(ui::WindowId window) override;
    void showWindow(ui::WindowId window, bool visible) override;
    void raiseWindow(ui::WindowId window) override;
    void setModalFor(ui::WindowId window, ui::WindowId parent) override;
    ui::Size windowSize(ui::WindowId window) const override;
    core::Rect windowBounds(ui::WindowId window) const override;
    std::optional<ui::HostEvent> pollEvent() override;
    std::uint64_t nowMs() const override;
    void waitEvent(std::uint64_t deadlineMs) override;
    ui::CursorId createCursor(const ui::Cursor& cursor) override;
    void setCursor(ui::CursorId cursor) override;
    void showPointer(bool visible) override;
    void warpPointer(int x, int y) override;
    void present(ui::WindowId window, const core::Bitmap& bitmap, int x, int y) override;
    void present(ui::WindowId window, const core::Bitmap& bitmap, int x, int y,
                 std::span<const core::Rect> rects) override;
    core::BitmapView drawTarget(ui::WindowId window, int x, int y, int width, int height) override;
    void presentTarget(ui::WindowId window, int x, int y,
                       std::span<const core::Rect> rects) override;
    bool presentEnlarged(ui::WindowId window, const core::Bitmap& bitmap, int x, int y,
                         std::span<const core::Rect> rects, int scale) override;
    ui::Size screenSize() const override;
    std::vector<core::Rect> monitors() const override;
    std::optional<core::Point> pointerPosition() const override;

private:
    /// The next event as the display tells it, before pollEvent puts it in the window's pixels.
    std::optional<ui::HostEvent> pollDisplay();

    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace jk::sdl
