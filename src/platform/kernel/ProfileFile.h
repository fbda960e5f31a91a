#pragma once
// The settings-file service: key=value lines grouped under [section] headers.
// The reading and writing rules for odd files are written beside the parser
// in ProfileFile.cpp.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace jk::kernel {

/// A settings file's bytes split into sections and keys once, so a reader that
/// looks up many keys reads and parses the file only one time.
class Profile {
public:
    /// The value of key in section as the service hands it out (up to a first NUL), if present.
    std::optional<std::string_view> find(std::string_view section, std::string_view key) const;
    /// The value of key in section, else defaultValue; at most bufferSize-1 characters.
    std::string readString(std::string_view section, std::string_view key,
                           std::string_view defaultValue, std::size_t bufferSize) const;

private:
    friend Profile parseOwnedProfile(std::string bytes);
    struct Entry {
        bool isSection = false;
        std::size_t nameAt = 0, nameSize = 0, valueAt = 0, valueSize = 0;
    };
    std::string_view text(std::size_t at, std::size_t size) const;

    std::string m_bytes;
    std::vector<Entry> m_entries;      ///< headers and key lines, in file order
    std::vector<std::size_t> m_headers; ///< where the headers are in m_entries
};

/// Parses a settings file's bytes held in memory (the reading rules of ProfileFile.cpp).
Profile parseProfile(std::string_view bytes);
/// Reads and parses the file once; a missing, unreadable or oversized file gives an
/// empty profile (every key absent), an oversized one with a line on stderr.
Profile readProfile(const std::filesystem::path& file);

/// The value of key in section, else defaultValue; at most bufferSize-1 characters.
std::string readProfileString(const std::filesystem::path& file, std::string_view section,
                              std::string_view key, std::string_view defaultValue,
                              std::size_t bufferSize);
/// Sets key=value in section, creating folder, file, section or key as needed;
/// every other line stays; the file is replaced atomically. False on failure.
bool writeProfileString(const std::filesystem::path& file, std::string_view section,
                        std::string_view key, std::string_view value);
/// Sets each key=value in turn in section, in the order given, as that many calls of
/// writeProfileString would leave the file, but replaces it once: a kill leaves the old
/// file or the new one. A key refused by the rules is left out; false when any was, or
/// the write failed.
bool writeProfileStrings(const std::filesystem::path& file, std::string_view section,
                         std::span<const std::pair<std::string, std::string>> entries);

/// The settings file: userFolder()/"Control.ini" (any case of the name is this file).
std::filesystem::path settingsFile();
/// The file a profile name stands for: a bare name lies in the user folder, and an
/// existing file whose name differs only in case is used ("control.ini" = "Control.ini"),
/// unless one is spelled exactly as asked; a new file takes the name as asked.
std::filesystem::path resolveProfilePath(const std::filesystem::path& file);

} // namespace jk::kernel
