#pragma once
// The catalogue of every picture the program carries, by name.

#include "Picture.h"

#include <string>
#include <vector>

namespace artgen {

struct Art {
    std::string name;
    Picture picture;
    int frameWidth = 0; ///< width of one frame of a strip; 0 for a single picture
};

std::vector<Art> drawSprites();
std::vector<Art> drawProps();
std::vector<Art> drawDialog();
std::vector<Art> drawPointers();

/// The program icon, smoothed, size × size on a transparent ground, as an RGBA PNG.
bool writeThemeIcon(int size, const std::string& path);

/// Every picture, in name order.
std::vector<Art> drawEverything();

} // namespace artgen
