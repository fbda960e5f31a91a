#include "platform/kernel/Stderr.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>

#include <unistd.h>

namespace jk::kernel {

std::string printable(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string shown;
    shown.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 32 && byte <= 126) {
            shown.push_back(c);
            continue;
        }
        shown += "\\x";
        shown.push_back(kHex[byte >> 4]);
        shown.push_back(kHex[byte & 15]);
    }
    return shown;
}

void sayLine(std::string_view message) {
    std::string line(kProgramName);
    line += ": ";
    line += printable(message);
    line.push_back('\n');
    // One write, so that lines of two copies sharing a terminal do not interleave.
    std::string_view rest = line;
    while (!rest.empty()) {
        const ssize_t written = ::write(STDERR_FILENO, rest.data(), rest.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        rest.remove_prefix(static_cast<std::size_t>(written));
    }
}

namespace {

// The part of a library's line not yet ended by a newline. The stream's own lock
// keeps two threads' writes apart; a line cut short at the exit is lost with it.
std::string* g_partLine = nullptr;
std::atomic<bool> g_silenced{false};

ssize_t writeLibraryBytes(void*, const char* bytes, std::size_t size) {
    if (g_silenced) return static_cast<ssize_t>(size);
    std::string_view rest(bytes, size);
    for (std::size_t end; (end = rest.find('\n')) != std::string_view::npos; rest.remove_prefix(end + 1)) {
        g_partLine->append(rest.substr(0, end));
        sayLine(*g_partLine);
        g_partLine->clear();
    }
    g_partLine->append(rest);
    return static_cast<ssize_t>(size);
}

int closeLibraryStream(void*) {
    if (!g_partLine->empty() && !g_silenced) sayLine(*g_partLine);
    g_partLine->clear();
    return 0;
}

} // namespace

void silenceLibraryLines() { g_silenced = true; }

void routeLibraryLines() {
    static std::once_flag once;
    std::call_once(once, [] {
        g_partLine = new std::string;
        cookie_io_functions_t io{};
        io.write = writeLibraryBytes;
        io.close = closeLibraryStream;
        // The C library lets the standard streams be assigned, and every library reads
        // the variable at each call.
        if (std::FILE* stream = fopencookie(nullptr, "w", io)) {
            setvbuf(stream, nullptr, _IOLBF, 0);
            stderr = stream;
        }
    });
}

} // namespace jk::kernel
