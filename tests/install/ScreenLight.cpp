// screen_light DISPLAY X Y W H [COUNT [MS]]: the light of that rectangle of an X screen, read
// COUNT times (1) MS milliseconds apart (200), in one line for a shell script:
// "<mean light> <mean share of lit pixels>", both in millionths. The light is the mean of
// every channel of every pixel over full white; it is what a preview and a screen compare
// by, since a reduction's box means keep it where they blur the lit pixels' edges.

#include "support/XScreen.h"

#include <chrono>
#include <cstdio>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv) {
    if (argc != 6 && argc != 7 && argc != 8) {
        std::fprintf(stderr, "usage: screen_light DISPLAY X Y W H [COUNT [MS]]\n");
        return 2;
    }
    const int x = std::atoi(argv[2]), y = std::atoi(argv[3]);
    const int w = std::atoi(argv[4]), h = std::atoi(argv[5]);
    const int count = argc >= 7 ? std::max(std::atoi(argv[6]), 1) : 1;
    const int pause = argc >= 8 ? std::max(std::atoi(argv[7]), 0) : 200;
    const jk::test::XScreen screen(argv[1]);
    if (!screen.open() || w <= 0 || h <= 0) {
        std::fprintf(stderr, "screen_light: cannot read %dx%d+%d+%d of %s\n", w, h, x, y, argv[1]);
        return 1;
    }
    double light = 0, lit = 0;
    for (int i = 0; i < count; ++i) {
        if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pause));
        const std::optional<jk::core::Bitmap> shot = screen.read(x, y, w, h);
        if (!shot) {
            std::fprintf(stderr, "screen_light: cannot read %dx%d+%d+%d of %s\n", w, h, x, y, argv[1]);
            return 1;
        }
        std::uint64_t sum = 0, litPixels = 0;
        for (int row = 0; row < shot->height(); ++row)
            for (int column = 0; column < shot->width(); ++column) {
                const jk::core::Pixel p = shot->at(column, row);
                const std::uint64_t channels = ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
                sum += channels;
                litPixels += channels != 0;
            }
        const double pixels = double(shot->width()) * shot->height();
        light += double(sum) / (pixels * 3 * 255);
        lit += double(litPixels) / pixels;
    }
    std::printf("%.0f %.0f\n", 1e6 * light / count, 1e6 * lit / count);
    return 0;
}
