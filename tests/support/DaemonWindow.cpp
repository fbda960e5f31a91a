// daemon_window DISPLAY WIDTH HEIGHT: makes a mapped window of that size, as a screen-saver
// daemon makes one for its hack (a settings page's preview, say), prints its id in hex and
// keeps it until the tool is ended. bench/cpu-share.sh runs the saver in it.

#include "support/TestWindows.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: daemon_window DISPLAY WIDTH HEIGHT\n");
        return 2;
    }
    const int width = std::atoi(argv[2]);
    const int height = std::atoi(argv[3]);
    jk::test::TestWindows windows(argv[1]);
    const std::uint64_t window = windows.open() && width > 0 && height > 0 ? windows.create(0, 0, width, height) : 0;
    if (window == 0) {
        std::fprintf(stderr, "daemon_window: cannot make a %s x %s window on %s\n", argv[2], argv[3], argv[1]);
        return 1;
    }
    std::printf("0x%llx\n", static_cast<unsigned long long>(window));
    std::fflush(stdout);
    // The window lasts as long as this connection: until a signal ends the tool.
    for (;;) ::pause();
}
