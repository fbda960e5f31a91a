#include "platform/ui/MonitorLayout.h"

#include <algorithm>

namespace jk::ui {

Rect coveringBounds(const std::vector<Rect>& monitors) {
    bool any = false;
    int left = 0, top = 0, right = 0, bottom = 0;
    for (const Rect& m : monitors) {
        if (m.width <= 0 || m.height <= 0) continue;
        if (!any) {
            left = m.x, top = m.y, right = m.x + m.width, bottom = m.y + m.height;
            any = true;
            continue;
        }
        left = std::min(left, m.x);
        top = std::min(top, m.y);
        right = std::max(right, m.x + m.width);
        bottom = std::max(bottom, m.y + m.height);
    }
    return any ? Rect{left, top, right - left, bottom - top} : Rect{};
}

} // namespace jk::ui
