#include "SaverProcess.h"

#include "support/XScreen.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace jk::e2e {

namespace {

std::string shellQuote(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

/// A display number no server holds: neither its socket nor its lock file is in /tmp,
/// and no server (of any root on this machine) holds its abstract socket, which
/// clients try first. The search starts at first.
std::string freeDisplay(int first) {
    std::ifstream unixSockets("/proc/net/unix");
    const std::string table((std::istreambuf_iterator<char>(unixSockets)), std::istreambuf_iterator<char>());
    for (int n = first; n < 300; ++n) {
        const std::string number = std::to_string(n);
        if (std::filesystem::exists("/tmp/.X11-unix/X" + number) ||
            std::filesystem::exists("/tmp/.X" + number + "-lock"))
            continue;
        if (table.find("@/tmp/.X11-unix/X" + number + "\n") != std::string::npos) continue;
        return ":" + number;
    }
    return {};
}

/// The process that holds the display's lock file (an X server writes its id there),
/// 0 when none does.
pid_t lockHolder(const std::string& display) {
    std::ifstream lock("/tmp/.X" + display.substr(1) + "-lock");
    long pid = 0;
    return lock >> pid ? static_cast<pid_t>(pid) : 0;
}

} // namespace

PrivateServer::PrivateServer(const std::vector<std::string>& screenArguments, bool resetsWhenIdle) {
    std::vector<std::string> screens = screenArguments;
    if (screens.empty()) screens = {"-screen", "0", "640x480x24"};
    // Another test on this machine may take the number found between the look and the
    // start: a server that ends at once lost that race, and the next number is tried.
    for (int first = 200, attempt = 0; attempt < 5; ++attempt) {
        const std::string display = freeDisplay(first);
        if (display.empty()) return;
        first = std::stoi(display.substr(1)) + 1;
        m_pid = ::fork();
        if (m_pid == 0) {
            const int devnull = ::open("/dev/null", O_RDWR);
            ::dup2(devnull, 1);
            ::dup2(devnull, 2);
            // -noreset: the probe below is the server's first client, and a server that
            // resets when its last client leaves turns the next ones away meanwhile.
            std::vector<std::string> args{"Xvfb", display};
            args.insert(args.end(), screens.begin(), screens.end());
            if (!resetsWhenIdle) args.push_back("-noreset");
            args.insert(args.end(), {"-nolisten", "tcp"});
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execvp("Xvfb", argv.data());
            ::_exit(127);
        }
        for (int i = 0; i < 400; ++i) {
            if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
                m_pid = -1;
                break;
            }
            // Until it holds the number's lock, the display may still be the server of
            // another test that took the number first.
            if (lockHolder(display) != m_pid) {
                sleepMs(25);
                continue;
            }
            auto client = std::make_unique<test::XScreen>(display);
            if (client->open()) {
                m_display = display;
                if (resetsWhenIdle) m_firstClient = std::move(client);
                return;
            }
            sleepMs(25);
        }
        kill();
    }
}

PrivateServer::~PrivateServer() { kill(); }

void PrivateServer::kill(int signal) {
    if (m_pid <= 0) return;
    m_firstClient.reset();  // before the server goes, or Xlib would end the test
    ::kill(m_pid, signal);
    ::waitpid(m_pid, nullptr, 0);
    m_pid = -1;
    const std::string number = m_display.substr(1);
    std::error_code ignored;
    std::filesystem::remove("/tmp/.X" + number + "-lock", ignored);
    std::filesystem::remove("/tmp/.X11-unix/X" + number, ignored);
}

std::string testDisplay() {
    const char* display = std::getenv("JK_TEST_DISPLAY");
    return display ? display : "";
}

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void clickAt(const std::string& display, int x, int y, int button) {
    onDisplay(display, "xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) +
                           " sleep 0.1 click " + std::to_string(button));
    sleepMs(150);
}

int onDisplay(const std::string& display, const std::string& command) {
    const std::string line = "DISPLAY=" + shellQuote(display) + " " + command + " >/dev/null 2>&1";
    return std::system(line.c_str());
}

Sandbox::Sandbox() {
    std::string pattern = (std::filesystem::temp_directory_path() / "jk-e2e-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
    std::filesystem::create_directories(m_path / "config");
    std::filesystem::create_directories(m_path / "runtime");
    std::filesystem::permissions(m_path / "runtime", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
}

Sandbox::~Sandbox() {
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

void Sandbox::writeSettings(const std::vector<std::string>& keyValueLines) const {
    std::filesystem::create_directories(userFolder());
    std::ofstream out(userFolder() / "Control.ini", std::ios::trunc);
    out << "[ScreenSaver.Jangleshanks]\n";
    for (const std::string& line : keyValueLines) out << line << "\n";
}

std::map<std::string, std::string> Sandbox::environment(const std::string& display) const {
    std::map<std::string, std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        const auto eq = entry.find('=');
        if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    env["XDG_CONFIG_HOME"] = (m_path / "config").string();
    env["XDG_RUNTIME_DIR"] = (m_path / "runtime").string();
    // The single-copy lock ignores the folders: a scope of its own keeps this copy
    // clear of a real saver and of other test runs of the same user.
    env["JANGLESHANKS_LOCK_SCOPE"] = m_path.string();
    env.erase("HOME");  // nothing may fall back to the real home folder
    if (display.empty()) env.erase("DISPLAY");
    else env["DISPLAY"] = display;
    return env;
}

SaverProcess::SaverProcess(const Sandbox& sandbox, const std::string& display,
                           const std::vector<std::string>& args,
                           const std::map<std::string, std::string>& moreEnvironment,
                           const std::vector<std::string>& unset,
                           const std::filesystem::path& binary)
    : m_display(display) {
    static int serial = 0;
    m_stderr = sandbox.path() / ("stderr-" + std::to_string(++serial) + ".txt");

    std::vector<std::string> argv{binary.empty() ? std::string(JK_SAVER_BINARY) : binary.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> envStrings;
    auto environment = sandbox.environment(display);
    for (const auto& [key, value] : moreEnvironment) environment[key] = value;
    for (const std::string& key : unset) environment.erase(key);
    for (const auto& [key, value] : environment) envStrings.push_back(key + "=" + value);
    std::vector<char*> argvPtr, envPtr;
    for (auto& a : argv) argvPtr.push_back(a.data());
    argvPtr.push_back(nullptr);
    for (auto& e : envStrings) envPtr.push_back(e.data());
    envPtr.push_back(nullptr);

    m_pid = ::fork();
    if (m_pid < 0) throw std::runtime_error("fork failed");
    if (m_pid == 0) {
        const int fd = ::open(m_stderr.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) ::dup2(fd, 2);
        const int devnull = ::open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            ::dup2(devnull, 0);
            ::dup2(devnull, 1);
        }
        ::execve(argvPtr[0], argvPtr.data(), envPtr.data());
        ::_exit(127);
    }
}

SaverProcess::~SaverProcess() {
    if (m_pid > 0 && !m_exit) {
        ::kill(m_pid, SIGKILL);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
}

std::optional<int> SaverProcess::waitExit(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!m_exit) {
        int status = 0;
        const pid_t r = ::waitpid(m_pid, &status, WNOHANG);
        if (r == m_pid) {
            m_exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        if (r < 0 && errno != EINTR) break;
        if (std::chrono::steady_clock::now() >= deadline) break;
        sleepMs(20);
    }
    return m_exit;
}

bool SaverProcess::running() { return !waitExit(std::chrono::milliseconds(0)); }

bool SaverProcess::waitForWindow(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const std::string search = "xdotool search --onlyvisible --pid " + std::to_string(m_pid);
    while (std::chrono::steady_clock::now() < deadline) {
        if (!running()) return false;
        if (onDisplay(m_display, search) == 0) {
            // The window is mapped; give the first ticks time to paint the first scene.
            sleepMs(400);
            return running();
        }
        sleepMs(50);
    }
    return false;
}

std::string SaverProcess::stderrText() const {
    std::ifstream in(m_stderr);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace jk::e2e
