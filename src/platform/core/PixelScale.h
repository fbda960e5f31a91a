#pragma once
// Showing a scene on a screen with s times its pixels: each scene pixel becomes an
// s × s square. Only the parts that changed are enlarged, so a scaled frame costs
// what its changed rectangles cost.

#include "platform/core/Rect.h"

namespace jk::core {
class Bitmap;
class BitmapView;
}

namespace jk::engine {

/// Enlarges the rectangle r of src s times into dst, whose top-left pixel takes
/// r's top-left pixel; dst holds at least r.w·s × r.h·s pixels, r lies inside src.
void enlarge(const core::BitmapView& dst, const core::Bitmap& src, const core::Rect& r, int s);
/// The same, one pixel at a time: what the tests compare enlarge with.
void enlargeReference(const core::BitmapView& dst, const core::Bitmap& src, const core::Rect& r,
                      int s);

} // namespace jk::engine
