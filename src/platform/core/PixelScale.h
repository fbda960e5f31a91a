#pragma once
// Showing a picture on a screen with s times its pixels: each picture pixel becomes an
// s × s square. Only the parts that changed are enlarged, so a scaled frame costs
// what its changed rectangles cost.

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

} // namespace jk::core
