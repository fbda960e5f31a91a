// The number conversion over any text: a value or the conversion error, never
// a fault, and always the answer of a plain reference reading of the same rule
// (blanks, sign, decimal or $hex digits, signed 32-bit range, low 16 bits).
#include "FuzzSupport.h"

#include "platform/kernel/NumberConversion.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace {

using jk::fuzz::check;

int digitValue(char c, int base)
{
    int value = -1;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    return value < base ? value : -1;
}

/// The rule read the slow way: every digit counted, the range tested at the end.
std::optional<std::int32_t> reference(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    }
    if (i == text.size())
        return std::nullopt;
    // Leading zeros do not count towards the range, so they are dropped first.
    while (i + 1 < text.size() && text[i] == '0')
        ++i;
    std::string_view digits = text.substr(i);
    for (char c : digits) {
        if (digitValue(c, base) < 0)
            return std::nullopt;
    }
    if (digits.size() > 10)
        return std::nullopt;
    std::int64_t magnitude = 0;
    for (char c : digits)
        magnitude = magnitude * base + digitValue(c, base);
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text = jk::fuzz::bytesOf(data, size);
    const std::optional<std::int32_t> expected = reference(text);

    std::optional<std::int32_t> got32;
    try {
        got32 = jk::kernel::strToInt32(text);
    } catch (const jk::kernel::ConversionError& error) {
        check(error.text == text, "the error keeps the text as given");
        // The message is a C string: a NUL byte in the text ends it there.
        const std::string message = "'" + std::string(text) + "' is not a valid integer value";
        check(error.what() == message.substr(0, message.find('\0')), "the error's message names the text");
    }
    check(got32 == expected, "strToInt32 agrees with the reference reading");

    std::optional<std::int16_t> got16;
    try {
        got16 = jk::kernel::strToInt16(text);
    } catch (const jk::kernel::ConversionError&) {
    }
    check(got16.has_value() == expected.has_value(), "strToInt16 fails exactly where strToInt32 does");
    if (got16) {
        const auto low = static_cast<std::int16_t>(static_cast<std::uint16_t>(*expected & 0xFFFF));
        check(*got16 == low, "strToInt16 keeps the low 16 bits");
    }
    return 0;
}
