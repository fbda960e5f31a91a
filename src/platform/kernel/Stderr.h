#pragma once
// The program's one voice on stderr: every line it writes there starts with the
// program's name, whatever the binary is called, and shows text from outside (a
// settings value, a file name) as it is, without letting it drive the terminal.

#include <string>
#include <string_view>

namespace jk::kernel {

inline constexpr std::string_view kProgramName = "jangleshanks";

/// The text with every byte below 32, 127 and every byte above 126 written as \xNN
/// (two lower-case hex digits), so that it shows on one line as the bytes it holds.
std::string printable(std::string_view text);

/// Writes "jangleshanks: <message>" and a newline to stderr in one write, the
/// message made printable.
void sayLine(std::string_view message);

} // namespace jk::kernel
