#pragma once
// The settings-file service: key=value lines grouped under [section] headers.
// The reading and writing rules for odd files are written beside the parser
// in ProfileFile.cpp.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace jk::kernel {

/// The value of key in section, else defaultValue; at most bufferSize-1 characters.
std::string readProfileString(const std::filesystem::path& file, std::string_view section,
                              std::string_view key, std::string_view defaultValue,
                              std::size_t bufferSize);
/// Sets key=value in section, creating folder, file, section or key as needed;
/// every other line stays; the file is replaced atomically. False on failure.
bool writeProfileString(const std::filesystem::path& file, std::string_view section,
                        std::string_view key, std::string_view value);

/// The settings file: userFolder()/"Control.ini" (any case of the name is this file).
std::filesystem::path settingsFile();
/// The file a profile name stands for: a bare name lies in the user folder, and an
/// existing file whose name differs only in case is used ("control.ini" = "Control.ini").
std::filesystem::path resolveProfilePath(const std::filesystem::path& file);

} // namespace jk::kernel
