#include "XScreen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <bit>

namespace jk::test {

namespace {

/// One colour channel of an X pixel, scaled to 8 bits whatever the mask's width.
std::uint32_t channel(unsigned long value, unsigned long mask) {
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const unsigned long top = mask >> shift;
    return static_cast<std::uint32_t>(((value & mask) >> shift) * 255u / top);
}

} // namespace

XScreen::XScreen(const std::string& display) : m_display(XOpenDisplay(display.c_str())) {}

XScreen::~XScreen() {
    if (m_display) XCloseDisplay(static_cast<Display*>(m_display));
}

int XScreen::width() const {
    auto* d = static_cast<Display*>(m_display);
    return d ? DisplayWidth(d, DefaultScreen(d)) : 0;
}

int XScreen::height() const {
    auto* d = static_cast<Display*>(m_display);
    return d ? DisplayHeight(d, DefaultScreen(d)) : 0;
}

std::optional<core::Bitmap> XScreen::read() const { return read(0, 0, width(), height()); }

std::optional<core::Bitmap> XScreen::read(int x, int y, int w, int h) const {
    auto* d = static_cast<Display*>(m_display);
    // A rectangle reaching past the root window is a protocol error, and Xlib's
    // default answer to one ends the whole test program.
    if (!d || w <= 0 || h <= 0 || x < 0 || y < 0 || x > width() - w || y > height() - h)
        return std::nullopt;
    XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, static_cast<unsigned>(w),
                              static_cast<unsigned>(h), AllPlanes, ZPixmap);
    if (!image) return std::nullopt;
    // A visual without masks is taken as the usual 24-bit 0xRRGGBB layout.
    const bool masked = image->red_mask | image->green_mask | image->blue_mask;
    const unsigned long red = masked ? image->red_mask : 0xFF0000ul;
    const unsigned long green = masked ? image->green_mask : 0x00FF00ul;
    const unsigned long blue = masked ? image->blue_mask : 0x0000FFul;
    core::Bitmap shot(w, h);
    for (int j = 0; j < h; ++j) {
        core::Pixel* out = shot.row(j);
        for (int i = 0; i < w; ++i) {
            const unsigned long p = XGetPixel(image, i, j);
            out[i] = core::rgb(static_cast<std::uint8_t>(channel(p, red)),
                               static_cast<std::uint8_t>(channel(p, green)),
                               static_cast<std::uint8_t>(channel(p, blue)));
        }
    }
    XDestroyImage(image);
    return shot;
}

core::Pixel XScreen::pixel(int x, int y) const {
    const auto one = read(x, y, 1, 1);
    return one ? one->at(0, 0) : 0xFFFFFFFFu;
}

} // namespace jk::test
