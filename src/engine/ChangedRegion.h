#pragma once
// The part of a frame that has to be composed again and shown: a few rectangles
// inside the frame, no two of them sharing a pixel, or the whole frame. Keeping
// the rectangles apart matters: one box round sprites spread over the screen
// costs as much to show as the whole frame.

#include "platform/core/Rect.h"

#include <cstdint>
#include <span>
#include <vector>

namespace jk::engine {

class ChangedRegion {
public:
    /// An empty region of a frame of width × height.
    ChangedRegion(int width, int height);

    /// Adds a rectangle, clipped to the frame and merged with every one it overlaps.
    void add(const core::Rect& r);
    /// Adds what one thing changed: its rectangle as shown before and as drawn now, as
    /// one box where the two overlap (a small move) and as two where they do not.
    void addMove(const core::Rect& before, const core::Rect& now);
    /// The whole frame, whatever is added afterwards.
    void composeAll();

    bool all() const { return m_all; }
    /// Pixels inside the region.
    std::int64_t area() const;
    /// Whether more than half of the frame is inside, where composing all of it costs
    /// about the same.
    bool coversMost() const;
    /// The rectangles, in frame coordinates; the one frame rectangle when all().
    std::span<const core::Rect> rects() const { return m_rects; }

private:
    core::Rect m_frame;
    std::vector<core::Rect> m_rects;
    bool m_all = false;
};

} // namespace jk::engine
