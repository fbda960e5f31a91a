/*
 * Looks up embedded pictures by binary search in the generated table, and cursor hot spots by
 * scanning a small local one.
 */
#include "Assets.h"

#include "AssetsData.h"

#include <algorithm>
#include <array>

namespace jk::assets {

std::span<const Asset> all() { return {detail::kAssets, detail::kAssetCount}; }

std::span<const std::uint8_t> find(std::string_view name) {
    auto pictures = all();
    auto it = std::lower_bound(pictures.begin(), pictures.end(), name,
                               [](const Asset& a, std::string_view n) { return a.name < n; });
    // The search stops at the first name not below the wanted one, possibly a different name or
    // the end, so the end test must precede the dereference.
    if (it == pictures.end() || it->name != name)
        return {};
    return it->png;
}

HotSpot cursorHotSpot(std::string_view name) {
    // The point of each pointer picture that the pointer position names.
    struct Entry {
        std::string_view name;
        HotSpot spot;
    };
    static constexpr std::array<Entry, 3> kSpots{{{"GRAB", {9, 9}}, {"HAND", {8, 8}}, {"POINT", {7, 2}}}};
    for (const Entry& e : kSpots)
        if (e.name == name)
            return e.spot;
    // Names match whole and by case, so "HAND.mask" also ends here with (0, 0).
    return {};
}

} // namespace jk::assets
