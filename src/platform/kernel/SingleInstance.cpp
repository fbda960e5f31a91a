#include "platform/kernel/SingleInstance.h"

#include "platform/kernel/UserFolder.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace jk::kernel {

namespace {

namespace fs = std::filesystem;

/// A lock folder is safe when it is a real folder (not a symlink) that belongs
/// to us and that nobody else may write into.
bool isPrivateFolder(const fs::path& folder)
{
    struct stat info{};
    if (::lstat(folder.c_str(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 022) == 0;
}

fs::path runtimeFolder()
{
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] == '/') {
        if (isPrivateFolder(runtime))
            return runtime;
    }
    // No runtime folder: a private per-user folder under /tmp, made 0700 and checked,
    // since anyone may have created the name first.
    fs::path shared = "/tmp/jangleshanks-" + std::to_string(::geteuid());
    if (::mkdir(shared.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    if (isPrivateFolder(shared))
        return shared;
    // Someone else holds that name: fall back to the user's own settings folder.
    fs::path own = userFolder();
    if (ensureUserFolder() && isPrivateFolder(own))
        return own;
    return {};
}

} // namespace

SingleInstanceLock::~SingleInstanceLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool SingleInstanceLock::acquire()
{
    if (m_fd >= 0)
        return true;
    fs::path folder = runtimeFolder();
    if (folder.empty())
        return false;
    fs::path lockPath = folder / "jangleshanks.lock";
    int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    // flock belongs to the open file: the system drops it when the holder dies.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

} // namespace jk::kernel
