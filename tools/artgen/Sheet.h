#pragma once
// Review pictures: the contact sheet of everything and per-strip previews.

#include "Art.h"

#include <string>
#include <vector>

namespace artgen {

/// One PNG with every picture and every frame, each labelled with its name.
bool writeContactSheet(const std::vector<Art>& art, const std::string& path);
/// Per strip, its frames at double size drawn through their masks, plus the first frame again to judge the loop.
bool writePreviews(const std::vector<Art>& art, const std::string& dir);

} // namespace artgen
