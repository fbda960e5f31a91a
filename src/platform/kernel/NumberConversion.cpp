/*
 * Parses text strictly into signed integers, and throws ConversionError carrying the whole
 * original text when it breaks the rule. strToInt32 strips spaces, sign and $ in that order, then
 * accumulates digits. strToInt16 narrows its result, so only the 32-bit range is checked.
 */
#include "platform/kernel/NumberConversion.h"

#include <cstdint>

namespace jk::kernel {

namespace {

std::string conversionMessage(std::string_view text)
{
    std::string message = "'";
    message.append(text);
    message.append("' is not a valid integer value");
    return message;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

ConversionError::ConversionError(std::string_view badText)
    : std::runtime_error(conversionMessage(badText)), text(badText)
{
}

std::int32_t strToInt32(std::string_view text)
{
    std::string_view rest = text;
    // Spaces are skipped only here: a tab, a trailing space or one after the sign reaches the
    // digit loop and throws.
    while (!rest.empty() && rest.front() == ' ')
        rest.remove_prefix(1);
    bool negative = false;
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    int base = 10;
    if (!rest.empty() && rest.front() == '$') {
        base = 16;
        rest.remove_prefix(1);
    }
    // Without this, "", "-" and "$" would skip the loop and return 0.
    if (rest.empty())
        throw ConversionError(text);

    // The magnitude may reach 2^31 only for a negative number; anything larger
    // stops the loop early, so long runs of digits cannot overflow.
    const std::int64_t limit = negative ? std::int64_t{1} << 31 : (std::int64_t{1} << 31) - 1;
    std::int64_t magnitude = 0;
    for (char c : rest) {
        int digit = base == 16 ? hexDigit(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
        if (digit < 0)
            throw ConversionError(text);
        magnitude = magnitude * base + digit;
        // Hex is a magnitude, not a bit pattern: $FFFFFFFF throws instead of giving -1.
        if (magnitude > limit)
            throw ConversionError(text);
    }
    // Negated while still 64 bits wide, since 2^31 itself does not fit the result type.
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

std::int16_t strToInt16(std::string_view text)
{
    // The program keeps the low 16 bits of the 32-bit value: 65537 reads as 1.
    const auto bits = static_cast<std::uint32_t>(strToInt32(text));
    // 40000 becomes -25536.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(bits));
}

} // namespace jk::kernel
