#pragma once
// One copy of the program at a time: an abstract Unix socket whose name is made of
// the program, the user and a key. It needs no folder, so every start of the same
// user meets it whatever its environment, and the system frees the name when the
// holder dies, however it dies. Only in a test build does JANGLESHANKS_LOCK_SCOPE,
// which the tests set, give the name a part of its own.

#include <string>
#include <string_view>

namespace jk::kernel {

enum class LockResult {
    Held,        ///< this process holds the lock (or already did)
    OtherCopy,   ///< another copy of the same user holds it
    Unavailable  ///< no lock can be had at all; reason() says why
};

class SingleInstanceLock {
public:
    SingleInstanceLock() = default;
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    /// Takes the lock named by the key: empty for one copy per user, or e.g.
    /// "window-0x1a00007" for one copy per target window.
    LockResult acquire(std::string_view key = {});
    bool held() const { return m_fd >= 0; }
    /// Why the last acquire gave Unavailable, as one short phrase.
    const std::string& reason() const { return m_reason; }

private:
    int m_fd = -1;
    std::string m_reason;
};

/// The socket name (without the leading NUL) the lock of this key uses.
std::string lockName(std::string_view key);

} // namespace jk::kernel
