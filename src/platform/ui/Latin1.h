#pragma once
// Typed text arrives from the host in UTF-8; the controls hold Latin-1.

#include <string>
#include <string_view>

namespace jk::ui {

/// The Latin-1 form of UTF-8 text. Characters outside Latin-1, control characters
/// and malformed bytes are left out, so what remains can be typed into a text box.
std::string latin1FromUtf8(std::string_view utf8);

} // namespace jk::ui
