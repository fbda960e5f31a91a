#include "platform/ui/MonitorLayout.h"

namespace jk::ui {

core::Rect coveringBounds(const std::vector<core::Rect>& monitors) {
    core::Rect covering;
    for (const core::Rect& m : monitors) covering = core::boundingBox(covering, m);
    return covering;
}

} // namespace jk::ui
