#include "platform/kernel/Files.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace jk::kernel {

namespace {

namespace fs = std::filesystem;

/// The file a write really replaces: a symlinked target is followed, so that a
/// linked settings file stays linked.
fs::path writeTarget(const fs::path& path)
{
    std::error_code ec;
    if (fs::is_symlink(path, ec)) {
        fs::path real = fs::weakly_canonical(path, ec);
        if (!ec)
            return real;
    }
    return path;
}

/// Opens a fresh temporary beside the target; its mode follows the old file's
/// (or the usual umask rule for a new file).
int openTemporary(const fs::path& target, fs::path& temporary)
{
    fs::path folder = target.parent_path();
    std::string name(1, '.');  // built by appending: GCC 12 warns falsely on "." + string
    name.append(target.filename().string()).append(".XXXXXX");
    std::string pattern = (folder.empty() ? fs::path(".") : folder) / name;
    int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return -1;
    temporary = pattern;
    struct stat old{};
    mode_t mode;
    if (::stat(target.c_str(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd, mode);
    return fd;
}

/// Makes a rename durable; a folder that cannot be synced is not a failure of the write.
void syncFolder(const fs::path& file)
{
    fs::path folder = file.parent_path();
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool commit(const fs::path& temporary, const fs::path& target)
{
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    syncFolder(target);
    return true;
}

} // namespace

bool fileExists(const fs::path& path)
{
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool writeFileAtomically(const fs::path& path, std::string_view bytes)
{
    if (path.empty() || !path.has_filename())
        return false;
    const fs::path target = writeTarget(path);
    fs::path temporary;
    int fd = openTemporary(target, temporary);
    if (fd < 0)
        return false;
    bool ok = true;
    while (ok && !bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written > 0)
            bytes.remove_prefix(static_cast<std::size_t>(written));
        else if (!(written < 0 && errno == EINTR))
            ok = false;
    }
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    return commit(temporary, target);
}

TBinFileStream::TBinFileStream(const fs::path& path, Mode mode) : m_mode(mode)
{
    if (mode == Mode::Read) {
        // Only a regular file is a program file; a folder or a device opens as nothing.
        if (!fileExists(path))
            return;
        m_file = std::fopen(path.c_str(), "rb");
        return;
    }
    if (path.empty() || !path.has_filename())
        return;
    m_target = writeTarget(path);
    int fd = openTemporary(m_target, m_temporary);
    if (fd < 0)
        return;
    m_file = ::fdopen(fd, "wb");
    if (m_file == nullptr) {
        ::close(fd);
        ::unlink(m_temporary.c_str());
    }
}

TBinFileStream::~TBinFileStream()
{
    if (isOpen())
        close();
}

std::int32_t TBinFileStream::ReadLong()
{
    std::array<unsigned char, 4> bytes{};
    std::size_t got = 0;
    if (m_file != nullptr && m_mode == Mode::Read)
        got = std::fread(bytes.data(), 1, bytes.size(), m_file);
    m_bytesRead += got;
    if (got < bytes.size())
        m_good = false;
    std::uint32_t value = std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8
                          | std::uint32_t{bytes[2]} << 16 | std::uint32_t{bytes[3]} << 24;
    return static_cast<std::int32_t>(value);
}

void TBinFileStream::WriteLong(std::int32_t value)
{
    if (m_file == nullptr || m_mode != Mode::Create) {
        m_good = false;
        return;
    }
    const auto bits = static_cast<std::uint32_t>(value);
    const std::array<unsigned char, 4> bytes{
        static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
        static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 24)};
    if (std::fwrite(bytes.data(), 1, bytes.size(), m_file) != bytes.size())
        m_good = false;
}

bool TBinFileStream::close()
{
    if (m_file == nullptr)
        return false;
    std::FILE* file = m_file;
    m_file = nullptr;
    if (m_mode == Mode::Read)
        return std::fclose(file) == 0;
    bool ok = m_good && std::fflush(file) == 0 && ::fsync(fileno(file)) == 0;
    ok = (std::fclose(file) == 0) && ok;
    if (!ok) {
        ::unlink(m_temporary.c_str());
        return false;
    }
    return commit(m_temporary, m_target);
}

} // namespace jk::kernel
