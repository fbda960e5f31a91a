// The one rule that picks the display: X wherever an X server answers, whatever
// SDL_VIDEODRIVER asks; Wayland when only a compositor answers; none, with a line
// that says why, otherwise. And the Wayland probe against sockets made here.

#include "kernel/TempFolder.h"
#include "platform/sdl/DisplayChoice.h"
#include "platform/sdl/WaylandSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace jk::sdl {
namespace {

struct Case {
    const char* name;
    DisplayProbe probe;
    const char* driver;
    const char* reasonHas;  ///< a part the reason must say
};

TEST(DisplayChoice, TheDriverAndTheReasonForEachSession) {
    const Case cases[] = {
        {"X alone", {":1", "", "", true, false, false}, "x11", "DISPLAY=:1 answers"},
        {"X beside a compositor", {":1", "wayland-1", "", true, true, false}, "x11", "DISPLAY=:1"},
        {"X although SDL_VIDEODRIVER asks for Wayland", {":1", "wayland-1", "wayland", true, true, false},
         "x11", "SDL_VIDEODRIVER=wayland set aside"},
        {"SDL_VIDEODRIVER=x11 is simply X", {":1", "", "x11", true, false, false}, "x11", "answers"},
        {"only a compositor", {"", "wayland-1", "", false, true, false}, "wayland", "WAYLAND_DISPLAY=wayland-1"},
        {"a compositor and a dead DISPLAY", {":9", "wayland-1", "", false, true, false}, "wayland",
         "no X server at DISPLAY=:9"},
        {"the default socket, WAYLAND_DISPLAY unset", {"", "", "", false, true, false}, "wayland", "wayland-0"},
        {"nothing set", {"", "", "", false, false, false}, "", "neither DISPLAY nor WAYLAND_DISPLAY is set"},
        {"nothing answers", {":9", "wayland-1", "", false, false, false}, "",
         "no X server answers at DISPLAY=:9 and no Wayland compositor answers at WAYLAND_DISPLAY=wayland-1"},
        {"a dead DISPLAY alone", {":9", "", "", false, false, false}, "", "no X server answers at DISPLAY=:9"},
        {"offscreen asked by a harness that allows it", {"", "", "offscreen", false, false, true}, "offscreen", "shows nothing"},
        {"offscreen asked by a user is no display", {"", "", "offscreen", false, false, false}, "", "cannot open"},
        {"dummy asked beside X by a user is X", {":1", "", "dummy", true, false, false}, "x11", "set aside"},
    };
    for (const Case& c : cases) {
        const DisplayChoice choice = chooseDisplay(c.probe);
        EXPECT_EQ(choice.driver, c.driver) << c.name;
        EXPECT_NE(choice.reason.find(c.reasonHas), std::string::npos) << c.name << ": " << choice.reason;
        EXPECT_EQ(choice.reason.find('\n'), std::string::npos) << c.name;
    }
}

// A listening socket at path that serves each connection as a compositor would
// (it answers the probe's round trip), or accepts and stays silent, or accepts and
// closes at once; closed with the object.
class Listener {
public:
    enum class Serves { Answer, Silence, Close };
    explicit Listener(const std::string& path, Serves serves = Serves::Answer) : m_serves(serves) {
        m_fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        if (bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) listen(m_fd, 4);
        m_thread = std::thread([this] { serve(); });
    }
    ~Listener() {
        shutdown(m_fd, SHUT_RDWR);  // ends the accept
        m_thread.join();
        close(m_fd);
        for (const int fd : m_accepted) close(fd);
    }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

private:
    void serve() {
        for (int fd; (fd = accept(m_fd, nullptr, nullptr)) >= 0;) {
            if (m_serves == Serves::Close) {
                close(fd);
                continue;
            }
            m_accepted.push_back(fd);
            if (m_serves == Serves::Silence) continue;
            // wl_display.sync (object 1, request 0, 12 bytes, the callback's id), answered
            // with that callback's done event (event 0, 12 bytes, a serial).
            std::uint32_t request[3] = {};
            if (read(fd, request, sizeof request) != sizeof request) continue;
            const std::uint32_t done[3] = {request[2], 12u << 16, 1};
            if (write(fd, done, sizeof done) != sizeof done) continue;
        }
    }

    Serves m_serves;
    int m_fd = -1;
    std::vector<int> m_accepted;
    std::thread m_thread;
};

// Sets variables for one test and puts the old values back.
class Variables {
public:
    void set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        m_saved.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~Variables() {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second) setenv(it->first.c_str(), it->second->c_str(), 1);
            else unsetenv(it->first.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

constexpr int kLimitMs = 300;

TEST(WaylandProbe, AnswersOnlyWhereACompositorListens) {
    testing::TempFolder folder;
    const std::string runtime = folder.path().string();
    Variables vars;
    vars.set("WAYLAND_SOCKET", nullptr);
    vars.set("XDG_RUNTIME_DIR", runtime.c_str());

    vars.set("WAYLAND_DISPLAY", "wayland-7");
    EXPECT_FALSE(wayland::compositorAnswers(kLimitMs)) << "no socket at all";
    {
        const Listener listener(runtime + "/wayland-7");
        EXPECT_TRUE(wayland::compositorAnswers(kLimitMs)) << "a socket in XDG_RUNTIME_DIR";
        vars.set("XDG_RUNTIME_DIR", nullptr);
        EXPECT_FALSE(wayland::compositorAnswers(kLimitMs)) << "a relative name without XDG_RUNTIME_DIR";
        vars.set("WAYLAND_DISPLAY", (runtime + "/wayland-7").c_str());
        EXPECT_TRUE(wayland::compositorAnswers(kLimitMs)) << "an absolute path";
        vars.set("XDG_RUNTIME_DIR", runtime.c_str());
    }
    // The socket file stays behind a compositor that is gone: it no longer answers.
    vars.set("WAYLAND_DISPLAY", "wayland-7");
    EXPECT_FALSE(wayland::compositorAnswers(kLimitMs)) << "a socket nobody listens on";
    vars.set("WAYLAND_DISPLAY", nullptr);
    {
        const Listener listener(runtime + "/wayland-0");
        EXPECT_TRUE(wayland::compositorAnswers(kLimitMs)) << "wayland-0 when WAYLAND_DISPLAY is unset";
    }
    vars.set("WAYLAND_DISPLAY", std::string(200, 'x').c_str());
    EXPECT_FALSE(wayland::compositorAnswers(kLimitMs)) << "a name too long for a socket address";
}

// A socket that accepts and never answers, or closes at once, is no compositor: the
// probe says so within its limit (SDL would wait on the first for ever, and crash on
// the second).
TEST(WaylandProbe, ASocketThatAcceptsIsNotEnough) {
    testing::TempFolder folder;
    const std::string runtime = folder.path().string();
    Variables vars;
    vars.set("WAYLAND_SOCKET", nullptr);
    vars.set("XDG_RUNTIME_DIR", runtime.c_str());
    vars.set("WAYLAND_DISPLAY", "wayland-5");
    for (const auto serves : {Listener::Serves::Silence, Listener::Serves::Close}) {
        const Listener listener(runtime + "/wayland-5", serves);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(wayland::compositorAnswers(kLimitMs));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kLimitMs + 500));
        std::filesystem::remove(runtime + "/wayland-5");
    }
}

} // namespace
} // namespace jk::sdl
