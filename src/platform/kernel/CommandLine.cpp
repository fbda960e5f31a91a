/*
 * Flattens the argument array into one line, then cuts out, shortens and matches its first
 * argument as a switch, keeping no state between calls.
 */
#include "platform/kernel/CommandLine.h"

#include <array>

namespace jk::kernel {

std::string rebuildCommandLine(int argc, char** argv)
{
    std::string line;
    if (argv == nullptr)
        return line;
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == nullptr)
            break;
        if (i > 1)
            line += ' ';
        // Nothing is quoted, so an argument "a b" reads back through firstArgument as just "a".
        line += argv[i];
    }
    return line;
}

std::string firstArgument(std::string_view line)
{
    // Codes compare as unsigned bytes, so Latin-1 letters above 127 belong to the argument.
    auto code = [](char c) { return static_cast<unsigned char>(c); };
    std::size_t begin = 0;
    while (begin < line.size() && code(line[begin]) >= 1 && code(line[begin]) <= 32)
        ++begin;
    // Code 0 stops both loops, so a line starting with it gives an empty argument.
    std::size_t end = begin;
    while (end < line.size() && code(line[end]) > 32)
        ++end;
    return std::string(line.substr(begin, end - begin));
}

std::string commandSwitch(std::string_view argument)
{
    // "/c:12" gives "/c"; an empty argument is fine, as substr accepts a start equal to the size.
    return std::string(argument.substr(0, 2));
}

bool isConfigureSwitch(std::string_view sw)
{
    static constexpr std::array<std::string_view, 6> kForms{"/c", "-c", "c", "/C", "-C", "C"};
    for (std::string_view form : kForms) {
        if (sw == form)
            return true;
    }
    return false;
}

} // namespace jk::kernel
