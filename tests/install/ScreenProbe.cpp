// screen_probe DISPLAY [PNG [X Y W H]]: what an X screen (or that rectangle of it) shows,
// in one line for a shell script:
// "<width> <height> <pixels that are not black> <distinct colours> <left> <top>
// <right> <bottom>" (the last four bound the pixels that are not black, all -1 when
// there are none), and the screen itself as a PNG when a path is given. The daemon
// trials read it to tell the saver's pictures from a blank screen and to see how much
// of the screen they reach, and keep the picture to look at.

#include "platform/core/Png.h"
#include "support/XScreen.h"

#include <cstdio>
#include <cstdlib>
#include <unordered_set>

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3 && argc != 7) {
        std::fprintf(stderr, "usage: screen_probe DISPLAY [PNG [X Y W H]]\n");
        return 2;
    }
    const jk::test::XScreen screen(argv[1]);
    std::optional<jk::core::Bitmap> shot;
    if (screen.open())
        shot = argc == 7 ? screen.read(std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]))
                         : screen.read();
    if (!shot) {
        std::fprintf(stderr, "screen_probe: cannot read the screen of %s\n", argv[1]);
        return 1;
    }
    long lit = 0;
    int left = -1, top = -1, right = -1, bottom = -1;
    std::unordered_set<jk::core::Pixel> colours;
    for (int y = 0; y < shot->height(); ++y)
        for (int x = 0; x < shot->width(); ++x) {
            const jk::core::Pixel p = shot->at(x, y) & 0xFFFFFF;
            colours.insert(p);
            if (p == jk::core::kBlack) continue;
            ++lit;
            if (left < 0 || x < left) left = x;
            if (x > right) right = x;
            if (top < 0) top = y;
            bottom = y;
        }
    std::printf("%d %d %ld %zu %d %d %d %d\n", shot->width(), shot->height(), lit, colours.size(), left, top,
                right, bottom);
    if (argc >= 3 && !jk::core::savePng(*shot, argv[2])) {
        std::fprintf(stderr, "screen_probe: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
