#pragma once
// The generated picture table behind Assets.h: sorted by name.

#include "Assets.h"

#include <cstddef>

namespace jk::assets::detail {

extern const Asset kAssets[];
extern const std::size_t kAssetCount;

} // namespace jk::assets::detail
