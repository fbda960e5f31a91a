#pragma once
// The generated table behind loadString (built from assets/inscriptions.txt).

#include <cstddef>
#include <string_view>

namespace jk::kernel {

struct StringTableEntry {
    int id;
    std::string_view text;
};

/// kStringTableSize entries followed by an end marker with id -1.
extern const StringTableEntry kStringTable[];
extern const std::size_t kStringTableSize;

} // namespace jk::kernel
