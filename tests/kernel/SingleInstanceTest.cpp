#include "platform/kernel/SingleInstance.h"

#include "kernel/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstddef>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace jk::kernel {
namespace {

/// A lock scope of our own for each test, so that a real copy of the program and the
/// other tests running beside this one are never disturbed.
class SingleInstance : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("JANGLESHANKS_LOCK_SCOPE", m_temp.path().c_str(), 1); }
    void TearDown() override { ::unsetenv("JANGLESHANKS_LOCK_SCOPE"); }

    /// What a child process gets when it tries the lock, after running prepare.
    static std::optional<LockResult> childTries(std::string_view key = {},
                                                const std::function<void()>& prepare = {})
    {
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (prepare)
                prepare();
            SingleInstanceLock lock;
            ::_exit(static_cast<int>(lock.acquire(key)));
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!WIFEXITED(status))
            return std::nullopt;
        return static_cast<LockResult>(WEXITSTATUS(status));
    }

    /// A socket bound to a lock's name, as a stranger might make it; -1 when that fails.
    static int bindName(const std::string& name, bool listening)
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path + 1, name.data(), name.size());
        const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0
            || (listening && ::listen(fd, 1) != 0)) {
            if (fd >= 0)
                ::close(fd);
            return -1;
        }
        return fd;
    }

    /// A child that runs take and, when it succeeded, holds what it took until it is
    /// killed; returns its pid once it has answered, -1 when take failed.
    static pid_t holdInChild(const std::function<bool()>& take)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return -1;
        const pid_t pid = ::fork();
        if (pid == 0) {
            const char ok = take() ? 'y' : 'n';
            (void)::write(ready[1], &ok, 1);
            ::pause();
            ::_exit(0);
        }
        char ok = 0;
        const bool answered = ::read(ready[0], &ok, 1) == 1;
        ::close(ready[0]);
        ::close(ready[1]);
        if (!answered || ok != 'y') {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            return -1;
        }
        return pid;
    }
    static void killChild(pid_t pid)
    {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }

    jk::testing::TempFolder m_temp;
};

TEST_F(SingleInstance, SecondCopyIsRefusedWhileTheFirstHoldsIt)
{
    {
        SingleInstanceLock first;
        ASSERT_EQ(first.acquire(), LockResult::Held);
        EXPECT_EQ(first.acquire(), LockResult::Held); // asking again is harmless
        EXPECT_EQ(childTries(), LockResult::OtherCopy);
        SingleInstanceLock sameProcess;
        EXPECT_EQ(sameProcess.acquire(), LockResult::OtherCopy);
    }
    EXPECT_EQ(childTries(), LockResult::Held); // released with the object
}

TEST_F(SingleInstance, AStartWithAnotherEnvironmentStillSeesTheLock)
{
    SingleInstanceLock first;
    ASSERT_EQ(first.acquire(), LockResult::Held);
    const std::string elsewhere = (m_temp.path() / "elsewhere").string();
    struct Case {
        const char* name;
        std::function<void()> prepare;
    };
    const Case cases[] = {
        {"other folders", [&] {
             ::setenv("XDG_RUNTIME_DIR", elsewhere.c_str(), 1);
             ::setenv("TMPDIR", elsewhere.c_str(), 1);
             ::setenv("HOME", elsewhere.c_str(), 1);
             ::setenv("XDG_CONFIG_HOME", elsewhere.c_str(), 1);
         }},
        {"no folders at all", [] {
             ::unsetenv("XDG_RUNTIME_DIR");
             ::unsetenv("TMPDIR");
             ::unsetenv("HOME");
             ::unsetenv("XDG_CONFIG_HOME");
         }},
        {"another working folder", [&] { (void)::chdir("/"); }},
    };
    for (const Case& c : cases)
        EXPECT_EQ(childTries({}, c.prepare), LockResult::OtherCopy) << c.name;
}

TEST_F(SingleInstance, AHolderKilledOutrightLeavesNoStaleLock)
{
    const pid_t holder = holdInChild([] {
        static SingleInstanceLock lock; // lives in the child until SIGKILL takes it
        return lock.acquire() == LockResult::Held;
    });
    ASSERT_GT(holder, 0);
    EXPECT_EQ(childTries(), LockResult::OtherCopy);
    killChild(holder);

    SingleInstanceLock after;
    EXPECT_EQ(after.acquire(), LockResult::Held);
}

TEST_F(SingleInstance, EachKeyIsALockOfItsOwn)
{
    // Two long keys that differ only at their end, longer than a socket name can be.
    const std::string longA = std::string(200, 'k') + "a";
    const std::string longB = std::string(200, 'k') + "b";
    SingleInstanceLock user, window, longLock;
    ASSERT_EQ(user.acquire(), LockResult::Held);
    ASSERT_EQ(window.acquire("window-0x1a00007"), LockResult::Held);
    ASSERT_EQ(longLock.acquire(longA), LockResult::Held);
    EXPECT_EQ(childTries("window-0x1a00007"), LockResult::OtherCopy);
    EXPECT_EQ(childTries("window-0x1a00008"), LockResult::Held);
    EXPECT_EQ(childTries(longA), LockResult::OtherCopy);
    EXPECT_EQ(childTries(longB), LockResult::Held);
    EXPECT_LT(lockName(longA).size(), sizeof(sockaddr_un::sun_path));
}

TEST_F(SingleInstance, TheNameIsTheUsersAndTheScopesOnly)
{
    const std::string name = lockName("window-7");
    EXPECT_EQ(name.rfind("jangleshanks/uid-" + std::to_string(::geteuid()) + "/", 0), 0u) << name;
    EXPECT_EQ(name.substr(name.size() - 9), "/window-7");
    const std::string scoped = lockName({});
    ::unsetenv("JANGLESHANKS_LOCK_SCOPE");
    EXPECT_EQ(lockName({}), "jangleshanks/uid-" + std::to_string(::geteuid()));
    EXPECT_NE(lockName({}), scoped);
}

TEST_F(SingleInstance, ANameHeldByASocketThatDoesNotListenIsNoLockButNoBarEither)
{
    const int stranger = bindName(lockName({}), false);
    ASSERT_GE(stranger, 0);
    SingleInstanceLock lock;
    EXPECT_EQ(lock.acquire(), LockResult::Unavailable);
    EXPECT_NE(lock.reason(), "");
    EXPECT_FALSE(lock.held());
    ::close(stranger);
    EXPECT_EQ(lock.acquire(), LockResult::Held); // the name is free again
}

TEST_F(SingleInstance, ANameHeldByAnotherUserIsNoLock)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to become another user";
    // The name is computed as ours before becoming nobody, as a squatter would.
    const std::string name = lockName({});
    const pid_t stranger = holdInChild([&] { return ::setresuid(65534, 65534, 65534) == 0 && bindName(name, true) >= 0; });
    ASSERT_GT(stranger, 0);
    SingleInstanceLock lock;
    EXPECT_EQ(lock.acquire(), LockResult::Unavailable);
    EXPECT_NE(lock.reason().find("another user"), std::string::npos) << lock.reason();
    killChild(stranger);
}

} // namespace
} // namespace jk::kernel
