#pragma once
// The command line the old way: one line of text, its first argument and the
// two-character switch that picks setup mode.

#include <string>
#include <string_view>

namespace jk::kernel {

/// The arguments after the program name joined by single blanks.
std::string rebuildCommandLine(int argc, char** argv);
/// Skips codes 1..32, then takes every character above 32; quotes are ordinary.
std::string firstArgument(std::string_view line);
/// The first two characters of the argument (fewer when it is shorter).
std::string commandSwitch(std::string_view argument);
/// True for exactly "/c", "-c", "c", "/C", "-C" or "C".
bool isConfigureSwitch(std::string_view commandSwitch);

} // namespace jk::kernel
