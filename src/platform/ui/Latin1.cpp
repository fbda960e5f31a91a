#include "platform/ui/Latin1.h"

namespace jk::ui {

std::string latin1FromUtf8(std::string_view utf8) {
    std::string out;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // The length of the sequence and the bits its lead byte carries.
        std::size_t length = 0;
        char32_t code = 0;
        if (lead < 0x80) length = 1, code = lead;
        else if ((lead & 0xE0) == 0xC0) length = 2, code = lead & 0x1F;
        else if ((lead & 0xF0) == 0xE0) length = 3, code = lead & 0x0F;
        else if ((lead & 0xF8) == 0xF0) length = 4, code = lead & 0x07;
        else {
            ++i;  // a stray continuation byte or an invalid lead
            continue;
        }
        std::size_t n = 1;
        while (n < length && i + n < utf8.size() &&
               (static_cast<unsigned char>(utf8[i + n]) & 0xC0) == 0x80) {
            code = (code << 6) | (static_cast<unsigned char>(utf8[i + n]) & 0x3F);
            ++n;
        }
        const bool whole = n == length;
        i += n;
        if (!whole) continue;
        // Overlong forms are malformed; they could smuggle a control character in.
        const bool overlong = (length == 2 && code < 0x80) || (length == 3 && code < 0x800) ||
                              (length == 4 && code < 0x10000);
        const bool printable = (code >= 0x20 && code < 0x7F) || (code >= 0xA0 && code <= 0xFF);
        if (!overlong && printable) out.push_back(static_cast<char>(code));
    }
    return out;
}

} // namespace jk::ui
