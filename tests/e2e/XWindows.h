#pragma once
// The test display's top-level windows as a window manager would see them: found
// by the program's process id and caption, placed on the screen, and asked to
// close with WM_DELETE_WINDOW as a close box does. Kept apart so that Xlib's
// macros stay out of the test sources.

#include <optional>
#include <string>
#include <sys/types.h>

namespace jk::e2e {

struct XWindowInfo {
    unsigned long id = 0;
    int x = 0, y = 0;  ///< the client area's top-left on the screen
    int width = 0, height = 0;
    bool mapped = false;
    bool dialogType = false;  ///< _NET_WM_WINDOW_TYPE holds _NET_WM_WINDOW_TYPE_DIALOG
    bool hasIcon = false;     ///< _NET_WM_ICON is set
    bool above = false;       ///< _NET_WM_STATE holds _NET_WM_STATE_ABOVE (topmost)
    bool fixedSize = false;   ///< WM_NORMAL_HINTS' least and largest sizes are its size
    unsigned long transientFor = 0;  ///< WM_TRANSIENT_FOR: the window it is modal for
};

class XWindows {
public:
    explicit XWindows(const std::string& display);
    ~XWindows();
    XWindows(const XWindows&) = delete;
    XWindows& operator=(const XWindows&) = delete;

    bool open() const { return m_display != nullptr; }
    /// The top-level window of that process with that caption (WM_NAME or _NET_WM_NAME).
    std::optional<XWindowInfo> find(pid_t pid, const std::string& caption) const;
    /// Sends the window a WM_DELETE_WINDOW request; false when it cannot.
    bool requestClose(unsigned long window) const;

private:
    void* m_display = nullptr;
};

} // namespace jk::e2e
