#pragma once
// The Wayland side of the SDL host. SDL's Wayland driver does the drawing and the
// input itself; what is left here is finding out, before SDL starts, whether a
// compositor answers at all, the way the Wayland client library finds its socket; and
// tidying up after SDL's pointer shapes.

#include <memory>
#include <vector>

struct SDL_Rect;
struct SDL_Surface;
struct SDL_Window;

namespace jk::sdl::wayland {

/// Asks the compositor to show the full-screen window on the output of its own choice
/// (the one with the focus) rather than on SDL's first output. For a window that SDL
/// has just shown full screen, before its first picture; nothing off Wayland.
void fullScreenWhereTheCompositorChooses(SDL_Window* window);

/// A window's pixels in shared memory that the compositor reads itself. SDL 2.26's
/// Wayland driver can show a window surface only through OpenGL, which without a GPU
/// costs a software rasteriser a whole copy of the frame each time: this hands the
/// compositor the changed rectangles in plain memory instead.
class ShmSurface {
public:
    /// For a window SDL has shown; null when the compositor offers no shared memory.
    static std::unique_ptr<ShmSurface> create(SDL_Window* window);
    ~ShmSurface();
    ShmSurface(const ShmSurface&) = delete;
    ShmSurface& operator=(const ShmSurface&) = delete;

    /// The pixels to draw into, at the window's size (a new surface after a resize; it
    /// keeps what was drawn until then); null when none can be had.
    SDL_Surface* surface();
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
