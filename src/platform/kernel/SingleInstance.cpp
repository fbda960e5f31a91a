#include "platform/kernel/SingleInstance.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace jk::kernel {

namespace {

// An abstract name has no leading path, so it fits the whole of sun_path but its NUL.
constexpr std::size_t kMaxName = sizeof(sockaddr_un::sun_path) - 1;

std::string hex64(std::uint64_t value)
{
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

/// FNV-1a: a long key becomes a short one without two keys sharing a name by accident.
std::uint64_t fnv1a(std::string_view text)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

sockaddr_un addressOf(const std::string& name, socklen_t& length)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    return address;
}

enum class Holder { Ours, Stranger, Gone };

/// Abstract names carry no permissions, so anyone may bind ours first: the holder's
/// user is asked through the socket. A full queue means one of ours, which never
/// accepts; a refusal means the name was freed, or a copy has bound but not yet listens.
Holder askHolder(const sockaddr_un& address, socklen_t length)
{
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (probe < 0)
        return Holder::Ours;
    Holder holder = Holder::Ours;
    if (::connect(probe, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
        ucred peer{};
        socklen_t size = sizeof peer;
        if (::getsockopt(probe, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid != ::geteuid())
            holder = Holder::Stranger;
    } else if (errno == ECONNREFUSED) {
        holder = Holder::Gone;
    }
    ::close(probe);
    return holder;
}

} // namespace

std::string lockName(std::string_view key)
{
    std::string name = "jangleshanks/uid-" + std::to_string(::geteuid());
#ifdef JK_LOCK_SCOPE_FROM_ENV
    // The tests' copies run beside a real saver of the same user: in a test build they
    // name a scope of their own so that neither refuses the other.
    if (const char* scope = std::getenv("JANGLESHANKS_LOCK_SCOPE"); scope != nullptr && scope[0] != '\0')
        name += "/scope-" + hex64(fnv1a(scope));
#endif
    if (!key.empty()) {
        name += '/';
        if (name.size() + key.size() > kMaxName)
            name += "key-" + hex64(fnv1a(key));
        else
            name += key;
    }
    return name;
}

SingleInstanceLock::~SingleInstanceLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

LockResult SingleInstanceLock::acquire(std::string_view key)
{
    if (m_fd >= 0)
        return LockResult::Held;
    m_reason.clear();
    socklen_t length = 0;
    const sockaddr_un address = addressOf(lockName(key), length);
    for (int attempt = 0; attempt < 5; ++attempt) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            m_reason = std::string("no Unix socket: ") + std::strerror(errno);
            return LockResult::Unavailable;
        }
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
            // Listening lets a later start ask who holds the name; nobody is accepted.
            if (::listen(fd, 1) != 0) {
                m_reason = std::string("the lock's socket cannot listen: ") + std::strerror(errno);
                ::close(fd);
                return LockResult::Unavailable;
            }
            m_fd = fd;
            return LockResult::Held;
        }
        const int error = errno;
        ::close(fd);
        if (error != EADDRINUSE) {
            m_reason = std::string("the lock's socket cannot be bound: ") + std::strerror(error);
            return LockResult::Unavailable;
        }
        switch (askHolder(address, length)) {
        case Holder::Ours:
            return LockResult::OtherCopy;
        case Holder::Stranger:
            m_reason = "its name is held by another user";
            return LockResult::Unavailable;
        case Holder::Gone:
            ::usleep(20'000);
            break;
        }
    }
    m_reason = "its name is held by a socket that does not answer";
    return LockResult::Unavailable;
}

} // namespace jk::kernel
