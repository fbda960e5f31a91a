/*
 * Checks which texts convert to an integer and which must raise ConversionError with the offending
 * text carried along unchanged. The cases fix a two-step rule: a number has to fit 32 signed bits,
 * and strToInt16 then keeps its low 16 bits.
 */
#include "platform/kernel/NumberConversion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace jk::kernel {
namespace {

TEST(NumberConversion, ValidTexts)
{
    struct Case {
        std::string text;
        std::int16_t value;
    };
    // 65537 is 0x10001, so its low 16 bits give 1, and -32769 wraps round to 32767.
    const std::vector<Case> cases{
        {"12", 12},          {"   12", 12},         {"+5", 5},
        {"-5", -5},          {"0", 0},              {"-0", 0},
        {"$0C", 12},         {"$ff", 255},          {"$Ff", 255},
        {"-$10", -16},       {"  +$7fff", 32767},   {"000000000000000012", 12},
        {"65537", 1},        {"32768", -32768},     {"-32769", 32767},
        {"2147483647", -1},  {"-2147483648", 0},    {"-$80000000", 0},
        {"$7FFFFFFF", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(strToInt16(c.text), c.value) << c.text;
    EXPECT_EQ(strToInt32("-2147483648"), INT32_MIN);
    EXPECT_EQ(strToInt32("$7FFFFFFF"), INT32_MAX);
}

TEST(NumberConversion, InvalidTextsRaiseTheConversionError)
{
    // 2147483648 and $80000000 fail without a sign, though a minus makes both fit. Leading spaces
    // are skipped, but a tab or a space after the sign or digits is an error.
    const std::vector<std::string> cases{
        "",      "   ",    "+",           "-",          "$",          "+$",
        "abc",   "12abc",  "1.5",         "12 ",        " - 5",       "--5",
        "0x10",  "$G1",    "2147483648",  "-2147483649", "$80000000", "$FFFFFFFF",
        "99999999999999999999999999",     "\t12",
    };
    for (const std::string& text : cases) {
        try {
            strToInt16(text);
            ADD_FAILURE() << "no error for '" << text << "'";
        } catch (const ConversionError& error) {
            EXPECT_EQ(error.what(), "'" + text + "' is not a valid integer value");
            EXPECT_EQ(error.text, text);
        }
    }
}

} // namespace
} // namespace jk::kernel
