#pragma once
// Enlarging in the X server: the picture's own pixels go to a pixmap of its size, and
// the RENDER extension draws them into the window through a nearest-neighbour scale.
// On a server that draws with a GPU, a large screen at a pixel size of 2 or more then
// costs the program about what its picture costs. A server without one (Xvfb, a plain
// framebuffer) scales pixel by pixel on the processor, which was measured dearer than
// our own enlargement and its copy: there the program enlarges.
// Only this file's source includes Xlib and Xrender.

#include "platform/core/Rect.h"

#include <memory>
#include <span>

struct SDL_Window;

namespace jk::core {
class Bitmap;
}

namespace jk::sdl::x11 {

class ServerEnlarger {
public:
    /// For a window of ours on X; null when the server has no RENDER or the window's
    /// pixels are not 8-bit red, green and blue (the enlargement would not be exact), and
    /// unless inSoftware, when the server draws without a GPU.
    static std::unique_ptr<ServerEnlarger> create(SDL_Window* window, bool inSoftware);
    ~ServerEnlarger();
    ServerEnlarger(const ServerEnlarger&) = delete;
    ServerEnlarger& operator=(const ServerEnlarger&) = delete;

    /// Shows the rectangles of bitmap at (x, y) in picture pixels, each pixel as
    /// scale × scale window pixels; false when that scale cannot be shown exactly or
    /// the server's pixmap could not be had (nothing was shown then).
    bool show(const core::Bitmap& bitmap, int x, int y, std::span<const core::Rect> rects, int scale);
    /// Draws the whole last picture again, where the window lost what it showed.
    void showAgain();

    struct Impl;

private:
    explicit ServerEnlarger(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

/// Whether RENDER's 16.16 fixed-point scale of 1 / scale picks, for every window pixel
/// of a span of that many, the picture pixel that core::enlarge would: exact for powers
/// of two, and for other scales while the rounding error summed over the span stays
/// inside the margin between a sample point and the next picture pixel.
bool nearestScaleIsExact(int scale, int windowSpan);

} // namespace jk::sdl::x11
