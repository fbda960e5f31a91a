// grab_probe SAMPLES INTERVAL_MS: tries SAMPLES times, INTERVAL_MS apart, to take the
// keyboard of the display in DISPLAY as another program would, and prints how often
// it could ("3/10"): 0 while a saver holds it. Exit code 2 without a display.

#include "support/TestWindows.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv) {
    const int samples = argc > 1 ? std::atoi(argv[1]) : 10;
    const int intervalMs = argc > 2 ? std::atoi(argv[2]) : 100;
    const char* display = std::getenv("DISPLAY");
    jk::test::TestWindows windows(display ? display : "");
    if (!windows.open()) return 2;
    int taken = 0;
    for (int i = 0; i < samples; ++i) {
        if (windows.canGrabKeyboard()) ++taken;
        std::this_thread::sleep_for(std::chrono::milliseconds(intervalMs));
    }
    std::printf("%d/%d\n", taken, samples);
    return 0;
}
