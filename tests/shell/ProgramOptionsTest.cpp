// The real program asked for help, its version or with a malformed option: it
// answers before opening any display, so these runs have none to open.

#include "kernel/TempFolder.h"
#include "platform/kernel/SingleInstance.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace jk::shell {
namespace {

struct Outcome {
    int code = -1;
    std::string out;
    std::string err;
};

class ProgramOptions : public ::testing::Test {
protected:
    /// Runs the program with no display at all and the lock scope of this test.
    Outcome run(const std::vector<std::string>& args, const std::string& display = {})
    {
        const auto outPath = m_temp.path() / "out.txt";
        const auto errPath = m_temp.path() / "err.txt";
        std::vector<std::string> argv{JK_SAVER_BINARY};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<std::string> env{"JANGLESHANKS_LOCK_SCOPE=" + m_temp.path().string(),
                                     "XDG_CONFIG_HOME=" + (m_temp.path() / "config").string(),
                                     "PATH=/usr/bin:/bin"};
        if (!display.empty())
            env.push_back("DISPLAY=" + display);
        const pid_t pid = ::fork();
        if (pid == 0) {
            std::vector<char*> argvPtr, envPtr;
            for (auto& a : argv)
                argvPtr.push_back(a.data());
            argvPtr.push_back(nullptr);
            for (auto& e : env)
                envPtr.push_back(e.data());
            envPtr.push_back(nullptr);
            const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(out, 1);
            ::dup2(err, 2);
            ::execve(argvPtr[0], argvPtr.data(), envPtr.data());
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        Outcome result;
        result.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        result.out = jk::testing::readBytes(outPath);
        result.err = jk::testing::readBytes(errPath);
        return result;
    }

    jk::testing::TempFolder m_temp;
};

TEST_F(ProgramOptions, HelpAndVersionAnswerWithoutADisplay)
{
    struct Case {
        std::vector<std::string> args;
        const char* start;
    };
    const Case cases[] = {
        {{"--version"}, "jangleshanks 1.0.0\n"},
        {{"--help"}, "Usage: jangleshanks"},
        {{"-h"}, "Usage: jangleshanks"},
        {{"--root", "--scale", "2", "--help"}, "Usage: jangleshanks"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        // A display that does not exist: opening it would end with 2 and a message.
        const Outcome r = run(c.args, ":987");
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.out.rfind(c.start, 0), 0u) << r.out;
        EXPECT_EQ(r.err, "");
    }
}

TEST_F(ProgramOptions, AMalformedOptionEndsWithTwoAndOneClearMessage)
{
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"--scale", "0"}, "--scale takes a whole number from 1 to 8, not '0'"},
        {{"--skeletons", "25"}, "--skeletons takes a whole number from 1 to 24, not '25'"},
        {{"--root", "-boredom", "forever"}, "-boredom takes long, average or short, not 'forever'"},
        {{"--scenes"}, "--scenes takes hoppers, joggers, alternate or random"},
        {{"-skeletons=0"}, "-skeletons takes a whole number from 1 to 24, not '0'"},
        {{"-window-id=0"}, "not a window id: '0' (decimal, or hex with 0x)"},
        {{"-fullscreen"}, "unknown option '-fullscreen'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const Outcome r = run(c.args, ":987");
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, std::string("jangleshanks: ") + c.message + " (see jangleshanks --help)\n");
    }
}

TEST_F(ProgramOptions, TheConfigureSwitchReadsOnlyTheScale)
{
    // Setup mode goes on to its display, which is missing: its own message, not help.
    const std::vector<std::vector<std::string>> ignored{
        {"/c", "--help"}, {"/c", "--window-id", "x"}, {"/c", "--scale", "2"}, {"/c", "--scale=8"}, {"/c:--scale=0"}};
    for (const auto& args : ignored) {
        const Outcome r = run(args);
        EXPECT_EQ(r.code, 2) << args.back();
        EXPECT_EQ(r.out, "") << args.back();
        EXPECT_NE(r.err.find("display"), std::string::npos) << r.err;
    }
    // A scale it cannot use is said before any display is sought, as in saver mode.
    for (const char* value : {"0", "9", "two"}) {
        const Outcome r = run({"-c", "--scale", value});
        EXPECT_EQ(r.code, 2) << value;
        EXPECT_EQ(r.err, std::string("jangleshanks: --scale takes a whole number from 1 to 8, not '") + value
                             + "' (see jangleshanks --help)\n");
    }
    const Outcome single = run({"/c", "-scale=9"});
    EXPECT_EQ(single.code, 2);
    EXPECT_EQ(single.err, "jangleshanks: -scale takes a whole number from 1 to 8, not '9' (see jangleshanks --help)\n");
    const Outcome missing = run({"/c", "--scale"});
    EXPECT_EQ(missing.code, 2);
    EXPECT_NE(missing.err.find("--scale takes a whole number"), std::string::npos) << missing.err;
}

TEST_F(ProgramOptions, WhenNoLockCanBeHadTheProgramSaysSoOnceAndRunsOn)
{
    // A socket on the lock's name that does not listen, so no lock can be had.
    ::setenv("JANGLESHANKS_LOCK_SCOPE", m_temp.path().c_str(), 1);
    const std::string name = kernel::lockName({});
    ::unsetenv("JANGLESHANKS_LOCK_SCOPE");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    const int squatter = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(::bind(squatter, reinterpret_cast<const sockaddr*>(&address),
                     static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size())),
              0);
    // With no display the run goes on past the lock to the display's own message.
    const Outcome r = run({});
    ::close(squatter);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err.rfind("jangleshanks: no single-copy lock (", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("running anyway\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("display"), std::string::npos) << r.err;
}

} // namespace
} // namespace jk::shell
