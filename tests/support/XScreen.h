#pragma once
// Reads back what an X display shows, for the tests that check a real window's
// pixels. Kept in a library of its own so that Xlib's macros stay out of the
// test sources.

#include "platform/core/Bitmap.h"

#include <optional>
#include <string>

namespace jk::test {

class XScreen {
public:
    /// Connects to the display (for example ":91"); open() tells whether that worked.
    explicit XScreen(const std::string& display);
    ~XScreen();
    XScreen(const XScreen&) = delete;
    XScreen& operator=(const XScreen&) = delete;

    bool open() const { return m_display != nullptr; }
    /// The root window's size; 0 when the display is not open.
    int width() const;
    int height() const;
    /// The whole screen as a bitmap; nothing when it cannot be read.
    std::optional<core::Bitmap> read() const;
    /// The rectangle of the screen as a bitmap; nothing when the display is not open
    /// or the rectangle is empty or not wholly on the screen.
    std::optional<core::Bitmap> read(int x, int y, int width, int height) const;
    /// The pixel at (x, y) as 0xRRGGBB; 0xFFFFFFFF when it cannot be read.
    core::Pixel pixel(int x, int y) const;

private:
    void* m_display = nullptr;
};

} // namespace jk::test
