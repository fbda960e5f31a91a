#include "platform/ui/MonitorLayout.h"

#include <algorithm>

namespace jk::ui {

core::Rect coveringBounds(const std::vector<core::Rect>& monitors) {
    core::Rect covering;
    for (const core::Rect& m : monitors) covering = core::boundingBox(covering, m);
    return covering;
}

core::Rect dialogMonitor(const std::vector<core::Rect>& monitors, std::optional<core::Point> pointer) {
    if (pointer)
        for (const core::Rect& m : monitors)
            if (core::contains(m, *pointer)) return m;
    for (const core::Rect& m : monitors)
        if (!m.empty()) return m;
    return {};
}

int defaultPixelScale(int height) { return std::max(1, height / 1000); }

core::Rect centredIn(const core::Rect& area, int width, int height) {
    return {area.x + (area.w - width) / 2, area.y + (area.h - height) / 2, width, height};
}

} // namespace jk::ui
