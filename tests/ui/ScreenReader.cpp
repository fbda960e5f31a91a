/*
 * Reads single pixels from an X display over one connection, held from constructor to destructor.
 * If it could not be opened, each read gives 0xFFFFFFFF, which no colour masked to 24 bits can
 * equal.
 */
#include "ScreenReader.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace jk::ui::test {

ScreenReader::ScreenReader(const std::string& display) : m_display(XOpenDisplay(display.c_str())) {}

ScreenReader::~ScreenReader() {
    if (m_display) XCloseDisplay(static_cast<Display*>(m_display));
}

std::uint32_t ScreenReader::pixel(int x, int y) const {
    auto* d = static_cast<Display*>(m_display);
    if (!d) return 0xFFFFFFFFu;
    XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 0xFFFFFFFFu;
    const auto p = static_cast<std::uint32_t>(XGetPixel(image, 0, 0) & 0xFFFFFF);
    XDestroyImage(image);
    return p;
}

} // namespace jk::ui::test
