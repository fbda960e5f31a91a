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

/// From now on, what the libraries the program uses print to stderr through the C
/// library's stream (Xlib's and the Wayland client's notes, SDL's log) comes out a
/// line at a time through sayLine, in the program's voice. Writes of the program's
/// own to the descriptor are untouched. For the program's start, before any library
/// opens a connection.
void routeLibraryLines();
/// From now on the libraries' lines are dropped: once the display is lost and said so,
/// what they still print only repeats the loss.
void silenceLibraryLines();

} // namespace jk::kernel
