#pragma once
// Turning a setting's text into a whole number, with the conversion error the
// platform raises for text that is not one.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace jk::kernel {

/// Raised for text that is not a whole number; what() is "'<text>' is not a valid integer value".
struct ConversionError : std::runtime_error {
    explicit ConversionError(std::string_view text);
    std::string text;
};

/// Leading blanks, optional sign, decimal or $hex digits, signed 32-bit range;
/// returns the low 16 bits as signed. Throws ConversionError otherwise.
std::int16_t strToInt16(std::string_view text);
/// The same rule, returning the whole 32-bit value.
std::int32_t strToInt32(std::string_view text);

} // namespace jk::kernel
