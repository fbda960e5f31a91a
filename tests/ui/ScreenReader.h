#pragma once
// Reads pixels back from an X display's root window, for the SDL host tests.
// Kept apart so that Xlib's macros stay out of the test sources.

#include <cstdint>
#include <string>

namespace jk::ui::test {

class ScreenReader {
public:
    explicit ScreenReader(const std::string& display);
    ~ScreenReader();
    ScreenReader(const ScreenReader&) = delete;
    ScreenReader& operator=(const ScreenReader&) = delete;

    bool open() const { return m_display != nullptr; }
    /// The pixel at (x, y) as 0xRRGGBB; 0xFFFFFFFF when it cannot be read.
    std::uint32_t pixel(int x, int y) const;

private:
    void* m_display = nullptr;
};

} // namespace jk::ui::test
