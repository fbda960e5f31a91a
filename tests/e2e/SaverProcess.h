#pragma once
// The real program as a child process on the test display: its own settings and
// runtime folders, its stderr in a file, input through xdotool, and a guard that
// kills it whenever a test leaves before it ended.

#include <chrono>
#include <filesystem>
#include <csignal>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace jk::test {
class XScreen;
}

namespace jk::e2e {

/// A private folder with config/ (XDG_CONFIG_HOME) and runtime/ (XDG_RUNTIME_DIR),
/// whose path is also the scope of the single-copy lock.
class Sandbox {
public:
    Sandbox();
    ~Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path userFolder() const { return m_path / "config" / "jangleshanks"; }
    /// Writes Control.ini with the saver's section holding these lines.
    void writeSettings(const std::vector<std::string>& keyValueLines) const;
    /// The environment of a child: this process's, with the two folders and DISPLAY
    /// replaced (an empty display unsets it).
    std::map<std::string, std::string> environment(const std::string& display) const;

private:
    std::filesystem::path m_path;
};

class SaverProcess {
public:
    /// Starts the program with the arguments, any further environment variables and
    /// without the variables named in unset; stderr goes to a file in the sandbox.
    /// binary: the program under another name (a link to it), when it is not empty.
    SaverProcess(const Sandbox& sandbox, const std::string& display,
                 const std::vector<std::string>& args = {},
                 const std::map<std::string, std::string>& moreEnvironment = {},
                 const std::vector<std::string>& unset = {},
                 const std::filesystem::path& binary = {});
    ~SaverProcess();  // kills and reaps a child still running
    SaverProcess(const SaverProcess&) = delete;
    SaverProcess& operator=(const SaverProcess&) = delete;

    pid_t pid() const { return m_pid; }
    /// The exit code once it ended within the limit; a death by signal is 128 + signal.
    std::optional<int> waitExit(std::chrono::milliseconds limit);
    bool running();
    /// Waits until the program shows a window on the display; false after the limit.
    bool waitForWindow(std::chrono::milliseconds limit);
    std::string stderrText() const;

private:
    std::string m_display;
    std::filesystem::path m_stderr;
    pid_t m_pid = -1;
    std::optional<int> m_exit;
};

/// An X server of the test's own (Xvfb with those screen arguments, "-screen 0
/// 640x480x24" when none), on a display number nobody else holds; the test may kill it.
/// It resets whenever its last client leaves only when asked to, as a bare server does;
/// its first client then stays until the server ends, as a session's first client does.
class PrivateServer {
public:
    explicit PrivateServer(const std::vector<std::string>& screenArguments = {},
                           bool resetsWhenIdle = false);
    ~PrivateServer();
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    /// Its display (":n"), empty when no server could be started.
    const std::string& display() const { return m_display; }
    /// Ends the server by that signal and removes the lock and socket a killed server
    /// leaves, which would keep its number taken for every later run.
    void kill(int signal = SIGKILL);

private:
    std::string m_display;
    pid_t m_pid = -1;
    std::unique_ptr<test::XScreen> m_firstClient;
};

/// Runs a shell command with DISPLAY set; returns its exit status.
int onDisplay(const std::string& display, const std::string& command);
/// Moves the pointer to a point of the screen and clicks that button there (xdotool),
/// then leaves the program a moment to answer.
void clickAt(const std::string& display, int x, int y, int button = 1);
/// The display to test on, or empty when the tests must skip.
std::string testDisplay();
void sleepMs(int ms);

} // namespace jk::e2e
