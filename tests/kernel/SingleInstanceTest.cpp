#include "platform/kernel/SingleInstance.h"

#include "kernel/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace jk::kernel {
namespace {

/// A runtime folder of our own for each test, so that a real copy of the
/// program is never disturbed.
class SingleInstance : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const char* old = std::getenv("XDG_RUNTIME_DIR"))
            m_old = old;
        std::filesystem::permissions(m_temp.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
        ::setenv("XDG_RUNTIME_DIR", m_temp.path().c_str(), 1);
    }
    void TearDown() override
    {
        m_old ? ::setenv("XDG_RUNTIME_DIR", m_old->c_str(), 1) : ::unsetenv("XDG_RUNTIME_DIR");
    }

    /// Exit status of a child that tries to take the lock (0 = it got it).
    static int childTries()
    {
        pid_t pid = ::fork();
        if (pid == 0) {
            SingleInstanceLock lock;
            ::_exit(lock.acquire() ? 0 : 1);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    jk::testing::TempFolder m_temp;
    std::optional<std::string> m_old;
};

TEST_F(SingleInstance, SecondCopyIsRefusedWhileTheFirstHoldsIt)
{
    {
        SingleInstanceLock first;
        ASSERT_TRUE(first.acquire());
        EXPECT_TRUE(first.acquire()); // asking again is harmless
        EXPECT_EQ(childTries(), 1);
        SingleInstanceLock sameProcess;
        EXPECT_FALSE(sameProcess.acquire());
    }
    EXPECT_EQ(childTries(), 0); // released with the object
}

TEST_F(SingleInstance, DeadHolderLeavesNoStaleLock)
{
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t holder = ::fork();
    if (holder == 0) {
        SingleInstanceLock lock;
        char ok = lock.acquire() ? 'y' : 'n';
        (void)::write(ready[1], &ok, 1);
        ::pause(); // holds the lock until killed
        ::_exit(0);
    }
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    EXPECT_EQ(ok, 'y');
    EXPECT_EQ(childTries(), 1);
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);

    SingleInstanceLock after;
    EXPECT_TRUE(after.acquire());
}

} // namespace
} // namespace jk::kernel
