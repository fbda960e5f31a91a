#pragma once
// What the fuzz targets share: a check that turns a broken rule into a crash
// libFuzzer reports and keeps, and a private scratch folder on a memory file
// system for the readers that take a file name.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include <unistd.h>

namespace jk::fuzz {

/// Stops the run with the rule's text when it does not hold.
inline void check(bool holds, const char* rule)
{
    if (holds)
        return;
    std::fprintf(stderr, "fuzz rule broken: %s\n", rule);
    std::abort();
}

inline std::string_view bytesOf(const std::uint8_t* data, std::size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

/// A 64-bit FNV-1a hash: a seed or a choice that follows the input and nothing else.
inline std::uint64_t hashOf(std::string_view bytes)
{
    std::uint64_t h = 1469598103934665603ull;
    for (char c : bytes)
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return h;
}

/// A folder of its own for one fuzz process, in /dev/shm when there is one (no disk
/// writes for millions of inputs), removed at exit.
class ScratchFolder {
public:
    ScratchFolder()
    {
        std::error_code ec;
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        std::string pattern = (base / "jk-fuzz-XXXXXX").string();
        check(::mkdtemp(pattern.data()) != nullptr, "a scratch folder can be made");
        m_path = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

    /// Replaces the file name in the folder with the bytes; returns its full path.
    std::filesystem::path put(std::string_view name, std::string_view bytes) const
    {
        const std::filesystem::path file = m_path / name;
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        check(static_cast<bool>(out), "the scratch file can be written");
        return file;
    }

private:
    std::filesystem::path m_path;
};

} // namespace jk::fuzz
