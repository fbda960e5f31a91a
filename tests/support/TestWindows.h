#pragma once
// Plain X windows made by a test, standing in for a screen-saver daemon's: made,
// measured, resized and destroyed on a connection of the test's own. Xlib stays in
// the source, so its macros never meet the test files.

#include <cstdint>
#include <string>
#include <vector>

namespace jk::test {

struct WindowState {
    int x = 0, y = 0, width = 0, height = 0;
    bool mapped = false;
    bool exists = false;
    friend bool operator==(const WindowState&, const WindowState&) = default;
};

class TestWindows {
public:
    explicit TestWindows(const std::string& display);
    ~TestWindows();
    TestWindows(const TestWindows&) = delete;
    TestWindows& operator=(const TestWindows&) = delete;

    bool open() const { return m_display != nullptr; }
    /// A mapped top-level window with a grey background, as a daemon's black one would
    /// hide whether we drew.
    std::uint64_t create(int x, int y, int width, int height);
    WindowState state(std::uint64_t window);
    /// The top-level windows on the screen, mapped or not.
    std::vector<std::uint64_t> topLevel();
    void resize(std::uint64_t window, int width, int height);
    void destroy(std::uint64_t window);

private:
    void* m_display = nullptr;
};

} // namespace jk::test
