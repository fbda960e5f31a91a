/*
 * Finds a stock string by a linear scan of the generated table; the first match wins.
 */
#include "platform/kernel/StringResources.h"

#include "StringTable.h"

namespace jk::kernel {

std::string loadString(int id, std::size_t bufferSize)
{
    // Otherwise bufferSize - 1 would wrap around and cut nothing.
    if (bufferSize == 0)
        return {};
    for (std::size_t i = 0; i < kStringTableSize; ++i) {
        const StringTableEntry& entry = kStringTable[i];
        if (entry.id == id)
            return std::string(entry.text.substr(0, bufferSize - 1));
    }
    return {};
}

} // namespace jk::kernel
