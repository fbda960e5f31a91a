#pragma once
// Showing a picture (a scene, a dialog) on a screen with another number of pixels.
// Enlarged, each picture pixel becomes an s × s square; reduced (a daemon's small
// preview), each shown pixel is the mean of its box of scene pixels. Only the parts that
// changed are worked on, so a frame shown either way costs what its changed rectangles
// cost.

#include "platform/core/Rect.h"

namespace jk::core {

class Bitmap;
class BitmapView;

/// Enlarges the rectangle r of src s times into dst, whose top-left pixel takes
/// r's top-left pixel; dst holds at least r.w·s × r.h·s pixels, r lies inside src.
void enlarge(const BitmapView& dst, const Bitmap& src, const Rect& r, int s);
/// The same, one pixel at a time: what the tests compare enlarge with.
void enlargeReference(const BitmapView& dst, const Bitmap& src, const Rect& r,
                      int s);

/// The most scene rows in one shown row of a reduction.
inline constexpr int kMaxBoxRows = 257;

/// A frame of sceneWidth × sceneHeight shown in shownWidth × shownHeight pixels, no more
/// than the scene's either way and with at most kMaxBoxRows scene rows to a shown row.
/// Shown column x takes the scene columns from x·sceneWidth/shownWidth up to the next
/// one's (rounded down), rows alike, so the boxes tile the scene and every scene pixel
/// counts once.
struct Reduction {
    int sceneWidth = 0, sceneHeight = 0;
    int shownWidth = 0, shownHeight = 0;

    /// The shown pixels whose boxes meet the scene rectangle r: exactly those.
    core::Rect cover(const core::Rect& r) const;
    friend bool operator==(const Reduction&, const Reduction&) = default;
};

/// Computes the shown pixels of `part` (shown coordinates, inside the shown frame) from
/// the whole scene src into dst, whose top-left pixel takes part's top-left pixel: each
/// the mean of its box, channel by channel, rounded to the nearest. With a source scale s,
/// the scene is src enlarged s times (each pixel an s × s square), without making it.
void reduce(const core::BitmapView& dst, const core::Bitmap& src, const Reduction& how,
            const core::Rect& part, int sourceScale = 1);
/// The same, one shown pixel and one box at a time: what the tests compare reduce with.
void reduceReference(const core::BitmapView& dst, const core::Bitmap& src, const Reduction& how,
                     const core::Rect& part, int sourceScale = 1);

} // namespace jk::core
