#include "engine/ChangedRegion.h"

#include "scene/SceneState.h"

namespace jk::engine {

ChangedRegion::ChangedRegion(int width, int height) : m_frame{0, 0, width, height} {
    // Room for the two rectangles of every actor slot and of the outline.
    m_rects.reserve(2 * (scene::kActorSlots + 1));
}

void ChangedRegion::add(const core::Rect& added) {
    if (m_all) return;
    core::Rect r = core::intersection(added, m_frame);
    if (r.empty()) return;
    // A merged box can reach rectangles that the parts did not: look again until
    // nothing left overlaps it.
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < m_rects.size(); ++i) {
            if (!core::overlaps(m_rects[i], r)) continue;
            r = core::boundingBox(r, m_rects[i]);
            m_rects[i] = m_rects.back();
            m_rects.pop_back();
            merged = true;
            break;
        }
    }
    m_rects.push_back(r);
}

void ChangedRegion::addMove(const core::Rect& before, const core::Rect& now) {
    if (core::overlaps(before, now)) {
        add(core::boundingBox(before, now));
    } else {
        add(before);
        add(now);
    }
}

void ChangedRegion::composeAll() {
    m_all = true;
    m_rects.clear();
    if (!m_frame.empty()) m_rects.push_back(m_frame);
}

std::int64_t ChangedRegion::area() const {
    std::int64_t sum = 0;
    for (const core::Rect& r : m_rects) sum += r.area();
    return sum;
}

bool ChangedRegion::coversMost() const { return area() * 2 > m_frame.area(); }

} // namespace jk::engine
