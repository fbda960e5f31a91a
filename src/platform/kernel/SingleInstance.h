#pragma once
// One copy of the program at a time: an flock on a file in the user's runtime
// folder, which the system drops when the holder dies.

namespace jk::kernel {

class SingleInstanceLock {
public:
    SingleInstanceLock() = default;
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    /// True when this process now holds the lock (or already did); false when
    /// another copy holds it or no safe lock folder could be found.
    bool acquire();
    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

} // namespace jk::kernel
