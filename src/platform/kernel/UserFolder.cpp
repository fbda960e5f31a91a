/*
 * Works out the per-user settings folder from the environment, with the password database as the
 * last source, and creates it on request. An empty path means that no folder could be named, and
 * ensureFolder turns that into false.
 */
#include "platform/kernel/UserFolder.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace jk::kernel {

namespace {

std::filesystem::path absoluteFromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0')
        return {};
    std::filesystem::path path(value);
    // A relative value counts as unset, so the result never hangs on the working directory.
    return path.is_absolute() ? path : std::filesystem::path();
}

std::filesystem::path homeFolder()
{
    if (auto home = absoluteFromEnvironment("HOME"); !home.empty())
        return home;
    // No usable HOME (a bare service environment): ask the password database.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it has no limit to tell. The entry's strings lie in this buffer, so
    // pw_dir is copied into the returned path before it goes.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr
        && found->pw_dir != nullptr && found->pw_dir[0] == '/')
        return found->pw_dir;
    return {};
}

} // namespace

std::filesystem::path userFolder()
{
    if (auto config = absoluteFromEnvironment("XDG_CONFIG_HOME"); !config.empty())
        return config / "jangleshanks";
    if (auto home = homeFolder(); !home.empty())
        return home / ".config" / "jangleshanks";
    return {};
}

bool ensureFolder(const std::filesystem::path& folder)
{
    if (folder.empty())
        return false;
    std::filesystem::path prefix;
    for (const auto& part : folder.lexically_normal()) {
        prefix /= part;
        // A trailing slash yields an empty last part: /a/b/ makes /a, then /a/b.
        if (part.empty() || part == prefix.root_path())
            continue;
        // EEXIST also comes for a plain file, so the stat below decides.
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    struct stat info{};
    return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool ensureUserFolder()
{
    return ensureFolder(userFolder());
}

} // namespace jk::kernel
