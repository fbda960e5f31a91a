#pragma once
// The settings section's keys exactly as the file holds them, for the tests that
// check what the setup dialog wrote: a value of one blank stays one blank here,
// where the settings service's reader would trim it.

#include <map>
#include <sstream>
#include <string>
#include <string_view>

namespace jk::test {

/// key -> value of every key=value line in [section] of the file's text.
inline std::map<std::string, std::string> sectionLines(std::string_view text,
                                                       std::string_view section) {
    std::map<std::string, std::string> out;
    std::istringstream lines{std::string(text)};
    std::string line;
    bool inSection = false;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.front() == '[') {
            inSection = line == "[" + std::string(section) + "]";
            continue;
        }
        const auto eq = line.find('=');
        if (inSection && eq != std::string::npos) out[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return out;
}

} // namespace jk::test
