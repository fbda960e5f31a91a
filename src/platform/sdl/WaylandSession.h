#pragma once
// The Wayland side of the SDL host. SDL's Wayland driver does the drawing and the
// input itself; what is left here is finding out, before SDL starts, whether a
// compositor answers at all, the way the Wayland client library finds its socket; and
// tidying up after SDL's pointer shapes.

#include <memory>
#include <optional>
#include <span>
#include <vector>

struct SDL_Rect;
struct SDL_Surface;
struct SDL_Window;

namespace jk::sdl::wayland {

/// An output as the compositor describes it: its mode in its own pixels, and the whole
/// number it scales its clients' buffers by (the next above a fractional scale).
struct OutputMode {
    int width = 0, height = 0;
    int scale = 1;
};

/// How a window's buffer meets the output's own pixels: its size in them, the buffer
/// scale, and whether a viewport gives the window its logical size instead.
struct BufferPlan {
    int width = 0, height = 0;
    int bufferScale = 1;
    bool viewport = false;
    friend bool operator==(const BufferPlan&, const BufferPlan&) = default;
};

/// The buffer for a window of that logical size, so that the compositor enlarges
/// nothing: on the first output the window fills (a full-screen one; the window's own
/// output is listed first), its mode, at a buffer scale equal to the output's scale when
/// that is whole, else (a fractional scale) at buffer scale 1 through a viewport, where
/// the compositor offers viewports. Any other window keeps its logical size.
BufferPlan planBuffer(int logicalWidth, int logicalHeight, std::span<const OutputMode> outputs,
                      bool viewporter);

/// A window's output pixels over its logical ones, as a fraction: 2/1 at scale 2, 3/2 at
/// scale 1.5.
struct PixelRatio {
    int num = 1, den = 1;
    /// The buffer for a window of that logical size drawn at this ratio: a whole ratio as
    /// the buffer scale, any other through a viewport.
    BufferPlan plan(int logicalWidth, int logicalHeight) const {
        return {logicalWidth * num / den, logicalHeight * num / den, den == 1 ? num : 1, den != 1};
    }
};

/// What the compositor lists, asked on a connection of its own: the outputs in the order
/// it announced them (SDL's order of its displays), none when it does not answer; and
/// whether it offers viewports.
struct OutputList {
    std::vector<OutputMode> outputs;
    bool viewporter = false;
};
OutputList listedOutputs();

/// A window's pixels in shared memory that the compositor reads itself. SDL 2.26's
/// Wayland driver can show a window surface only through OpenGL, which without a GPU
/// costs a software rasteriser a whole copy of the frame each time: this hands the
/// compositor the changed rectangles in plain memory instead.
class ShmSurface {
public:
    /// For a window SDL has shown; null when the compositor offers no shared memory. A
    /// window that does not fill its output (a dialog) is drawn at the ratio given;
    /// otherwise planBuffer says how.
    static std::unique_ptr<ShmSurface> create(SDL_Window* window, std::optional<PixelRatio> ratio = {});
    ~ShmSurface();
    ShmSurface(const ShmSurface&) = delete;
    ShmSurface& operator=(const ShmSurface&) = delete;

    /// The pixels to draw into, at the window's size in its output's own pixels (a new
    /// surface after a resize; it keeps what was drawn until then); null when none can be had.
    SDL_Surface* surface();
    /// How a window of that logical size is shown now.
    BufferPlan plan(int logicalWidth, int logicalHeight) const;
    /// Shows those rectangles of surface(); false when nothing could be shown.
    bool update(const SDL_Rect* rects, int count);

    struct Impl;

private:
    explicit ShmSurface(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

/// SDL 2.26 leaves behind, in XDG_RUNTIME_DIR, the file that backs each pointer shape it
/// makes (sdl-shared-*), one per shape and run. The memory needs no name once mapped:
/// this removes the names of those this process maps, and no other files.
void removeSharedMemoryNames();

/// Whether a compositor answers at WAYLAND_DISPLAY (wayland-0 when unset) in
/// XDG_RUNTIME_DIR: it accepts a connection and replies to a round trip within
/// timeoutMs (a stopped compositor, or a socket that accepts and says nothing or closes
/// at once, does not). A socket handed over in WAYLAND_SOCKET counts as answering
/// unprobed. The probe's connection is kept for the run; its end shows in displayGone.
bool compositorAnswers(int timeoutMs);
/// True once the compositor closed the kept probe connection. Safe in a signal handler
/// and from any thread; never waits.
bool displayGone();
/// The client library's notes go through the program's voice, and none while a probe
/// runs or once the display is gone (they would only repeat the loss). Before any
/// connection opens.
void installLogHandler();

} // namespace jk::sdl::wayland
