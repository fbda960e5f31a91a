#pragma once
// Program files: a file-exists test, the 32-bit little-endian file stream of
// the brick layout file, and the atomic whole-file replace the settings use.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string_view>

namespace jk::kernel {

/// True when the path names an existing regular file (symlinks followed).
bool fileExists(const std::filesystem::path& path);

/// Replaces the file with the bytes through a temporary in the same folder
/// (written, fsynced, renamed); on any failure the old file stays whole.
bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);

/// A stream of 32-bit signed little-endian values over one file. Create mode
/// writes a temporary beside the target and renames it over the target on a
/// clean close, so an interrupted write never leaves a torn file.
class TBinFileStream {
public:
    enum class Mode { Read, Create };

    TBinFileStream(const std::filesystem::path& path, Mode mode);
    ~TBinFileStream();
    TBinFileStream(const TBinFileStream&) = delete;
    TBinFileStream& operator=(const TBinFileStream&) = delete;

    bool isOpen() const { return m_file != nullptr; }
    /// The next 4 bytes as a little-endian signed value; bytes past the end read as 0.
    std::int32_t ReadLong();
    /// Appends the value as 4 little-endian bytes; a failure is remembered for close().
    void WriteLong(std::int32_t value);
    /// False once a read came up short or a write failed.
    bool good() const { return m_good; }
    /// Bytes actually read so far (Read mode).
    std::size_t bytesRead() const { return m_bytesRead; }
    /// Closes; in Create mode commits the file only if every write succeeded.
    bool close();

private:
    std::FILE* m_file = nullptr;
    Mode m_mode;
    bool m_good = true;
    std::size_t m_bytesRead = 0;
    std::filesystem::path m_target;
    std::filesystem::path m_temporary;
};

} // namespace jk::kernel
