#include "platform/kernel/StringResources.h"

#include <gtest/gtest.h>

namespace jk::kernel {
namespace {

// The table here is generated from tests/kernel/data/strings.txt by the same
// build step as the program's own, so the generator's rules are tested too.
TEST(StringResources, TableFromTheTextFile)
{
    struct Case {
        int id;
        std::size_t buffer;
        std::string expected;
    };
    const Case cases[] = {
        {1, 15, "Albert"},
        {2, 15, "M\xFCller"}, // Latin-1 byte kept; the duplicate 2 is ignored
        {3, 40, "\"quoted\" \\back\\ ?\?="},
        {4, 15, "1888"},
        {10, 15, ""},
        {11, 40, "trailing blank "},
        {12, 15, ""},  // an indented line is no entry
        {20, 15, "fourteen chars"},
        {20, 5, "four"},
        {20, 1, ""},
        {20, 0, ""},
        {7, 40, "leading zeros"},
        {42, 40, "last line without newline"},
        {99, 15, ""},
        {-1, 15, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(loadString(c.id, c.buffer), c.expected) << c.id << " buffer " << c.buffer;
}

TEST(StringResources, DefaultBufferKeepsFourteen)
{
    EXPECT_EQ(loadString(42), "last line with");
}

} // namespace
} // namespace jk::kernel
